/*
 * Exercises a store of settings addressed by namespace and key, where an entry holds a number and
 * a text side by side and a flag tells which was set last. The first tests work on entries in
 * memory; later ones pass a namespace through saveConfig into a temporary folder and compare the
 * bytes, or load them again through loadConfig. Reading a setting that does not exist creates it,
 * so checks on the number of entries depend on the reads before them.
 */
#include "KorvConfig.h"

#include "KorvStrictXml.h"
#include "KorvTestArchive.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace Korvid;

namespace {

TEST(Config, MissingSettingsAreCreatedEmpty)
{
    Config config;
    EXPECT_EQ(config.getNumericValue("game", "volume"), 0);
    EXPECT_EQ(config.getStringValue("game", "title"), "");
    // Each of the two reads above has left an entry behind, in the order of the reads; making
    // reads free of side effects would also change what saveConfig writes.
    ASSERT_EQ(config.entries.size(), 2u);
    EXPECT_EQ(config.getEntry("game", "volume"), config.entries[0]);
    EXPECT_FALSE(config.entries[0]->isString);
    EXPECT_EQ(config.getEntry("other", "volume"), config.getEntry("other", "volume"));
    EXPECT_EQ(config.entries.size(), 3u) << "namespaces keep keys apart";
}

TEST(Config, SettingOneFormLeavesTheOther)
{
    Config config;
    config.setNumericValue("n", "k", 3);
    config.setStringValue("n", "k", "5");
    EXPECT_EQ(config.getNumericValue("n", "k"), 3);
    // Checked after the number was read: reading a form does not switch the flag, which follows
    // the last setter.
    EXPECT_TRUE(config.getEntry("n", "k")->isString);
    config.setNumericValue("n", "k", 4);
    EXPECT_EQ(config.getStringValue("n", "k"), "5");
    EXPECT_FALSE(config.getEntry("n", "k")->isString);
    config.getStringValue("n", "k") = "by reference";
    EXPECT_EQ(config.getEntry("n", "k")->stringValue, "by reference");
}

TEST(Config, SavesOneNamespaceAsTextsOrTwoDecimalNumbers)
{
    KorvTest::TempDir native;
    Config config;
    config.setStringValue("game", "title", "Korv & co");
    config.setNumericValue("game", "volume", 0.5);
    config.setNumericValue("other", "volume", 9);
    // Reading is enough to create the entry, which then appears in the saved file as 0.00.
    config.getNumericValue("game", "unset");
    config.setNumericValue("n", "k", 3);
    config.setStringValue("n", "k", "5");
    ASSERT_TRUE(config.saveConfig("game", native.file("game.xml")));
    EXPECT_EQ(KorvTest::readFile(native.file("game.xml")),
        "<?xml version=\"1.0\" ?>\n"
        "<KorvConfig>\n"
        "    <title>Korv &amp; co</title>\n"
        "    <volume>0.50</volume>\n"
        "    <unset>0.00</unset>\n"
        "</KorvConfig>\n");
    // The entry holds 3 and "5"; the text was set last, so it is saved as 5 and not as 3.00.
    ASSERT_TRUE(config.saveConfig("n", native.file("n.xml")));
    EXPECT_NE(KorvTest::readFile(native.file("n.xml")).find("<k>5</k>"), std::string::npos);
}

// Keys and texts of any bytes a script can give, in namespaces of any name.
const struct {
    const char* what;
    // A std::string and not a char pointer, so that a key can carry a zero byte: the row that has
    // one gives an explicit length of 3.
    std::string key;
    std::string text;
} kAnyBytes[] = {
    {"a name", "volume", "0.5"},
    {"a space in the key", "high score", "10"},
    {"markup in the key", "<a b=\"c\">&amp;", "x"},
    {"a colon in the key", "a:b", "1"},
    {"a key of digits", "1st", "first"},
    {"the empty key", "", "no name"},
    {"control bytes", "tab\there\001", "bell\007 and escape\033[0m"},
    {"zero bytes", std::string("a\0b", 3), std::string("c\0d", 3)},
    {"bytes that are no UTF-8", "\xFF\xFE", "caf\xE9"},
    {"UTF-8", "caf\xC3\xA9", "\xE2\x82\xAC 5"},
    {"markup in the text", "markup", "<tag attr=\"v\"> & ]]>"},
    {"spaces the parser folds", "padded", "  two  spaces  "},
    {"the empty text", "empty", ""},
    {"white space alone", "blank", " \t\n"},
    {"a character reference", "reference", "&#x41;"},
    {"line ends", "lines", "a\r\nb\rc"},
    {"the escaped entry's name", "korventry", "plain"},
};

TEST(Config, AnyKeysAndTextsSaveAsOneXmlDocumentThatLoadsBackEqual)
{
    KorvTest::TempDir native;
    for (const std::string nameSpace : {"game", "odd <&> \001 \xFF namespace"}) {
        SCOPED_TRACE(nameSpace);
        Config config;
        for (const auto& c : kAnyBytes)
            config.setStringValue(nameSpace, c.key, c.text);
        // Saved with two decimals as 12.50 and loaded as text, whose leading number gives 12.5
        // again; a value with more decimals would not come back equal.
        config.setNumericValue(nameSpace, "best time", 12.5);
        config.setStringValue("other", "not saved", "x");
        ASSERT_TRUE(config.saveConfig(nameSpace, native.file("any.xml")));
        const std::string saved = KorvTest::readFile(native.file("any.xml"));
        EXPECT_TRUE(KorvTest::isOneXmlDocument(saved)) << saved;
        EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(saved)) << saved;

        Config loaded;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(loaded.loadConfig(nameSpace, native.file("any.xml")));
        testing::internal::GetCapturedStderr();
        for (const auto& c : kAnyBytes)
            EXPECT_EQ(loaded.getStringValue(nameSpace, c.key), c.text) << c.what;
        EXPECT_EQ(loaded.getNumericValue(nameSpace, "best time"), 12.5);
        // The rows plus "best time". A key that came back altered would show here as well, since
        // the lookup above would have created another entry for it.
        EXPECT_EQ(loaded.entries.size(), std::size(kAnyBytes) + 1);
    }
}

// Keys that are XML names are written as they always were, and the names of files written before
// escaped entries existed load as they did, ':' and all.
TEST(Config, NamesAreWrittenAsBeforeAndOlderFilesLoadAsTheyDid)
{
    KorvTest::TempDir native;
    Config config;
    config.setStringValue("n", "_level-2.b", "3");
    config.setStringValue("n", "nil", "x");
    ASSERT_TRUE(config.saveConfig("n", native.file("names.xml")));
    EXPECT_EQ(KorvTest::readFile(native.file("names.xml")),
        "<?xml version=\"1.0\" ?>\n"
        "<KorvConfig>\n"
        "    <_level-2.b>3</_level-2.b>\n"
        "    <nil>x</nil>\n"
        "</KorvConfig>\n");

    native.write("older.xml",
        "<?xml version=\"1.0\" ?>\n<KorvConfig><a:b>1</a:b><korventry>x</korventry>"
        "<caf\xC3\xA9>y</caf\xC3\xA9><korventry.key>z</korventry.key></KorvConfig>\n");
    Config older;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(older.loadConfig("n", native.file("older.xml")));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(older.getStringValue("n", "a:b"), "1");
    // An element of this name that holds plain text is an ordinary setting, although escaped
    // entries use the name too.
    EXPECT_EQ(older.getStringValue("n", "korventry"), "x");
    EXPECT_EQ(older.getStringValue("n", "caf\xC3\xA9"), "y");
    EXPECT_EQ(older.getStringValue("n", "korventry.key"), "z");
    EXPECT_EQ(older.entries.size(), 4u);
}

TEST(Config, LoadsIntoANamespaceAsTextsWithTheirLeadingNumbers)
{
    KorvTest::TempDir native;
    native.write("theme.xml",
        "<?xml version=\"1.0\" ?>\r\n<AnyRoot ignored=\"1\">\r\n"
        "  <font>sans</font><size>12px</size><empty/><size2>2.5</size2>\r\n"
        "  <deep><inner>x</inner></deep><font>serif</font>\r\n</AnyRoot>\r\n");
    Config config;
    // Set before the load to show that loading merges into the namespace and keeps settings the
    // file does not name.
    config.setNumericValue("ui", "kept", 7);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(config.loadConfig("ui", native.file("theme.xml")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loading config: " + native.file("theme.xml") + "\n");

    EXPECT_EQ(config.getStringValue("ui", "font"), "serif") << "a later element overwrites";
    EXPECT_EQ(config.getStringValue("ui", "size"), "12px");
    // Loading fills both forms: the text stays 12px and the number is taken from its beginning.
    EXPECT_EQ(config.getNumericValue("ui", "size"), 12);
    EXPECT_EQ(config.getNumericValue("ui", "size2"), 2.5);
    EXPECT_EQ(config.getStringValue("ui", "deep"), "");
    // An entry created by this very lookup would not be a string, so the flag proves that the
    // empty element was loaded.
    EXPECT_TRUE(config.getEntry("ui", "empty")->isString);
    EXPECT_EQ(config.getNumericValue("ui", "kept"), 7);
    EXPECT_EQ(config.getStringValue("other", "font"), "");

    // Loaded entries count as texts, so the unit survives; saved as a number this one would read
    // 12.00.
    ASSERT_TRUE(config.saveConfig("ui", native.file("again.xml")));
    EXPECT_NE(KorvTest::readFile(native.file("again.xml")).find("<size>12px</size>"), std::string::npos);
}

TEST(Config, LoadsFromAnArchiveAndAcceptsADeclarationOnly)
{
    KorvTest::TempDir native;
    KorvTest::writeStoredZip(native.file("x.zip"),
        {
            {"UIThemes/default/theme.xml", "<KorvConfig><skin>a.png</skin></KorvConfig>"},
            {"bare.xml", "<?xml version=\"1.0\" ?>"},
        });
    KorvTest::ArchiveSearchPath searchPath;
    ASSERT_TRUE(searchPath.mount(native.file("x.zip")));
    Config config;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(config.loadConfig("Korvid", "UIThemes/default/theme.xml"));
    // A document without a root element is accepted and adds nothing, hence the count of 1 below.
    EXPECT_TRUE(config.loadConfig("Korvid", "bare.xml"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(config.getStringValue("Korvid", "skin"), "a.png");
    EXPECT_EQ(config.entries.size(), 1u);
}

TEST(Config, FailuresAreLoggedAndChangeNothing)
{
    KorvTest::TempDir native;
    // The element a is never closed, so parsing fails after a value has been seen; the check for
    // no entries at the end shows that none of it was taken over.
    native.write("broken.xml", "<KorvConfig><a>1</KorvConfig>");
    Config config;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(config.loadConfig("n", native.file("missing.xml")));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
        "Loading config: " + native.file("missing.xml")
            + "\nError loading config file...\nError: Failed to open file\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(config.loadConfig("n", native.file("broken.xml")));
    EXPECT_FALSE(config.saveConfig("n", native.path()));
    log = testing::internal::GetCapturedStderr();
    // Searched for in parts, because the log may also hold the parser's own message about
    // broken.xml, which is not pinned down here.
    EXPECT_NE(log.find("Error loading config file...\n"), std::string::npos);
    EXPECT_NE(log.find("Error saving config file: " + native.path() + ": Is a directory\n"), std::string::npos);
    EXPECT_TRUE(config.entries.empty());
}

} // namespace
