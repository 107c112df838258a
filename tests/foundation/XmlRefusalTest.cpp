// The one XML reader that every file of the system goes through refuses what the parser must not
// be given (nesting beyond the limit, UTF-16, DOCTYPE declarations) before the parser builds
// anything, and says why.
#include "KorvConfig.h"
#include "KorvObject.h"
#include "KorvXmlTextCheck.h"
#include "OSBasics.h"

#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvid;

namespace {

using KorvTest::repeated;

// The number is written out, so this text does not follow OSBasics::MAX_XML_DEPTH if that constant
// changes.
const std::string kTooDeep = "elements nested deeper than 1000 levels";

// A document that counts the parser's runs over it.
class CountingDocument : public XmlDocument {
public:
    // Counts the call and then hands it on unchanged, so loading behaves as with a plain
    // XmlDocument. The reader reaches it through the virtual call; a count of 0 after a failed
    // load proves that the text was refused before parsing.
    const char* Parse(const char* text, TiXmlParsingData* data, TiXmlEncoding encoding) override
    {
        ++parses;
        return XmlDocument::Parse(text, data, encoding);
    }

    int parses = 0;
};

// `levels` elements, each holding the next, as a drawing nests groups around one rect: the
// groups carry `groupAttributes` and the innermost is the rect.
std::string nestedGroups(int levels, const std::string& groupAttributes = "")
{
    // The rect is itself a level, hence one group fewer: 3 levels give two groups around the rect.
    // `levels` must be at least 1.
    return repeated("<g" + groupAttributes + ">", levels - 1) + "<rect x=\"1\"/>" + repeated("</g>", levels - 1);
}

// What one read did: `problem` stays empty when the text parsed, `parses` is the number of parser
// runs, and `logged` tells whether anything reached stderr.
struct Parsed {
    bool parsed;
    std::string problem;
    int parses;
    bool logged;
};

// Reads the text into a fresh document, so the count starts at zero on each call. Stderr is
// captured around the read alone, and the capture ends before the result is built, which lets the
// next call start its own.
Parsed parse(const std::string& text)
{
    CountingDocument document;
    testing::internal::CaptureStderr();
    const bool parsed = OSBasics::parseXMLText(document, text);
    const bool logged = !testing::internal::GetCapturedStderr().empty();
    return {parsed, parsed ? std::string() : OSBasics::xmlErrorText(document), document.parses, logged};
}

TEST(XmlRefusal, NestingBeyondTheLimitIsRefusedBeforeTheParserRuns)
{
    // Markup that only looks like a start tag nests nothing.
    const std::string lookalikes = "<!-- <g> --><![CDATA[<g>]]><?pi <g> ?><!DOCTYPE svg><a title=\"<g>\" alt='>'/>";
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
    };
    // Depth is the number of elements open at once, with the innermost rect included. An svg
    // around MAX_XML_DEPTH - 1 levels is therefore exactly at the limit, and around MAX_XML_DEPTH
    // levels it is one beyond. The siblings row holds about three times as many elements as the
    // limit but still loads, because each end tag gives its level back.
    const Case cases[] = {
        {"at the limit", nestedGroups(OSBasics::MAX_XML_DEPTH), true},
        {"at the limit, the groups' attributes quoting '>' and '/>'",
            nestedGroups(OSBasics::MAX_XML_DEPTH, " a=\"/>\" b='>'"), true},
        {"at the limit, with look-alike tags inside",
            "<svg>" + lookalikes + nestedGroups(OSBasics::MAX_XML_DEPTH - 1) + lookalikes + "</svg>", true},
        {"many siblings at the limit", "<svg>" + repeated(nestedGroups(OSBasics::MAX_XML_DEPTH - 1), 3) + "</svg>",
            true},
        {"one beyond", nestedGroups(OSBasics::MAX_XML_DEPTH + 1), false},
        {"one beyond, the deepest an empty element", "<svg>" + nestedGroups(OSBasics::MAX_XML_DEPTH) + "</svg>", false},
        {"a hundred thousand levels", nestedGroups(100000), false},
        {"a hundred thousand levels, never closed", repeated("<g>", 100000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed result = parse(c.text);
        EXPECT_EQ(result.parsed, c.parsed) << result.problem;
        EXPECT_FALSE(result.logged) << "the reader's callers say why, in one line naming the file";
        if (c.parsed) {
            EXPECT_EQ(result.parses, 1);
        } else {
            EXPECT_EQ(result.problem, kTooDeep);
            EXPECT_EQ(result.parses, 0) << "refused before the parser built anything";
        }
    }
}

TEST(XmlRefusal, TextsThatTheParserCannotReadAreRefusedWithTheReason)
{
    const std::string entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                 "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
                                 "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n]>\n<svg xmlns=\"&ns_svg;\"/>\n";
    // An empty `problem` means that the text must load.
    struct Case {
        const char* name;
        std::string text;
        std::string problem;
    };
    // The UTF-16 texts contain zero bytes, so their lengths are passed explicitly; built from the
    // pointer alone, each string would stop at its first zero. Six characters of two bytes make
    // 12, and a byte order mark makes 14. A DOCTYPE that only points to outside definitions
    // declares nothing itself and is accepted.
    const Case cases[] = {
        {"UTF-16, little end first", std::string("\xFF\xFE<\0s\0v\0g\0/\0>\0", 14),
            "encoded in UTF-16; only UTF-8 is read"},
        {"UTF-16, big end first", std::string("\xFE\xFF\0<\0s\0v\0g\0/\0>", 14),
            "encoded in UTF-16; only UTF-8 is read"},
        {"UTF-16 without a byte order mark", std::string("<\0s\0v\0g\0/\0>\0", 12),
            "encoded in UTF-16; only UTF-8 is read"},
        {"a DOCTYPE declaring entities", entities, "its DOCTYPE declares entities, which are not read"},
        {"a DOCTYPE declaring attributes", "<!DOCTYPE svg [ <!ATTLIST svg a CDATA #IMPLIED> ]><svg/>",
            "its DOCTYPE declares markup, which is not read"},
        {"a DOCTYPE naming its definitions outside", "<!DOCTYPE svg SYSTEM \"svg.dtd\"><svg/>", ""},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF<svg/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed result = parse(c.text);
        EXPECT_EQ(result.problem, c.problem);
        // A refused text must never reach the parser; an accepted one goes through it exactly
        // once.
        EXPECT_EQ(result.parses, c.problem.empty() ? 1 : 0);
    }
}

// The check's work, counted in looks at a byte, stays within a fixed multiple of the text's size
// for every shape of text, read whole: no shape makes it go back over what it has read.
TEST(XmlRefusal, TheCheckBeforeParsingLooksAtEachByteABoundedNumberOfTimes)
{
    constexpr size_t LOOKS_PER_BYTE = 4;
    // Several shapes repeat an opening whose end is absent or comes only at the very end.
    // Searching ahead afresh from each one would cost quadratic time: for 200000 '<' that is about
    // 20 billion looks, against the 800000 allowed here.
    const std::string shapes[] = {
        "<svg>" + repeated("<rect x=\"1\" y='2'/>", 20000) + "</svg>",
        repeated(nestedGroups(OSBasics::MAX_XML_DEPTH), 30),
        repeated("<g></g>", 50000),
        repeated("<", 200000),
        repeated("<!", 100000),
        repeated("<![CDATA", 25000),
        "<!--" + repeated("-", 200000),
        "<!DOCTYPE svg" + repeated(" x", 100000) + ">",
        "<a " + repeated("'", 200000),
        repeated("</g>", 50000),
        "<a>" + repeated("&#x", 100000),
        "<a>" + repeated("&#x1", 100000) + ";</a>",
        "<a>" + repeated("&#1", 100000) + "#1;</a>",
        "<a b=\"" + repeated("&#x", 100000) + "\"/>",
        "<?xml version=\"1.0\"?><a>" + repeated("x\xF0<!--", 100000) + "</a>",
        "<?xml version=\"" + repeated("><!--", 100000) + "\"?><a/>",
        "<?xml version=\"1.0\"?>" + repeated("\xEF\xBB\xBF ", 100000) + "<a/>",
    };
    for (const std::string& text : shapes) {
        const XmlTextCheck check(text, OSBasics::MAX_XML_DEPTH);
        // No shape may be refused, so the count below stands for a full read and not for one that
        // stopped early.
        EXPECT_EQ(check.refusal(), XmlTextRefusal::none) << text.substr(0, 40);
        EXPECT_LE(check.bytesExamined(), LOOKS_PER_BYTE * text.size()) << text.substr(0, 40);
    }
}

TEST(XmlRefusal, EveryReaderOfFilesSaysTheRefusalOnceNamingTheFile)
{
    KorvTest::TempDir dir;
    // One file serves all the readers, nested a hundred times deeper than the limit named in the
    // message.
    dir.write("deep.xml", nestedGroups(100000));
    // `read` performs the load and itself expects it to fail; `line` is everything that load may
    // write to stderr.
    struct Reader {
        const char* name;
        std::function<void()> read;
        std::string line;
    };
    // The lambdas hold `dir` by reference and run in the loop below, while it still exists. The
    // text reader is given the name saved.xml, so its message must carry that name and not the
    // path the text came from. The configuration reader also writes its progress to stderr, so its
    // expected text has three lines, with the reason only in the last.
    const Reader readers[] = {
        {"an object file",
            [&] {
                Object tree;
                EXPECT_FALSE(tree.loadFromXML(dir.file("deep.xml")));
            },
            "Error loading xml file: " + dir.file("deep.xml") + ": " + kTooDeep + "\n"},
        {"an object text",
            [&] {
                Object tree;
                EXPECT_FALSE(tree.loadFromXMLString(KorvTest::readFile(dir.file("deep.xml")), "saved.xml"));
            },
            "Error loading xml file: saved.xml: " + kTooDeep + "\n"},
        {"a configuration file",
            [&] {
                Config config;
                EXPECT_FALSE(config.loadConfig("game", dir.file("deep.xml")));
            },
            "Loading config: " + dir.file("deep.xml") + "\nError loading config file...\nError: " + kTooDeep + "\n"},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        reader.read();
        // The whole output is compared, so a reason logged a second time at a lower level would
        // fail here.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), reader.line);
        // The text is dropped, but the call is needed: GoogleTest allows one stdout capture at a
        // time, and the next round starts another.
        testing::internal::GetCapturedStdout();
    }
}

} // namespace
