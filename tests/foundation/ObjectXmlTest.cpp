/*
 * Fixes the XML form of object trees by writing them, reading them back and loading small
 * documents written by hand. Plain values of a container become attributes, arrays and containers
 * become elements, and a prefix on the name carries a type where the text alone would not tell it.
 * Tables of cases then show how types are guessed from attribute values, element text and the
 * names of neighbouring elements. The later tests cover what is lost in writing, parts of a tree
 * stored apart from their place, failures that must leave the tree alone, and reading from an
 * archive.
 */
#include "KorvObject.h"

#include "KorvTestArchive.h"
#include "KorvTestObjects.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace Korvid;
using KorvTest::addEntry;
using KorvTest::Tree;

namespace {

// A tree that frees its entries when it goes.
ObjectEntry* addNumber(ObjectEntry& parent, const char* name, double value)
{
    ObjectEntry* entry = addEntry(parent, name, ENTRY_NUMBER);
    entry->NumberVal = value;
    return entry;
}

ObjectEntry* addBool(ObjectEntry& parent, const char* name, bool value)
{
    ObjectEntry* entry = addEntry(parent, name, ENTRY_BOOL);
    entry->boolVal = value;
    return entry;
}

// Every kind of entry, as attributes and as elements.
void buildSample(ObjectEntry& root)
{
    root.name = "sample";
    root.type = ENTRY_CONTAINER;
    addNumber(root, "half", 0.5);
    root.addChild("count", 3);
    addBool(root, "on", true);
    root.addChild("title", String("a<b"));
    root.addChild("blank", String(""));
    // An array without children has nothing to infer its type from, so only the prefix on its name
    // can bring it back as an array.
    addEntry(root, "none", ENTRY_ARRAY);
    ObjectEntry* list = addEntry(root, "list", ENTRY_ARRAY);
    list->addChild("item", 1);
    list->addChild("item", 2);
    ObjectEntry* inner = addEntry(root, "inner", ENTRY_CONTAINER);
    // Entered as a number but written without a point or exponent, so it reads back as an integer.
    addNumber(*inner, "big", 1234567);
    addNumber(*inner, "tiny", 0.0000001);
    addBool(*inner, "off", false);
}

TEST(ObjectXml, WritesValuesAsAttributesAndTextAndTypesInNames)
{
    KorvTest::TempDir native;
    Tree tree;
    buildSample(tree.root);
    ASSERT_TRUE(tree.saveToXML(native.file("sample.xml")));
    // The whole file is compared, so attribute order, indentation and the final newline are all
    // fixed. The prefix is declared once, on the root, though two elements use it, and the "<" in
    // the title is escaped.
    EXPECT_EQ(KorvTest::readFile(native.file("sample.xml")),
        "<?xml version=\"1.0\" ?>\n"
        "<sample half=\"0.5\" count=\"3\" on=\"true\" title=\"a&lt;b\" blank=\"\" "
        "xmlns:korvarray=\"urn:korvid:korvarray\">\n"
        "    <korvarray:none />\n"
        "    <korvarray:list>\n"
        "        <item>1</item>\n"
        "        <item>2</item>\n"
        "    </korvarray:list>\n"
        "    <inner big=\"1234567\" tiny=\"1e-07\" off=\"false\" />\n"
        "</sample>\n");
}

TEST(ObjectXml, RoundTripKeepsEveryEntryType)
{
    KorvTest::TempDir native;
    Tree written;
    buildSample(written.root);
    ASSERT_TRUE(written.saveToXML(native.file("sample.xml")));
    Tree tree;
    ASSERT_TRUE(tree.loadFromXML(native.file("sample.xml")));
    ObjectEntry& root = tree.root;

    EXPECT_EQ(root.name, "sample");
    EXPECT_EQ(root.type, ENTRY_CONTAINER);
    // Five attributes (half, count, on, title, blank) and three elements (none, list, inner) all
    // become children, but length counts the elements alone.
    EXPECT_EQ(root.children.size(), 8u);
    EXPECT_EQ(root.length, 3) << "attributes do not count";
    EXPECT_EQ(root["half"]->type, ENTRY_NUMBER);
    EXPECT_EQ(root["half"]->NumberVal, 0.5);
    EXPECT_EQ(root["count"]->type, ENTRY_INT);
    EXPECT_EQ(root["count"]->intVal, 3);
    EXPECT_EQ(root["on"]->type, ENTRY_BOOL);
    EXPECT_TRUE(root["on"]->boolVal);
    EXPECT_EQ(root["title"]->type, ENTRY_STRING);
    EXPECT_EQ(root["title"]->stringVal, "a<b");
    EXPECT_EQ(root["blank"]->type, ENTRY_STRING);
    EXPECT_EQ(root["blank"]->stringVal, "");
    EXPECT_EQ(root["none"]->type, ENTRY_ARRAY);
    EXPECT_TRUE(root["none"]->children.empty());

    ObjectEntry* list = root["list"];
    EXPECT_EQ(list->type, ENTRY_ARRAY);
    ASSERT_EQ(list->length, 2);
    EXPECT_EQ(list->children[1]->type, ENTRY_INT);
    EXPECT_EQ(list->children[1]->intVal, 2);

    ObjectEntry* inner = root["inner"];
    EXPECT_EQ(inner->type, ENTRY_CONTAINER);
    EXPECT_EQ((*inner)["big"]->type, ENTRY_INT) << "a whole number within 32 bits reads as an integer";
    // An integer entry fills NumberVal as well, so a reader that wants a double need not look at
    // the type.
    EXPECT_EQ((*inner)["big"]->NumberVal, 1234567);
    EXPECT_EQ((*inner)["tiny"]->type, ENTRY_NUMBER);
    EXPECT_EQ((*inner)["tiny"]->NumberVal, 0.0000001) << "every digit, and the exponent";
    EXPECT_EQ((*inner)["off"]->type, ENTRY_BOOL);
    EXPECT_FALSE((*inner)["off"]->boolVal);
}

TEST(ObjectXml, AttributeValuesTakeTheMostSpecificType)
{
    struct Case {
        const char* value;
        int32_t type;
        int32_t intVal;
        double number;
    };
    // A leading number is enough here: "3.5kg" is the number 3.5 and "42 " the integer 42, while
    // "x1.2" stays a string. Hexadecimal and exponent forms are numbers even when whole. intVal
    // drops the fraction towards zero, so -2.75 gives -2, and stops at INT_MAX when the value is
    // too large, as for 3e+09.
    const Case cases[] = {
        {"42", ENTRY_INT, 42, 42},
        {"-7", ENTRY_INT, -7, -7},
        {"1e-07", ENTRY_NUMBER, 0, 1e-07},
        {"3e+09", ENTRY_NUMBER, INT_MAX, 3e9},
        {"0x10", ENTRY_NUMBER, 16, 16},
        {"3.5kg", ENTRY_NUMBER, 3, 3.5},
        {"-2.75", ENTRY_NUMBER, -2, -2.75},
        {"1e400.", ENTRY_NUMBER, INT_MAX, HUGE_VAL},
        {"99999999999", ENTRY_NUMBER, INT_MAX, 99999999999},
        {"42 ", ENTRY_INT, 42, 42},
        {"true", ENTRY_BOOL, 1, 1},
        {"false", ENTRY_BOOL, 0, 0},
        {"x1.2", ENTRY_STRING, 0, 0},
        {"", ENTRY_STRING, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Tree tree;
        ASSERT_TRUE(tree.loadFromXMLString(String("<r v=\"") + c.value + "\"/>"));
        ObjectEntry* entry = tree.root["v"];
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, c.type);
        // The text is kept as written whatever the type, down to the space after "42 ".
        EXPECT_EQ(entry->stringVal, c.value);
        if (c.type != ENTRY_STRING) {
            EXPECT_EQ(entry->intVal, c.intVal);
            EXPECT_EQ(entry->NumberVal, c.number);
        }
    }
}

TEST(ObjectXml, ElementTextTakesANumericTypeOnlyWhenWhollyANumber)
{
    struct Case {
        const char* text;
        int32_t type;
        int32_t intVal;
        double number;
        bool boolVal;
    };
    // Stricter than for attributes: "3.5kg" is a string, though its leading number still lands in
    // intVal and NumberVal. boolVal is true for any value other than zero, NaN included, and for
    // the word "true". Unlike in an attribute, that word leaves both numbers at 0.
    const Case cases[] = {
        {"42", ENTRY_INT, 42, 42, true},
        {"0", ENTRY_INT, 0, 0, false},
        {"99999999999", ENTRY_NUMBER, INT_MAX, 99999999999, true},
        {"-99999999999", ENTRY_NUMBER, INT_MIN, -99999999999, true},
        {"1e-07", ENTRY_NUMBER, 0, 1e-07, true},
        {"0x10", ENTRY_NUMBER, 16, 16, true},
        {"nan", ENTRY_NUMBER, 0, NAN, true},
        {"3.5kg", ENTRY_STRING, 3, 3.5, true},
        {"true", ENTRY_BOOL, 0, 0, true},
        {"false", ENTRY_BOOL, 0, 0, false},
        {"words", ENTRY_STRING, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree;
        ASSERT_TRUE(tree.loadFromXMLString(String("<r>") + c.text + "</r>"));
        EXPECT_EQ(tree.root.type, c.type);
        EXPECT_EQ(tree.root.stringVal, c.text);
        EXPECT_EQ(tree.root.intVal, c.intVal);
        // NaN is not equal to itself, so this skips the comparison for the "nan" case, where it
        // could not succeed.
        if (c.number == c.number) {
            EXPECT_EQ(tree.root.NumberVal, c.number);
        }
        EXPECT_EQ(tree.root.boolVal, c.boolVal);
        // The text belongs to the entry itself and is not a child.
        EXPECT_EQ(tree.root.length, 0);
    }
}

TEST(ObjectXml, ConsecutiveSameNamesMakeAnArray)
{
    struct Case {
        const char* xml;
        int32_t type;
        int32_t length;
    };
    // One pair of equal neighbours is enough to make the parent an array, even after a different
    // first name, but equal names with another between them are not. An unnamed first child also
    // makes an array, while an unnamed later one does not. A type given in the parent's own name
    // overrides the guess. A prefixed "korvkey:a" beside a plain "a" is no pair, though two
    // "korvkey:a" are.
    const Case cases[] = {
        {"<r><a/><b/><b/></r>", ENTRY_ARRAY, 3},
        {"<r><b/><a/><b/></r>", ENTRY_CONTAINER, 3},
        {"<r><nil/><a/></r>", ENTRY_ARRAY, 2},
        {"<r><a/><nil/></r>", ENTRY_CONTAINER, 2},
        {"<korvcontainer:r><b/><b/></korvcontainer:r>", ENTRY_CONTAINER, 2},
        {"<r><korvkey:/><korvkey:a/><a/><korvnum:1/></r>", ENTRY_CONTAINER, 4},
        {"<r><korvkey:a/><korvkey:a/></r>", ENTRY_ARRAY, 2},
    };
    for (const Case& c : cases) {
        Tree tree;
        ASSERT_TRUE(tree.loadFromXMLString(c.xml));
        EXPECT_EQ(tree.root.type, c.type) << c.xml;
        EXPECT_EQ(tree.root.length, c.length) << c.xml;
    }
}

TEST(ObjectXml, NamesCarryTypesAndLoseOtherPrefixes)
{
    Tree tree;
    ASSERT_TRUE(tree.loadFromXMLString(
        "<r a:b=\"5\" korvfloat:f=\"7\" korvstring:s=\"\"><nil>x</nil><korvint:k>2.5</korvint:k></r>"));
    ObjectEntry& root = tree.root;
    // The unknown prefix "a" is dropped and the type guessed from the value. A known one decides
    // instead: "korvfloat" makes 7 a number rather than an integer, and "korvint" cuts 2.5 to 2.
    EXPECT_EQ(root["b"]->type, ENTRY_INT);
    EXPECT_EQ(root["b"]->intVal, 5);
    EXPECT_EQ(root["f"]->type, ENTRY_NUMBER);
    EXPECT_EQ(root["f"]->NumberVal, 7);
    EXPECT_EQ(root["s"]->type, ENTRY_STRING);
    // The element name "nil" stands for an empty name, since an XML element cannot go without one.
    ASSERT_NE(root[""], nullptr);
    EXPECT_EQ(root[""]->stringVal, "x");
    EXPECT_EQ(root["k"]->type, ENTRY_INT);
    EXPECT_EQ(root["k"]->intVal, 2);

    Tree declared;
    ASSERT_TRUE(declared.loadFromXMLString("<r xmlns:korvint=\"urn:korvid:korvint\" xmlns:x=\"urn:x\" xmlns=\"d\" "
                                           "korvint:k=\"2\"><e xmlns:y=\"urn:y\"/></r>"));
    ASSERT_EQ(declared.root.children.size(), 3u) << "declarations of prefixes are no entries";
    // A plain "xmlns" declares no prefix, so it is kept as an ordinary attribute.
    EXPECT_EQ(declared.root.children[0]->name, "xmlns");
    EXPECT_EQ(declared.root.children[1]->name, "k");
    EXPECT_EQ(declared.root.children[2]->name, "e");
    EXPECT_TRUE(declared.root.children[2]->children.empty());

    // getTypedName and setTypedName mirror each other: an empty name is written as "nil" and read
    // back as empty, and an entry of unset type gets no prefix.
    ObjectEntry unnamed;
    EXPECT_EQ(unnamed.getTypedName(), "nil");
    unnamed.type = ENTRY_ARRAY;
    EXPECT_EQ(unnamed.getTypedName(), "korvarray:nil");
    unnamed.setTypedName("korvbool:nil");
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(unnamed.type, ENTRY_BOOL);
}

TEST(ObjectXml, WritingLosesWhatTheFormCannotHold)
{
    KorvTest::TempDir native;
    Tree written;
    written.root.name = "r";
    written.root.type = ENTRY_CONTAINER;
    written.root.addChild("same", 1);
    written.root.addChild("other", 2);
    written.root.addChild("same", 3);
    ObjectEntry* text = written.root.addChild("text", String("body"));
    text->addChild(new ObjectEntry)->name = "lost";
    ObjectEntry* kept = written.root["text"]->children[0];
    // The lost child has a child of its own, so a whole subtree hangs below the string and is
    // dropped in writing.
    kept->type = ENTRY_CONTAINER;
    kept->addChild("grandchild", 1);
    ASSERT_TRUE(written.saveToXML(native.file("r.xml")));

    Tree tree;
    ASSERT_TRUE(tree.loadFromXML(native.file("r.xml")));
    ASSERT_EQ(tree.root.children.size(), 3u);
    EXPECT_EQ(tree.root["same"]->intVal, 3) << "one attribute per name, the last value";
    // The repeated name keeps its first place but takes the last value: same=1, other=2, same=3
    // comes back as same=3, other=2.
    EXPECT_EQ(tree.root.children[0]->name, "same");
    EXPECT_EQ(tree.root["text"]->stringVal, "body");
    EXPECT_TRUE(tree.root["text"]->children.empty());
}

TEST(ObjectXml, LoadingAddsToTheTreeAndFailuresLeaveItAlone)
{
    KorvTest::TempDir native;
    native.write("two.xml", "<r><a>1</a><b>2</b></r>");
    native.write("broken.xml", "<r><a>1</r>");
    native.write("declaration.xml", "<?xml version=\"1.0\" ?>");
    Tree tree;
    ASSERT_TRUE(tree.loadFromXML(native.file("two.xml")));
    // Loading appends to what the root already holds: the second load of the same two elements
    // makes four children. A caller who wants a replacement has to clear the tree first.
    ASSERT_TRUE(tree.loadFromXML(native.file("two.xml")));
    EXPECT_EQ(tree.root.children.size(), 4u);

    // Each failure is one line naming the file (where there is one) and the reason.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tree.loadFromXML(native.file("broken.xml")));
    EXPECT_FALSE(tree.loadFromXML(native.file("missing.xml")));
    EXPECT_FALSE(tree.loadFromXMLString("<r><a></r>"));
    // With a name given, the message speaks of that file although the text came from a string;
    // without one it says "xml string".
    EXPECT_FALSE(tree.loadFromXMLString("\nnot xml", "notes.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Error loading xml file: " + native.file("broken.xml") + ": line 1: Error reading end tag.\n"
            + "Error loading xml file: " + native.file("missing.xml") + ": cannot be read\n"
            + "Error loading xml string: line 1: Error reading end tag.\n"
            + "Error loading xml file: notes.xml: no XML element\n");

    // Text without a root element is a failure too, whether it holds a declaration, bare words or
    // a comment.
    EXPECT_FALSE(tree.loadFromXML(native.file("declaration.xml")));
    EXPECT_FALSE(tree.loadFromXMLString("x"));
    EXPECT_FALSE(tree.loadFromXMLString("<!-- only a comment -->"));
    // Seven failed loads have gone by, and the four children and the root's name are as the two
    // good loads left them.
    EXPECT_EQ(tree.root.children.size(), 4u);
    EXPECT_EQ(tree.root.name, "r");
}

// Where the parts of a tree stand: held in one element after the root's, or, in files written
// before, after the root at the top level.
const struct PartsLayout {
    const char* name;
    std::string (*document)(const std::string& rootAndParts);
} PARTS_LAYOUTS[] = {
    {"held", [](const std::string& rootAndParts) { return "<korvparts:tree>" + rootAndParts + "</korvparts:tree>"; }},
    {"at the top level", [](const std::string& rootAndParts) { return rootAndParts; }},
};

// A load of the text refused with the line saying that an element names a part of the tree that
// the file lacks or another element names.
void expectPartsRefused(Tree& tree, const std::string& xml)
{
    // The captured text is compared whole, so a refusal must print this one line and nothing else.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tree.loadFromXMLString(xml)) << xml;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Error loading xml string: an element names a part of the tree that the file lacks or another element "
        "names\n")
        << xml;
}

// A part of a tree is read in the place of the one element naming it, in either layout; a
// document whose elements name a part it lacks, or one part twice, is refused with a line saying
// so and the tree left as it was. The holder's name and a part's name below the top of the
// document, and a name without a part's place, keep the old reading.
TEST(ObjectXml, PartsAreReadWhereTheyAreNamedAndOnlyThere)
{
    for (const PartsLayout& layout : PARTS_LAYOUTS) {
        SCOPED_TRACE(layout.name);
        Tree tree;
        // Parts are counted from 1 after the root, so "p2" is the list, which takes the place of
        // the element naming it. The first part is named by nobody and is skipped without an
        // error. "x" and "p" give no place, so they stay plain names.
        ASSERT_TRUE(tree.loadFromXMLString(layout.document(
            "<r><korvpart:p2/><korvpart:x>1</korvpart:x><korvpart:p/><korvparts:tree a=\"1\"/></r><unread/>"
            "<korvarray:list><nil>1</nil><nil>2</nil></korvarray:list>")));
        ASSERT_EQ(tree.root.children.size(), 4u);
        EXPECT_EQ(tree.root.name, "r");
        EXPECT_EQ(tree.root.children[0]->name, "list");
        EXPECT_EQ(tree.root.children[0]->type, ENTRY_ARRAY);
        EXPECT_EQ(tree.root.children[0]->children.size(), 2u);
        EXPECT_EQ(tree.root.children[1]->name, "x");
        EXPECT_EQ(tree.root.children[2]->name, "p");
        // Below the top of the document the holder's name means nothing special: it loses its
        // prefix and becomes an entry with its attribute as a child.
        EXPECT_EQ(tree.root.children[3]->name, "tree");
        ASSERT_EQ(tree.root.children[3]->children.size(), 1u);
        EXPECT_EQ(tree.root.children[3]->children[0]->intVal, 1);
        Tree older;
        ASSERT_TRUE(older.loadFromXMLString(layout.document("<r><korvpart:2/></r><a/><b x=\"1\"/>")));
        ASSERT_EQ(older.root.children.size(), 1u) << "the place in digits alone, as earlier builds wrote it";
        EXPECT_EQ(older.root.children[0]->name, "b");

        // The root does not count as a part, so with only one element after it, place 2 is
        // missing, as are 0 and a number too large to hold. A part may not be named twice, whether
        // from the root, from deeper down or once with the "p" and once without. It may not name
        // itself either, which would make the tree endless.
        const char* const refused[] = {
            "<r><korvpart:2/></r><a/>",
            "<r><korvpart:1/><korvpart:1/></r><a/>",
            "<r><a><korvpart:1/></a><korvpart:1/></r><a/>",
            "<r><korvpart:1/></r><a><korvpart:1/></a>",
            "<r><korvpart:0/></r>",
            "<r><korvpart:99999999999999999999999/></r><a/>",
            "<r><korvpart:p2/></r><a/>",
            "<r><korvpart:p1/><korvpart:1/></r><a/>",
            "<r><korvpart:p0/></r>",
        };
        for (const char* rootAndParts : refused)
            expectPartsRefused(tree, layout.document(rootAndParts));
        // The nine refusals have added nothing to the tree loaded at the start of this layout.
        EXPECT_EQ(tree.root.children.size(), 4u);
    }
    Tree tree;
    // Only elements inside the holder are parts. The one after it is not, so place 1 is missing
    // here.
    expectPartsRefused(tree, "<korvparts:tree><r><korvpart:1/></r></korvparts:tree><a/>");
}

TEST(ObjectXml, FailedSaveSaysSo)
{
    KorvTest::TempDir native;
    Tree tree;
    testing::internal::CaptureStderr();
    // A directory's path cannot be opened for writing, which makes the save fail whatever the tree
    // holds. The reason in the message is the system's own text.
    EXPECT_FALSE(tree.saveToXML(native.path()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error saving xml file: " + native.path() + ": Is a directory\n");
}

TEST(ObjectEntry, ClearDeletesTheSubtreeAndKeepsTheEntry)
{
    ObjectEntry entry;
    entry.type = ENTRY_INT;
    entry.intVal = 9;
    entry.addChild("a", 1);
    entry.addChild("a", 2)->addChild("deep", String("x"));
    // Only direct children count towards length; the entry named "deep" lies one level further
    // down.
    EXPECT_EQ(entry.length, 2);
    // Names may repeat, and looking one up gives the first match; a missing name gives null, so
    // callers must check before using the result.
    EXPECT_EQ(entry["a"]->intVal, 1);
    EXPECT_EQ(entry["missing"], nullptr);
    // Only the children go: the entry's own type and value are kept, so it can be filled again
    // without being set up anew.
    entry.Clear();
    EXPECT_TRUE(entry.children.empty());
    EXPECT_EQ(entry.length, 0);
    EXPECT_EQ(entry.type, ENTRY_INT);
    EXPECT_EQ(entry.intVal, 9);
}

TEST(ObjectXml, ReadsFromAnArchive)
{
    KorvTest::TempDir native;
    // The line break inside the tag is a carriage return and a newline, which must pass as plain
    // white space between the element's name and its attribute.
    KorvTest::writeStoredZip(native.file("x.zip"), {{"cfg/tree.xml", "<r\r\n v=\"1\"/>"}});
    KorvTest::ArchiveSearchPath searchPath;
    // The relative path below is found only through the mounted archive, so mounting has to come
    // before the load.
    ASSERT_TRUE(searchPath.mount(native.file("x.zip")));
    Tree tree;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(tree.loadFromXML("cfg/tree.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading xml from cfg/tree.xml\n");
    EXPECT_EQ(tree.root["v"]->intVal, 1);
}

} // namespace
