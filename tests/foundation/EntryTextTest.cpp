#include "KorvEntryText.h"

#include "KorvObject.h"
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

TEST(EntryText, NamesThatAreNoPlainStringKeysAreMarkedAndReadBack)
{
    const struct {
        EntryKey key;
        const char* name;
        NamePlace place;
        const char* written;
        // What the name reads back as, where it is not the name with its key.
        EntryKey readKey;
    } cases[] = {
        {EntryKey::string, "level", NamePlace::inContainer, "level", EntryKey::nameOrPosition},
        {EntryKey::string, "level", NamePlace::inArray, "korvkey:level", EntryKey::string},
        {EntryKey::string, "my key", NamePlace::inContainer, "korvkey:my_20key", EntryKey::string},
        {EntryKey::string, "", NamePlace::inContainer, "korvkey:", EntryKey::string},
        {EntryKey::string, "nil", NamePlace::inContainer, "korvkey:nil", EntryKey::string},
        {EntryKey::string, "1abc", NamePlace::inContainer, "korvkey:1abc", EntryKey::string},
        {EntryKey::string, "a:b_c", NamePlace::inContainer, "korvkey:a_3ab_5fc", EntryKey::string},
        {EntryKey::string, "korvstring:x", NamePlace::inContainer, "korvkey:korvstring_3ax", EntryKey::string},
        {EntryKey::string, "caf\xC3\xA9", NamePlace::inContainer, "korvkey:caf_c3_a9", EntryKey::string},
        {EntryKey::number, "42", NamePlace::inContainer, "korvnum:42", EntryKey::number},
        {EntryKey::number, "1e+300", NamePlace::inArray, "korvnum:1e_2b300", EntryKey::number},
        {EntryKey::number, "-0.5", NamePlace::inContainer, "korvnum:-0.5", EntryKey::number},
        {EntryKey::nameOrPosition, "", NamePlace::inArray, "nil", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "", NamePlace::alone, "nil", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "", NamePlace::inContainer, "korvkey:", EntryKey::string},
        {EntryKey::nameOrPosition, "item", NamePlace::inArray, "item", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "a b", NamePlace::inArray, "nil", EntryKey::nameOrPosition},
        {EntryKey::nameOrPosition, "a b", NamePlace::inContainer, "korvkey:a_20b", EntryKey::string},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const ObjectEntry entry = keyed(c.key, c.name);
        const std::string written = EntryText::typedName(entry, nullptr, c.place);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(EntryText::typedName(entry, "korvstring", c.place), std::string("korvstring:") + c.written);
        ObjectEntry read;
        EXPECT_EQ(EntryText::readTypedName(read, "korvstring:" + written), std::string("korvstring"));
        EXPECT_EQ(read.type, ENTRY_STRING);
        EXPECT_EQ(read.key, c.readKey);
        if (c.written != std::string("nil")) {
            EXPECT_EQ(read.name, c.name);
        }
    }
}

TEST(EntryText, ValuesGetTheTypeWordOrEscapeTheirPlainTextWouldLose)
{
    const struct {
        int32_t type;
        const char* text;
        double number;
        TextPlace place;
        const char* written;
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
        const char* typeWord = "unset";
        ASSERT_TRUE(EntryText::write(entry, c.place, text, typeWord));
        EXPECT_EQ(text, c.written);
        EXPECT_EQ(typeWord ? std::string(typeWord) : "none", c.typeWord ? c.typeWord : "none");
    }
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
    EXPECT_EQ(check.refusal(), XmlTextRefusal::none) << check.workCounted() << " of " << check.workAllowed();
    Tree tree;
    ASSERT_TRUE(tree.loadFromXMLString(printer.Str()));
    EXPECT_EQ(tree.root.children.size(), fields);
}

TEST(EntryText, TheXmlCheckPassesWhatTheWriterWritesOfManyOrLongNames)
{
    Tree sameLength;
    sameLength.root.type = ENTRY_CONTAINER;
    for (int i = 0; i < 100000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "k%06d", i);
        addEntry(sameLength.root, name, ENTRY_NUMBER)->NumberVal = i;
    }
    expectCheckedAndReadBack(sameLength, 100000);

    Tree longNames;
    longNames.root.type = ENTRY_CONTAINER;
    for (int i = 0; i < 300; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%04d", i);
        addEntry(longNames.root, (std::string(4000, 'n') + suffix).c_str(), ENTRY_STRING)->stringVal = "v";
    }
    expectCheckedAndReadBack(longNames, 300);
}

} // namespace
