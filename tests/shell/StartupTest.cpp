/*
 * Checks how start-up turns settings into a window and how it reads its two settings files. The
 * window tests parse short XML texts, pass the resulting root to choose_window with a desktop
 * size, and compare the choice and, for refused sides, the exact text on stderr. The file tests
 * work in a temporary folder and look at the shell's global settings pointers and debug flag after
 * read_settings_files. Those globals outlive a single test, so the fixture resets them before each
 * read and at its end.
 */
#include "startup.h"
#include "KorvObject.h"
#include "KorvTestSupport.h"
#include "dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The settings tree of an XML text, or null when it does not parse.
class Settings {
public:
    // The root stays null when the text does not parse. The empty text in the window cases relies
    // on this to stand for having no settings at all.
    explicit Settings(const std::string& xml)
    {
        if (tree.loadFromXMLString(xml))
            root = &tree.root;
    }
    ~Settings() { tree.root.Clear(); }

    Korvid::Object tree;
    // Points into tree, so it is valid only as long as this object lives and its tree is not
    // cleared.
    Korvid::ObjectEntry* root = nullptr;
};

struct WindowCase {
    const char* settings;
    int width;
    int height;
    bool fullScreen;
    bool vSync;
};

TEST(StartupWindow, SettingsChooseTheWindowOnA1920By1080Desktop)
{
    // Without a height, a full-screen window takes the desktop's 1080 and a windowed one takes
    // 1920 / 1.6 = 1200. A fractional flag is cut to its whole part, so "0.7" means off and "1.9"
    // means on. A word that is no boolean, such as "no" or "maybe", leaves the default, which is
    // on. The aa setting decides vSync.
    const WindowCase cases[] = {
        {"", 1920, 1080, true, true},
        {"<s fullscreen=\"0\"/>", 1920, 1200, false, true},
        {"<s fullscreen=\"0\" width=\"800\" height=\"600\"/>", 800, 600, false, true},
        {"<s><fullscreen>0</fullscreen><aa>0</aa></s>", 1920, 1200, false, false},
        {"<s fullscreen=\"0.7\"/>", 1920, 1200, false, true},
        {"<s fullscreen=\"1.9\"/>", 1920, 1080, true, true},
        {"<s fullscreen=\"no\" aa=\"maybe\"/>", 1920, 1080, true, true},
        {"<s fullscreen=\"true\" aa=\"false\"/>", 1920, 1080, true, false},
        {"<s width=\"640\"/>", 640, 1080, true, true},
        {"<s fullscreen=\"0\" height=\"0\"/>", 1920, 1200, false, true},
    };
    for (const WindowCase& expected : cases) {
        Settings settings(expected.settings);
        const WindowChoice choice = choose_window(settings.root, 1920, 1080);
        EXPECT_EQ(choice.width, expected.width) << expected.settings;
        EXPECT_EQ(choice.height, expected.height) << expected.settings;
        EXPECT_EQ(choice.fullScreen, expected.fullScreen) << expected.settings;
        EXPECT_EQ(choice.vSync, expected.vSync) << expected.settings;
    }
}

TEST(StartupWindow, WindowedHeightTruncatesTheWidthOverOnePointSix)
{
    Settings settings("<s fullscreen=\"0\"/>");
    // 1366 / 1.6 is 853.75, so rounding to the nearest would give 854.
    EXPECT_EQ(choose_window(settings.root, 1366, 768).height, 853);
}

// A side is a number of at least one pixel, of which the whole part is taken. Any other value
// given is refused: the default side holds, and one line names what was refused and says which
// size the window takes.
TEST(StartupWindow, ASideThatIsNoWholeNumberAboveZeroIsRefusedWithOneLine)
{
    struct Case {
        const char* settings;
        int width;
        int height;
        const char* line;
    };
    // The desktop is 1280 x 1024, so the default windowed height is 1280 / 1.6 = 800. The sides
    // are judged one by one: "-5" falls back to 1280 while the 300 beside it stays. "812.5" counts
    // as 812, but "0.5" has a whole part of 0 and is refused. In the last row the refused height
    // becomes 800, taken from the display's width and not from 5000 / 1.6 = 3125. The window is
    // then too wide and gets a second line of its own.
    const Case cases[] = {
        {"<s fullscreen=\"0\" width=\"800\" height=\"600\"/>", 800, 600, ""},
        {"<s fullscreen=\"0\"><width> 800 </width><height>600</height></s>", 800, 600, ""},
        {"<s fullscreen=\"0\" height=\"1e30\"/>", 1280, 800,
            "settings.xml: height \"1e30\" is no whole number of pixels above 0; the window takes 1280 x 800\n"},
        {"<s fullscreen=\"0\" width=\"abc\"/>", 1280, 800,
            "settings.xml: width \"abc\" is no whole number of pixels above 0; the window takes 1280 x 800\n"},
        {"<s fullscreen=\"0\" width=\"-5\" height=\"300\"/>", 1280, 300,
            "settings.xml: width \"-5\" is no whole number of pixels above 0; the window takes 1280 x 300\n"},
        {"<s fullscreen=\"0\" width=\"0\" height=\"0\"/>", 1280, 800,
            "settings.xml: width \"0\" and height \"0\" are no whole numbers of pixels above 0; the window takes "
            "1280 x 800\n"},
        {"<s fullscreen=\"0\" width=\"812.5\" height=\"600\"/>", 812, 600, ""},
        {"<s fullscreen=\"0\" width=\"0.5\" height=\"6.5.1\"/>", 1280, 800,
            "settings.xml: width \"0.5\" and height \"6.5.1\" are no whole numbers of pixels above 0; the window "
            "takes 1280 x 800\n"},
        {"<s fullscreen=\"0\" height=\"99999999999999999999\"/>", 1280, 800,
            "settings.xml: height \"99999999999999999999\" is no whole number of pixels above 0; the window takes "
            "1280 x 800\n"},
        {"<s fullscreen=\"0\" width=\"\" height=\"true\"/>", 1280, 800,
            "settings.xml: width \"\" and height \"true\" are no whole numbers of pixels above 0; the window takes "
            "1280 x 800\n"},
        {"<s fullscreen=\"0\" width=\"5000\" height=\"0x10\"/>", 1280, 800,
            "settings.xml: height \"0x10\" is no whole number of pixels above 0; the window takes 1280 x 800\n"
            "settings.xml asks for a window of 5000 x 800, larger than the display; it takes 1280 x 800\n"},
    };
    for (const Case& expected : cases) {
        Settings settings(expected.settings);
        // A row whose XML does not parse would quietly test the defaults, so it stops the test
        // here.
        ASSERT_NE(settings.root, nullptr) << expected.settings;
        // Capturing starts after the settings are parsed, so the expected line covers
        // choose_window alone. Each capture has to be collected before the next one begins.
        testing::internal::CaptureStderr();
        const WindowChoice choice = choose_window(settings.root, 1280, 1024);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected.line) << expected.settings;
        EXPECT_EQ(choice.width, expected.width) << expected.settings;
        EXPECT_EQ(choice.height, expected.height) << expected.settings;
    }
}

// Reads the settings files of a fresh working folder holding the given files.
class StartupSettingsFiles : public ::testing::Test {
protected:
    // The files are written to the temporary folder, and read_settings_files is given no path, so
    // the working folder has to be changed for it to find them.
    StartupSettingsFiles()
        : previousFolder(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder.path());
    }
    // Leaves the temporary folder before the TempDir member is destroyed, then drops the settings
    // so that no later test sees them.
    ~StartupSettingsFiles() override
    {
        std::filesystem::current_path(previousFolder);
        forget();
    }

    // A null text means the file does not exist, while an empty text makes an empty file; the two
    // differ for debug mode. Both old files are removed first, so a second call in one test starts
    // afresh.
    void readWith(const char* settingsText, const char* debugText)
    {
        forget();
        std::filesystem::remove(folder.file("settings.xml"));
        std::filesystem::remove(folder.file("debug.xml"));
        if (settingsText)
            folder.write("settings.xml", settingsText);
        if (debugText)
            folder.write("debug.xml", debugText);
        read_settings_files();
    }

    // Trees, pointers and flag are reset together. A pointer left set after its tree was cleared
    // would still seem to offer settings.
    static void forget()
    {
        userSettingsObject.root.Clear();
        debugSettingsObject.root.Clear();
        userSettings = nullptr;
        debugSettings = nullptr;
        debugMode = false;
    }

    KorvTest::TempDir folder;
    std::filesystem::path previousFolder;
};

TEST_F(StartupSettingsFiles, MissingFilesLeaveDefaultsAndDebugModeOff)
{
    readWith(nullptr, nullptr);
    EXPECT_EQ(userSettings, nullptr);
    EXPECT_EQ(debugSettings, nullptr);
    EXPECT_FALSE(debugMode);
}

TEST_F(StartupSettingsFiles, ParsedFilesAreOfferedAndAnyDebugFileTurnsDebugModeOn)
{
    readWith("<settings fullscreen=\"0\" name=\"player\"/>", "<debug level=\"2\"/>");
    ASSERT_NE(userSettings, nullptr);
    EXPECT_EQ(intCheck(userSettings, "fullscreen", -1), 0);
    EXPECT_EQ(strCheck(userSettings, "name"), "player");
    ASSERT_NE(debugSettings, nullptr);
    EXPECT_EQ(intCheck(debugSettings, "level", 0), 2);
    EXPECT_TRUE(debugMode);

    // Neither file gives usable settings here, so both pointers go back to null. Debug mode still
    // turns on, since it depends on debug.xml being there and not on what it holds.
    readWith("<settings", "");
    EXPECT_EQ(userSettings, nullptr);
    EXPECT_EQ(debugSettings, nullptr);
    EXPECT_TRUE(debugMode);
}

// An empty debug file says nothing; a settings or debug file that is no XML says what is wrong,
// in one line.
TEST_F(StartupSettingsFiles, FilesThatAreNoXmlSayWhatIsWrongInOneLineAndAnEmptyOneNothing)
{
    testing::internal::CaptureStderr();
    readWith("fullscreen 0", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "settings.xml is not usable XML (no XML element); the default settings hold\n");
    EXPECT_EQ(userSettings, nullptr);
    EXPECT_TRUE(debugMode);

    testing::internal::CaptureStderr();
    // For a broken debug file the message carries the parser's line number and error text, and
    // debug mode stays on.
    readWith(nullptr, "<debug");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "debug.xml is not usable XML (line 1: Failed to read Element name); debug mode is on without them\n");
    EXPECT_TRUE(debugMode);
}

} // namespace
