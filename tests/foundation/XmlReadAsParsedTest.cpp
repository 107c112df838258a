// The check before parsing reads a text exactly as the XML parser does, so no text reaches the
// parser nested deeper than the limit, however its markup hides the nesting from a simpler
// reading; texts whose parse would cost far more than their size are refused too; and a document
// of any depth is freed without recursion.
#include "KorvTestSupport.h"
#include "KorvXmlTextCheck.h"
#include "OSBasics.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using KorvTest::repeated;

const std::string kTooDeep = "elements nested deeper than 1000 levels";
constexpr int LEVELS = 100000;

struct Parsed {
    bool parsed;
    std::string problem;
    int levels;
};

Parsed parse(const std::string& text, TiXmlEncoding encoding)
{
    XmlDocument document;
    const bool parsed = OSBasics::parseXMLText(document, text, encoding);
    return {parsed, parsed ? std::string() : OSBasics::xmlErrorText(document), document.elementLevels()};
}

struct Shape {
    const char* name;
    // What comes before the nesting, each level of it, and what closes one level.
    std::string head;
    std::string level;
    std::string close;
    TiXmlEncoding encoding;
};

// Markup the parser reads past, so that what looks like an end tag or a comment is text to it.
const Shape kHiddenNesting[] = {
    {"a character reference running past an end tag", "<svg>", "<g>&#x</g>x41;", "</g>", TIXML_DEFAULT_ENCODING},
    {"a decimal reference running past an end tag", "<svg>", "<g>&#</g>#65;", "</g>", TIXML_DEFAULT_ENCODING},
    {"a quote inside a reference in an attribute", "<svg k=\"&#x\"x41;\">", "<g>", "</g>", TIXML_DEFAULT_ENCODING},
    {"the declaration quoting the start of a comment", "<?xml version=\"><!--\"?><svg>", "<g>", "</g>",
        TIXML_DEFAULT_ENCODING},
    {"a declaration in capitals quoting a comment's start", "<?XmL version='><!--'?><svg>", "<g>", "</g>",
        TIXML_DEFAULT_ENCODING},
    {"a lead byte before a comment, UTF-8 by declaration", "<?xml version=\"1.0\"?><svg>", "<g>x\xF0<!--", "</g>",
        TIXML_DEFAULT_ENCODING},
    {"a lead byte before a comment, UTF-8 named through a reference",
        "<?xml version=\"1.0\" encoding=\"&#85;tf-8\"?><svg>", "<g>x\xE2<!--", "</g>", TIXML_DEFAULT_ENCODING},
    {"a lead byte before a comment, UTF-8 by byte order mark", "\xEF\xBB\xBF<svg>", "<g>x\xF0<!--", "</g>",
        TIXML_DEFAULT_ENCODING},
    {"a lead byte before a comment, read as UTF-8", "<svg>", "<g>x\xF0<!--", "</g>", TIXML_ENCODING_UTF8},
    {"a lead byte before an end tag, read as UTF-8", "<svg>", "<g>x\xF0</g", "</g>", TIXML_ENCODING_UTF8},
};

TEST(XmlReadAsParsed, NestingHiddenFromASimplerReadingIsRefusedWithItsDepth)
{
    for (const Shape& shape : kHiddenNesting) {
        SCOPED_TRACE(shape.name);
        // Closed properly, and cut short by a wrong end tag at the deepest point.
        for (const std::string& deepest : {std::string("<rect/>"), std::string("<rect/></h>")}) {
            const std::string text =
                shape.head + repeated(shape.level, LEVELS) + deepest + repeated(shape.close, LEVELS) + "</svg>";
            const XmlTextCheck check(text, OSBasics::MAX_XML_DEPTH, shape.encoding);
            EXPECT_EQ(check.reason(), kTooDeep);
            const Parsed result = parse(text, shape.encoding);
            EXPECT_FALSE(result.parsed);
            EXPECT_EQ(result.problem, kTooDeep);
            EXPECT_EQ(result.levels, 0) << "nothing is built of a refused text";
        }
    }
}

// Texts the simpler reading took for what they are still load, at the deepest nesting allowed.
TEST(XmlReadAsParsed, ReferencesDeclarationsAndMultiByteTextStillLoad)
{
    struct Case {
        const char* name;
        std::string head;
        std::string level;
        TiXmlEncoding encoding;
    };
    const Case cases[] = {
        {"character references in text and attributes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
            "<g id=\"&#x41;&#65;&amp;\">&#x42;&#66;&lt;&gt;&quot;&apos;", TIXML_DEFAULT_ENCODING},
        {"an '&' of nothing known", "", "<g a=\"x & y\">R&D", TIXML_DEFAULT_ENCODING},
        {"instructions and a stylesheet", "<?xml version='1.0' standalone='yes'?><?xml-stylesheet href=\"a.css\"?>",
            "<g><?pi data?>", TIXML_DEFAULT_ENCODING},
        {"multi-byte text, UTF-8 by declaration", "<?xml version=\"1.0\"?>",
            "<g t=\"\xC3\xA9\">\xE6\x97\xA5\xF0\x9F\x98\x80", TIXML_DEFAULT_ENCODING},
        {"multi-byte text, read as UTF-8", "", "<g>\xC3\xA9<!-- \xE6\x97\xA5 -->", TIXML_ENCODING_UTF8},
        {"Latin-1 text", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<g>\xE9\xF0<!-- x -->",
            TIXML_DEFAULT_ENCODING},
        {"comments and CDATA holding tags", "", "<g><!-- <h> --><![CDATA[<h>]]>", TIXML_DEFAULT_ENCODING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int groups = OSBasics::MAX_XML_DEPTH - 1;
        const std::string text = c.head + repeated(c.level, groups) + "<rect/>" + repeated("</g>", groups);
        const Parsed result = parse(text, c.encoding);
        EXPECT_TRUE(result.parsed) << result.problem;
        EXPECT_EQ(result.levels, OSBasics::MAX_XML_DEPTH);
    }
}

// Texts made at random of the pieces where a simpler reading and the parser part ways: the check
// refuses a text for its depth exactly when the parser builds elements deeper than the limit.
TEST(XmlReadAsParsed, TheCheckRefusesExactlyWhatTheParserBuildsTooDeep)
{
    const std::vector<std::string> pieces = {"<g>", "<g>", "<g>", "<g>", "<h>", "</g>", "</h>", "</g >", "<g/>",
        "<g a='1'>", "<g a=b>", "&#x", "x41;", "&#", "#65;", ";", "&amp;", "&", "\"", "'", "<?xml version=\"", "<?xml ",
        "encoding='latin1'", "encoding=\"UTF-8\"", "?>", ">", "<!--", "-->", "<![CDATA[", "]]>", "<!x", "<?pi", "\xF0",
        "\xC3", "\xEF\xBB\xBF", " ", "x", "=", "/", "<", "<1"};
    constexpr int LIMIT = 3;
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 40);
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        for (const TiXmlEncoding encoding : {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_UTF8}) {
            const XmlTextCheck check(text, LIMIT, encoding);
            XmlDocument document;
            document.Parse((text + std::string(4, '\0')).c_str(), nullptr, encoding);
            const bool tooDeep = document.elementLevels() > LIMIT;
            ASSERT_EQ(check.refusal() == XmlTextRefusal::tooDeep, tooDeep) << "text: " << text;
            refused += tooDeep;
        }
    }
    EXPECT_GT(refused, 1000) << "the texts nest beyond the limit often enough to show the rule";
}

// A drawing of rectangles as an editor writes them.
std::string drawing(int rectangles)
{
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
    for (int i = 0; i < rectangles; ++i)
        text += "<rect x=\"" + std::to_string(i % 1000) + "\" y=\"" + std::to_string(i / 1000 % 1000)
            + "\" width=\"1\" height=\"1\" style=\"fill:#336699;stroke:none;opacity:0.5\"/>\n";
    return text + "</svg>\n";
}

// The parser walks up to the document from every node it builds and compares each attribute's
// name with the element's earlier ones, byte by byte where their lengths agree: texts that make
// those walks or comparisons long are refused before it runs.
TEST(XmlReadAsParsed, TextsThatWouldTakeTheParserLongAreRefused)
{
    std::string attributes = "<svg";
    for (int i = 0; i < 40000; ++i)
        attributes += " a" + std::to_string(i) + "=''";
    attributes += "/>";
    const std::string groups = repeated("<g>", OSBasics::MAX_XML_DEPTH - 1);
    const std::string closes = repeated("</g>", OSBasics::MAX_XML_DEPTH - 1);
    const std::string texts[] = {
        attributes,
        groups + repeated("<a/>", 100000) + closes,
        groups + repeated("x<!---->", 100000) + closes,
        KorvTest::elementOfLongNames("svg", 3000, 3000),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const Parsed result = parse(text, TIXML_DEFAULT_ENCODING);
        EXPECT_FALSE(result.parsed);
        EXPECT_EQ(result.problem, "too much deep nesting or too many attributes on one element to read quickly");
    }
    // As many nodes near the top, a deep document of a few, and an element of long names of
    // different lengths still load.
    EXPECT_TRUE(parse("<svg>" + repeated("<a/>x<!---->", 100000) + "</svg>", TIXML_DEFAULT_ENCODING).parsed);
    EXPECT_TRUE(parse(repeated(groups + "<a/><a/>" + closes, 20), TIXML_DEFAULT_ENCODING).parsed);
    std::string lengths = "<svg";
    for (int length = 1; length <= 2000; ++length)
        lengths += " " + std::string(static_cast<size_t>(length), 'a') + "=\"1\"";
    EXPECT_TRUE(parse(lengths + "/>", TIXML_DEFAULT_ENCODING).parsed);
    // A drawing of many rectangles takes a small part of what its pieces allow.
    const XmlTextCheck check(drawing(20000), OSBasics::MAX_XML_DEPTH);
    EXPECT_LT(check.workCounted() * 10, check.workAllowed() - XmlTextCheck::WORK_ALLOWANCE);
}

TEST(XmlReadAsParsed, ADocumentOfAnyDepthIsFreedWithoutRecursion)
{
    // Built from the deepest node up, each link made before the chain has a document.
    TiXmlNode* chain = new TiXmlText("deepest");
    for (int i = 0; i < 1000000; ++i) {
        TiXmlNode* parent = new TiXmlElement("g");
        parent->LinkEndChild(chain);
        chain = parent;
    }
    auto document = std::make_unique<XmlDocument>();
    document->LinkEndChild(chain);
    EXPECT_EQ(document->elementLevels(), 1000000);
    document.reset();
}

} // namespace
