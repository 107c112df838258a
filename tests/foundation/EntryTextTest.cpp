/*
 * Tests how object entries turn into XML names and values and are read back. typedName joins an
 * optional type word, a mark for the kind of key and the escaped key text into one name, and
 * readTypedName takes it apart again. EntryText::write produces the value's text and names a type
 * word where the bare text would be misread or damaged. The last tests send whole trees through
 * the writer, the XML text check and the loader, so a change to one of these must keep the others
 * in step.
 */
#include "KorvEntryText.h"

#include "KorvObject.h"
#include "KorvStrictXml.h"
#include "KorvTestObjects.h"
#include "KorvXmlTextCheck.h"
#include "OSBasics.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

using namespace Korvid;
using KorvTest::addEntry;
using KorvTest::Tree;

namespace {

ObjectEntry keyed(EntryKey key, const std::string& name)
{
    ObjectEntry entry;
    entry.key = key;
    entry.name = name;
    return entry;
}

// The name alone in an element and as an attribute, its prefix declared, as a reader of namespaces
// takes them.
testing::AssertionResult isNamespacedName(const std::string& name)
{
    // The part before the first colon is the prefix and needs a declaration to be valid with
    // namespaces: "korvstring.korvkey:level" gets one for "korvstring.korvkey". A name without a
    // colon needs none.
    const size_t colon = name.find(':');
    const std::string declaration =
        colon == std::string::npos ? "" : " xmlns:" + name.substr(0, colon) + "=\"urn:test\"";
    const testing::AssertionResult asElement = KorvTest::isOneNamespacedXmlDocument("<" + name + declaration + "/>");
    // A failed element check is returned as it is, so its message is not lost; otherwise the
    // verdict on the attribute form decides.
    return asElement ? KorvTest::isOneNamespacedXmlDocument("<r" + declaration + " " + name + "=\"\"/>") : asElement;
}

// Each name the writer writes is one that readers of namespaces take (a type word and a key's mark
// in one prefix, a key's text beginning with a letter or '_'), and reads back as its key.
TEST(EntryText, NamesThatAreNoPlainStringKeysAreMarkedAndReadBack)
{
    const struct {
        // The kind of key decides the mark: korvkey for a string, korvnum for a number. A plain
        // string name in a container needs no mark and therefore reads back as nameOrPosition,
        // which is why the rows carry a separate readKey.
        EntryKey key;
        const char* name;
        // The same key can need a mark in one place and not in another: "level" stays plain in a
        // container but becomes korvkey:level in an array, where a bare name would not say that it
        // is a key. An entry known by position may be written as nil, so a string key that is
        // really called nil has to be marked.
        NamePlace place;
        // In marked names a byte that does not fit is written as '_' and two hex digits. The
        // underscore is escaped as well, so "a:b_c" gives a_3ab_5fc and can be undone without
        // doubt. A leading digit, dot or minus is escaped because the part after the colon has to
        // begin with a letter or '_'. A lone '_' means the empty key; a key that is itself "_"
        // becomes _5f when marked.
        const char* written;
        // With the type word "korvstring".
        const char* typed;
        // What the name reads back as, where it is not the name with its key.
        EntryKey readKey;
    } cases[] = {
        {EntryKey::string, "level", NamePlace::inContainer, "level", "korvstring:level", EntryKey::nameOrPosition},
        {EntryKey::string, "level", NamePlace::inArray, "korvkey:level", "korvstring.korvkey:level", EntryKey::string},
        {EntryKey::string, "my key", NamePlace::inContainer, "korvkey:my_20key", "korvstring.korvkey:my_20key",
            EntryKey::string},
        {EntryKey::string, "", NamePlace::inContainer, "korvkey:_", "korvstring.korvkey:_", EntryKey::string},
        {EntryKey::string, "_", NamePlace::inContainer, "_", "korvstring:_", EntryKey::nameOrPosition},
        {EntryKey::string, "_", NamePlace::inArray, "korvkey:_5f", "korvstring.korvkey:_5f", EntryKey::string},
        {EntryKey::string, "nil", NamePlace::inContainer, "korvkey:nil", "korvstring.korvkey:nil", EntryKey::string},
        {EntryKey::string, "xmlns", NamePlace::inContainer, "korvkey:xmlns", "korvstring.korvkey:xmlns",
            EntryKey::string},
        {EntryKey::string, "1abc", NamePlace::inContainer, "korvkey:_31abc", "korvstring.korvkey:_31abc",
            EntryKey::string},
        {EntryKey::string, ".5", NamePlace::inContainer, "korvkey:_2e5", "korvstring.korvkey:_2e5", EntryKey::string},
        {EntryKey::string, "a:b_c", NamePlace::inContainer, "korvkey:a_3ab_5fc", "korvstring.korvkey:a_3ab_5fc",
            EntryKey::string},
        {EntryKey::string, "korvstring:x", NamePlace::inContainer, "korvkey:korvstring_3ax",
            "korvstring.korvkey:korvstring_3ax", EntryKey::string},
        {EntryKey::string, "caf\xC3\xA9", NamePlace::inContainer, "korvkey:caf_c3_a9", "korvstring.korvkey:caf_c3_a9",
            EntryKey::string},
        {EntryKey::number, "42", NamePlace::inContainer, "korvnum:_342", "korvstring.korvnum:_342", EntryKey::number},
        {EntryKey::number, "1e+300", NamePlace::inArray, "korvnum:_31e_2b300", "korvstring.korvnum:_31e_2b300",
            EntryKey::number},
        {EntryKey::number, "-0.5", NamePlace::inContainer, "korvnum:_2d0.5", "korvstring.korvnum:_2d0.5",
            EntryKey::number},
        {EntryKey::number, "inf", NamePlace::inContainer, "korvnum:inf", "korvstring.korvnum:inf", EntryKey::number},
        {EntryKey::nameOrPosition, "", NamePlace::inArray, "nil", "korvstring:nil", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "", NamePlace::alone, "nil", "korvstring:nil", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "", NamePlace::inContainer, "korvkey:_", "korvstring.korvkey:_", EntryKey::string},
        {EntryKey::nameOrPosition, "item", NamePlace::inArray, "item", "korvstring:item", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "a b", NamePlace::inArray, "nil", "korvstring:nil", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "a b", NamePlace::inContainer, "korvkey:a_20b", "korvstring.korvkey:a_20b",
            EntryKey::string},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const ObjectEntry entry = keyed(c.key, c.name);
        const std::string written = EntryText::typedName(entry, nullptr, c.place);
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(isNamespacedName(written));
        const std::string typed = EntryText::typedName(entry, "korvstring", c.place);
        EXPECT_EQ(typed, c.typed);
        EXPECT_TRUE(isNamespacedName(typed));
        for (const std::string& name : {written, typed}) {
            ObjectEntry read;
            // Preset to a type that the word korvstring does not stand for, so the check below can
            // tell whether reading changed it or left it alone.
            read.type = ENTRY_INT;
            const char* typeWord = EntryText::readTypedName(read, name);
            // A missing type word comes back as null, from which no std::string may be built, so
            // it is turned into "none" for the comparison.
            EXPECT_EQ(typeWord ? std::string(typeWord) : "none", name == typed ? "korvstring" : "none");
            EXPECT_EQ(read.type, name == typed ? ENTRY_STRING : ENTRY_INT);
            EXPECT_EQ(read.key, c.readKey);
            // Writing nil gives the name up: "a b" in an array is kept by position alone, so there
            // is no name to compare. The std::string makes this a comparison of texts and not of
            // pointers.
            if (c.written != std::string("nil")) {
                EXPECT_EQ(read.name, c.name);
            }
        }
    }
}

// Names as files of earlier builds hold them: a type word and a key's mark each before a ':' of
// their own, a key's text as it was escaped then.
TEST(EntryText, NamesOfEarlierBuildsReadAsTheyDid)
{
    const struct {
        // Here the type word and the mark end in separate colons and are taken off one after the
        // other. Key text that today's writer would escape, such as 1abc or -0.5, is accepted
        // bare. A prefix that is not known is dropped up to the first colon, so "a:b:c" leaves
        // "b:c".
        const char* written;
        int32_t type;
        EntryKey key;
        const char* name;
    } cases[] = {
        {"korvstring:korvkey:my_20key", ENTRY_STRING, EntryKey::string, "my key"},
        {"korvarray:korvnum:42", ENTRY_ARRAY, EntryKey::number, "42"},
        {"korvkey:", ENTRY_INT, EntryKey::string, ""},
        {"korvkey:1abc", ENTRY_INT, EntryKey::string, "1abc"},
        {"korvnum:-0.5", ENTRY_INT, EntryKey::number, "-0.5"},
        {"korvbool:nil", ENTRY_BOOL, EntryKey::nameOrPosition, ""},
        {"a:b", ENTRY_INT, EntryKey::nameOrPosition, "b"},
        {"a:b:c", ENTRY_INT, EntryKey::nameOrPosition, "b:c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        ObjectEntry read;
        read.type = ENTRY_INT;
        EntryText::readTypedName(read, c.written);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.key, c.key);
        EXPECT_EQ(read.name, c.name);
    }
}

TEST(EntryText, ValuesGetTheTypeWordOrEscapeTheirPlainTextWouldLose)
{
    const struct {
        int32_t type;
        const char* text;
        double number;
        // The place matters because element text loses outer and repeated white space in the
        // parser while attributes keep it: "  padded  " stays as it is in an attribute and is
        // escaped in an element. The guess at a type differs too, as "12abc" needs korvstring only
        // as an attribute.
        TextPlace place;
        // Under korvbytes a byte that cannot stand as it is becomes '%' and two hex digits, and
        // '%' itself becomes %25 so that decoding stays unambiguous: the bytes FF and '%' give
        // %ff%25. XML 1.0 bars control bytes below 0x20 other than tab, line feed and carriage
        // return, so 01 is escaped while 7F may stay.
        const char* written;
        // Null means that the text alone leads back to the right type. The string "inf" needs a
        // word because the number infinity is written the same way without one.
        const char* typeWord;
    } cases[] = {
        {ENTRY_STRING, "words", 0, TextPlace::element, "words", nullptr},
        {ENTRY_STRING, "007", 0, TextPlace::attribute, "007", "korvstring"},
        {ENTRY_STRING, "12abc", 0, TextPlace::attribute, "12abc", "korvstring"},
        {ENTRY_STRING, "12abc", 0, TextPlace::element, "12abc", nullptr},
        {ENTRY_STRING, "true", 0, TextPlace::element, "true", "korvstring"},
        {ENTRY_STRING, "inf", 0, TextPlace::element, "inf", "korvstring"},
        {ENTRY_STRING, "", 0, TextPlace::attribute, "", nullptr},
        {ENTRY_STRING, "", 0, TextPlace::element, "", "korvstring"},
        {ENTRY_STRING, "  padded  ", 0, TextPlace::attribute, "  padded  ", nullptr},
        {ENTRY_STRING, "  padded  ", 0, TextPlace::element, "%20%20padded%20%20", "korvbytes"},
        {ENTRY_STRING, "a  b", 0, TextPlace::element, "a%20%20b", "korvbytes"},
        {ENTRY_STRING, "a b", 0, TextPlace::element, "a b", nullptr},
        {ENTRY_STRING, "\t\n", 0, TextPlace::element, "%09%0a", "korvbytes"},
        {ENTRY_STRING, "\tx", 0, TextPlace::element, "\tx", nullptr},
        {ENTRY_STRING, "&#x41;", 0, TextPlace::attribute, "%26#x41;", "korvbytes"},
        {ENTRY_STRING, "caf\xC3\xA9", 0, TextPlace::element, "caf\xC3\xA9", nullptr},
        {ENTRY_STRING, "\xFF%", 0, TextPlace::attribute, "%ff%25", "korvbytes"},
        {ENTRY_STRING, "\xEF\xBB\xBFx", 0, TextPlace::attribute, "%ef%bb%bfx", "korvbytes"},
        {ENTRY_STRING, "a\001b", 0, TextPlace::attribute, "a%01b", "korvbytes"},
        {ENTRY_STRING, "a\037b", 0, TextPlace::element, "a%1fb", "korvbytes"},
        {ENTRY_STRING, "\033[0m", 0, TextPlace::attribute, "%1b[0m", "korvbytes"},
        {ENTRY_STRING, "a\tb\r\nc", 0, TextPlace::attribute, "a\tb\r\nc", nullptr},
        {ENTRY_STRING, "a\177b", 0, TextPlace::element, "a\177b", nullptr},
        {ENTRY_NUMBER, nullptr, 3e9, TextPlace::attribute, "3000000000", nullptr},
        {ENTRY_NUMBER, nullptr, 1e300, TextPlace::attribute, "1e+300", nullptr},
        {ENTRY_NUMBER, nullptr, 1234567, TextPlace::element, "1234567", nullptr},
        {ENTRY_NUMBER, nullptr, 3.14159265358979, TextPlace::element, "3.14159265358979", nullptr},
        {ENTRY_NUMBER, nullptr, -0.0, TextPlace::element, "-0", "korvfloat"},
        {ENTRY_NUMBER, nullptr, INFINITY, TextPlace::element, "inf", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        ObjectEntry entry;
        entry.type = c.type;
        entry.stringVal = c.text ? String(c.text) : String();
        entry.NumberVal = c.number;
        std::string text;
        // Starts as a word that no row expects, so a write that forgets to set it to null fails
        // the check.
        const char* typeWord = "unset";
        ASSERT_TRUE(EntryText::write(entry, c.place, text, typeWord));
        EXPECT_EQ(text, c.written);
        EXPECT_EQ(typeWord ? std::string(typeWord) : "none", c.typeWord ? c.typeWord : "none");
    }
    // Tested apart from the table, whose plain char pointers would end the text at the zero byte.
    ObjectEntry nul;
    nul.type = ENTRY_STRING;
    nul.stringVal = String("a\0b", 3);
    std::string text;
    const char* typeWord = nullptr;
    ASSERT_TRUE(EntryText::write(nul, TextPlace::attribute, text, typeWord));
    EXPECT_EQ(text, "a%00b");
}

// Every scalar under each name as an attribute where it may be one, read back by the parser
// after the check passed it.
void expectCheckedAndReadBack(const Tree& written, size_t fields)
{
    TiXmlDocument document;
    written.writeElements(document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    const XmlTextCheck check(printer.Str(), OSBasics::MAX_XML_DEPTH, TIXML_ENCODING_UTF8);
    // The work figures in the message tell a document refused for its cost from one refused for
    // its form.
    EXPECT_EQ(check.refusal(), XmlTextRefusal::none) << check.workCounted() << " of " << check.workAllowed();
    Tree tree;
    ASSERT_TRUE(tree.loadFromXMLString(printer.Str()));
    // Counting the fields shows entries that were dropped or merged on the way, which a successful
    // load alone would not reveal.
    EXPECT_EQ(tree.root.children.size(), fields);
}

TEST(EntryText, TheXmlCheckPassesWhatTheWriterWritesOfManyOrLongNames)
{
    Tree sameLength;
    sameLength.root.type = ENTRY_CONTAINER;
    // The names run from k000000 to k099999, all seven characters long, so neither length nor
    // first letter tells two of them apart. XML forbids repeated attributes, and finding out that
    // there are none must stay within the check's allowance.
    for (int i = 0; i < 100000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "k%06d", i);
        addEntry(sameLength.root, name, ENTRY_NUMBER)->NumberVal = i;
    }
    expectCheckedAndReadBack(sameLength, 100000);

    Tree longNames;
    longNames.root.type = ENTRY_CONTAINER;
    // These 300 names have 4004 characters each, about 1.2 million together, and differ in the
    // last four alone, so comparing two of them runs through 4000 equal characters first.
    for (int i = 0; i < 300; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%04d", i);
        addEntry(longNames.root, (std::string(4000, 'n') + suffix).c_str(), ENTRY_STRING)->stringVal = "v";
    }
    expectCheckedAndReadBack(longNames, 300);
}

} // namespace
