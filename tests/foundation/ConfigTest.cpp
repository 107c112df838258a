#include "KorvConfig.h"

#include "KorvTestArchive.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvid;

namespace {

TEST(Config, MissingSettingsAreCreatedEmpty)
{
    Config config;
    EXPECT_EQ(config.getNumericValue("game", "volume"), 0);
    EXPECT_EQ(config.getStringValue("game", "title"), "");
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
    ASSERT_TRUE(config.saveConfig("n", native.file("n.xml")));
    EXPECT_NE(KorvTest::readFile(native.file("n.xml")).find("<k>5</k>"), std::string::npos);
}

TEST(Config, LoadsIntoANamespaceAsTextsWithTheirLeadingNumbers)
{
    KorvTest::TempDir native;
    native.write("theme.xml",
        "<?xml version=\"1.0\" ?>\r\n<AnyRoot ignored=\"1\">\r\n"
        "  <font>sans</font><size>12px</size><empty/><size2>2.5</size2>\r\n"
        "  <deep><inner>x</inner></deep><font>serif</font>\r\n</AnyRoot>\r\n");
    Config config;
    config.setNumericValue("ui", "kept", 7);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(config.loadConfig("ui", native.file("theme.xml")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loading config: " + native.file("theme.xml") + "\n");

    EXPECT_EQ(config.getStringValue("ui", "font"), "serif") << "a later element overwrites";
    EXPECT_EQ(config.getStringValue("ui", "size"), "12px");
    EXPECT_EQ(config.getNumericValue("ui", "size"), 12);
    EXPECT_EQ(config.getNumericValue("ui", "size2"), 2.5);
    EXPECT_EQ(config.getStringValue("ui", "deep"), "");
    EXPECT_TRUE(config.getEntry("ui", "empty")->isString);
    EXPECT_EQ(config.getNumericValue("ui", "kept"), 7);
    EXPECT_EQ(config.getStringValue("other", "font"), "");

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
    EXPECT_TRUE(config.loadConfig("Korvid", "bare.xml"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(config.getStringValue("Korvid", "skin"), "a.png");
    EXPECT_EQ(config.entries.size(), 1u);
}

TEST(Config, FailuresAreLoggedAndChangeNothing)
{
    KorvTest::TempDir native;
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
    EXPECT_NE(log.find("Error loading config file...\n"), std::string::npos);
    EXPECT_NE(log.find("Error saving config file: " + native.path() + ": Is a directory\n"), std::string::npos);
    EXPECT_TRUE(config.entries.empty());
}

} // namespace
