// The real program, started as a player starts it, driven through its window.
#include "KorvImage.h"
#include "PixelCount.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

namespace {

using KorvTest::pixelsOfColour;
using KorvTest::TanselSession;

constexpr const char* kRoomLoaded = "Demo room loaded";
// Logged at the room's third update: frames are on the screen, so its entities have their
// places and a click finds them.
constexpr const char* kRoomRunning = "Demo room running";

// Presses Tab (which shows the console in debug mode), types the line and presses Return.
void submitLine(TanselSession& session, const std::string& line)
{
    session.pressKey(XK_Tab);
    session.type(line);
    session.pressKey(XK_Return);
}

TEST(EndToEnd, StartUpRunsTheFirstRoomsLoadScriptsAndF4QuitsWithStatusZero)
{
    TanselSession session({});
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    EXPECT_TRUE(session.waitForLog("Drawing loaded: 640 x 400")) << session.log();
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
}

// In the sanitizer build the leak checker runs as the program ends: what the program made is
// freed or still reachable then, and only the system libraries' own leaks are suppressed.
TEST(EndToEnd, ARunEndsWithStatusZeroAndNoLeakReport)
{
    TanselSession session(TanselSession::debugMode());
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    EXPECT_EQ(session.quitThroughConsole(), 0) << session.output();
    EXPECT_EQ(session.output().find("LeakSanitizer"), std::string::npos) << session.output();
}

TEST(EndToEnd, DebugConsoleRunsATypedLineAndLogsItWithItsOutput)
{
    TanselSession session(TanselSession::debugMode());
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    submitLine(session, "debugPrint(6 * 7 .. \" is the answer\")");
    ASSERT_TRUE(session.waitForLog("42 is the answer")) << session.log();
    EXPECT_NE(session.log().find("> debugPrint(6 * 7 .. \" is the answer\")\n42 is the answer\n"), std::string::npos)
        << session.log();
}

TEST(EndToEnd, ScriptObjectsReachTheEngineModuleThroughTheirClassesAndBases)
{
    TanselSession session(TanselSession::debugMode());
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    // dot is Vector3's own method and y its field; a Vertex has x through its base Vector3.
    submitLine(session, "v = Vector3(1, 2, 3) w = Vertex() w.x = 5 debugPrint(v:dot(Vector3(4, 5, 6)) + v.y + w.x)");
    EXPECT_TRUE(session.waitForLog("\n39\n")) << session.log();
}

TEST(EndToEnd, ALineThatDoesNotCompileIsLoggedAsALuaError)
{
    TanselSession session(TanselSession::debugMode());
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    submitLine(session, "x = = 1");
    ASSERT_TRUE(session.waitForLog("LUA ERROR: ")) << session.log();
    EXPECT_NE(session.log().find("> x = = 1\n"), std::string::npos) << session.log();
    EXPECT_NE(session.log().find("unexpected symbol"), std::string::npos) << session.log();
}

TEST(EndToEnd, TabDoesNothingOutsideDebugMode)
{
    TanselSession session({});
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    submitLine(session, "debugPrint(\"typed\")");
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_EQ(session.log().find("typed"), std::string::npos) << session.log();
}

TEST(EndToEnd, F8WritesTheShownFrameAsAWindowSizedPngInTheWorkingFolder)
{
    TanselSession session({});
    session.start();
    // The room runs frames before the key arrives.
    ASSERT_TRUE(session.waitForLog(kRoomRunning)) << session.output();
    const std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    ASSERT_NE(shot, nullptr) << session.output();
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0);

    ASSERT_EQ(shot->getType(), Korvid::Image::IMAGE_RGBA);
    EXPECT_EQ(shot->getWidth(), 640);
    EXPECT_EQ(shot->getHeight(), 400);
    // The room's page colour fills the window and its ground is always in view.
    EXPECT_GT(pixelsOfColour(*shot, 0x1d, 0x24, 0x33), shot->getWidth() * shot->getHeight() / 4);
    EXPECT_GT(pixelsOfColour(*shot, 0x4f, 0x6d, 0x3a), shot->getWidth());
}

// At 1280 x 800 the drawing shows at 4/3 of its size: the bell spans rows 267 to 333 and
// columns 942 to 1129, its label's baseline lies on row 315 (rows counted from the top),
// and the bell's reflection hangs below it.
TEST(EndToEnd, TheBellsLabelShowsWholeAboveTheBellsReflectionInALargeWindow)
{
    TanselSession::Setup large;
    large.width = 1280;
    large.height = 800;
    TanselSession session(large);
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomRunning)) << session.output();
    const std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    ASSERT_NE(shot, nullptr) << session.output();
    ASSERT_EQ(shot->getHeight(), 800);
    // The image holds its bottom row first.
    // Glyph pixels: white text, at least partly, over the bell's blue (red 0.23).
    const auto glyphPixelsInRows = [&](int top, int bottom) {
        int count = 0;
        for (int row = top; row <= bottom; ++row) {
            for (int x = 950; x < 1120; ++x)
                count += shot->getPixel(x, 799 - row).r > 0.6;
        }
        return count;
    };
    EXPECT_GT(glyphPixelsInRows(292, 303), 200) << "the glyphs' upper half";
    EXPECT_GT(glyphPixelsInRows(308, 315), 30) << "the glyphs' lower part";
    const Korvid::Color reflection = shot->getPixel(1035, 799 - 390);
    EXPECT_NEAR(reflection.b, 0xb0 / 255.0, 0.02) << "the reflection hangs from the bell's lower edge";
}

// Ctrl-C in the terminal (SIGINT), or SIGTERM, quits as a close of the window does.
TEST(EndToEnd, CtrlCEndsARunningGameAsClosingItsWindowDoes)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TanselSession session({});
        session.start();
        ASSERT_TRUE(session.waitForLog(kRoomRunning)) << session.output();
        EXPECT_EQ(session.endBySignal(signal), 0) << session.output();
        EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
    }
}

TEST(EndToEnd, F4InDebugModeReloadsTheRoom)
{
    TanselSession session(TanselSession::debugMode());
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Demo room closed after")) << session.log();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded, 2)) << session.log();
    const std::string log = session.log();
    EXPECT_LT(log.find("Demo room closed after"), log.rfind(kRoomLoaded)) << log;
}

TEST(EndToEnd, TheDemoRoomReachesTheShellThroughTheProjectModule)
{
    TanselSession session({});
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    ASSERT_TRUE(session.waitForLog("The frame loop ticked the demo automaton 3 times")) << session.log();
    const std::string log = session.log();
    EXPECT_NE(log.find("The bridge finds "), std::string::npos) << log;
    EXPECT_EQ(log.find("The bridge finds 0 "), std::string::npos) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
}

TEST(EndToEnd, ClickingTheBellRunsItsClickScript)
{
    TanselSession session({});
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomRunning)) << session.output();
    // The bell's centre (670, 225) of the 800 x 600 drawing, centred in a 640 x 400 window.
    session.click(482, 150);
    EXPECT_TRUE(session.waitForLog("The bell rang 1 times")) << session.log();
}

TEST(EndToEnd, TheDemoRoomsWidgetPanelHearsItsButtonAndGoesWithTheRoom)
{
    constexpr const char* kPanelUp = "The widget panel shows a button, a check box and a slider";
    TanselSession session(TanselSession::debugMode());
    session.start();
    ASSERT_TRUE(session.waitForLog(kPanelUp)) << session.log();
    ASSERT_TRUE(session.waitForLog(kRoomRunning)) << session.log();
    // The panel's button: 80 x 23 at (52, 124) of the 640 x 400 window.
    session.click(92, 135);
    EXPECT_TRUE(session.waitForLog("The panel's button was clicked 1 times")) << session.log();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog(kPanelUp, 2)) << session.log();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
}

TEST(EndToEnd, AMissingClassLibraryEndsWithTheInterpretersMessage)
{
    TanselSession session({});
    std::filesystem::remove(session.folder().file("Internal/api.pak"));
    session.start();
    const int status = session.waitForExit();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "the program did not end";
    EXPECT_NE(session.output().find("module 'class' not found"), std::string::npos) << session.output();
}

// The fonts, pictures and materials all come from the default content.
TEST(EndToEnd, WithoutTheDefaultContentAndItsFontsTheGameStillRuns)
{
    TanselSession session(TanselSession::debugMode());
    std::filesystem::remove(session.folder().file("Internal/default.pak"));
    session.start();
    ASSERT_TRUE(session.waitForLog(kRoomLoaded)) << session.output();
    submitLine(session, "debugPrint(\"still here\")");
    EXPECT_TRUE(session.waitForLog("still here")) << session.log();
}

TEST(EndToEnd, WithoutInitTxtTheGameStillRunsAnEmptyRoom)
{
    TanselSession session({});
    std::filesystem::remove(session.folder().file("Internal/media.pak"));
    session.start();
    ASSERT_TRUE(session.waitForOutput("Loading custom class: project_util.lua")) << session.output();
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_EQ(session.log().find(kRoomLoaded), std::string::npos);
}

} // namespace
