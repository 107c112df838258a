// The Lua examples of README.md, read from it and run in the real program as a game maker runs
// them: each in a room of its own, with what the test adds to watch it, and what the README
// says of each checked.
#include "KorvImage.h"
#include "PixelCount.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using KorvTest::PixelBox;
using KorvTest::pixelsOfColour;
using KorvTest::TanselSession;

// Each Lua block of the README is found by a text that only it holds.
const char* const kLogExample = "print(\"";
const char* const kRoomsExample = "load_room(";
const char* const kSavingExample = "saveTableIntoFile(";
const char* const kEventsExample = "TREE_SELECTED";
const char* const kScreensExample = "removeScreen(";
const char* const kShapesExample = "setPositionMode(0)";
const char* const kTextInputExample = "UITextInput(true";
const char* const kComboBoxExample = "UIComboBox(";
const char* const kExamples[] = {kLogExample, kRoomsExample, kSavingExample, kEventsExample, kScreensExample,
    kShapesExample, kTextInputExample, kComboBoxExample};

// The fenced Lua blocks of the README, in order.
std::vector<std::string> readmeLuaBlocks()
{
    std::ifstream file(KORV_TEST_SOURCE_DIR "/../../README.md");
    std::vector<std::string> blocks;
    std::string line;
    bool inBlock = false;
    while (std::getline(file, line)) {
        if (!inBlock && line == "```lua") {
            inBlock = true;
            blocks.emplace_back();
        } else if (inBlock && line == "```") {
            inBlock = false;
        } else if (inBlock) {
            blocks.back() += line + "\n";
        }
    }
    EXPECT_FALSE(inBlock) << "a Lua block of the README is not closed";
    return blocks;
}

// The one Lua block of the README that holds the text.
std::string readmeExample(const std::string& marker)
{
    std::string found;
    int matches = 0;
    for (const std::string& block : readmeLuaBlocks()) {
        if (block.find(marker) != std::string::npos) {
            found = block;
            ++matches;
        }
    }
    EXPECT_EQ(matches, 1) << "Lua blocks of the README that hold \"" << marker << "\"";
    return found;
}

// The text without its lines that hold the marker.
std::string withoutLines(const std::string& text, const std::string& marker)
{
    std::istringstream lines(text);
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(marker) == std::string::npos)
            kept += line + "\n";
    }
    return kept;
}

TanselSession::Setup debugSetup()
{
    TanselSession::Setup setup;
    setup.debug = true;
    return setup;
}

// Logs "running <n>" at the room's third frame, n counting the room's loads: its entities have
// been drawn by then.
const char* const kRunningLoad = "loads = (loads or 0) + 1\n";
const char* const kRunningUpdate = "if ticks == 3 then debugPrint('running ' .. loads) end\n";

// Starts the session on a first room media/mygame/setup: a folder entry with a screen and the
// scripts given (an empty one is left out).
void startGame(TanselSession& session, const std::string& onLoad, const std::string& onUpdate = {},
    const std::string& onClose = {})
{
    const std::string room = "mod/media/mygame/setup/";
    session.folder().write("mod/media/init.txt", "media/mygame/setup\n");
    session.folder().write(room + "screen", "Screen");
    session.folder().write(room + "onLoad.lua", onLoad);
    if (!onUpdate.empty())
        session.folder().write(room + "onUpdate.lua", onUpdate);
    if (!onClose.empty())
        session.folder().write(room + "onClose.lua", onClose);
    session.start();
}

int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

std::unique_ptr<Korvid::Image> screenshotOnceRunning(TanselSession& session, int load)
{
    EXPECT_TRUE(session.waitForLog("running " + std::to_string(load))) << session.output() << session.log();
    std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    EXPECT_NE(shot, nullptr) << session.output();
    return shot;
}

TEST(ReadmeExamples, EveryLuaBlockIsOneThatATestRuns)
{
    const std::vector<std::string> blocks = readmeLuaBlocks();
    EXPECT_EQ(blocks.size(), std::size(kExamples));
    for (const std::string& block : blocks) {
        int markers = 0;
        for (const char* marker : kExamples)
            markers += block.find(marker) != std::string::npos ? 1 : 0;
        EXPECT_EQ(markers, 1) << block;
    }
}

TEST(ReadmeExamples, DebugPrintGoesToTheLogAndPrintToTheStandardOutputOnly)
{
    TanselSession session(debugSetup());
    startGame(session, readmeExample(kLogExample) + "debugPrint('example ran')\n");
    ASSERT_TRUE(session.waitForLog("example ran")) << session.output() << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(count(session.log(), "The level begins"), 1) << session.log();
    EXPECT_EQ(count(session.output(), "The level begins"), 1) << session.output();
}

TEST(ReadmeExamples, ReturnLoadsTheNextRoomAndSpaceTheSameAgainEachAfterOnClose)
{
    TanselSession session(debugSetup());
    session.folder().write("mod/media/mygame/level2/screen", "Screen");
    session.folder().write("mod/media/mygame/level2/onLoad.lua", "debugPrint('level 2 loaded')\n");
    startGame(
        session, readmeExample(kRoomsExample) + "debugPrint('level 1 loaded')\n", "", "debugPrint('level 1 closed')\n");
    ASSERT_TRUE(session.waitForLog("level 1 loaded")) << session.output() << session.log();
    session.pressKey(XK_space);
    ASSERT_TRUE(session.waitForLog("level 1 loaded", 2)) << session.log();
    EXPECT_NE(session.log().find("level 1 closed\nlevel 1 loaded\n"), std::string::npos) << session.log();
    session.pressKey(XK_Return);
    ASSERT_TRUE(session.waitForLog("level 2 loaded")) << session.log();
    EXPECT_NE(session.log().find("level 1 closed\nlevel 2 loaded\n"), std::string::npos) << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(count(session.log(), "level 1 loaded"), 2) << session.log();
}

// A listener of every key, made after the example's: it logs which load of the room heard it.
const char* const kHeardLoad = "local heard = {}\n"
                               "function heard:handleEvent(event)\n"
                               "\tdebugPrint('load ' .. loads .. ' heard key ' .. event:keyCode())\n"
                               "end\n"
                               "heardKeys = EventHandler(heard)\n"
                               "project_bridge():coreServices():getCore():getInput():addEventListener(heardKeys, "
                               "EVENT.KEYDOWN)\n";

// The room that Space makes again listens from the next key on: one press, one new room, whose
// listeners do not hear that press.
TEST(ReadmeExamples, SpaceMakesTheRoomAgainOnceAndTheNewRoomHearsTheNextKey)
{
    TanselSession session(debugSetup());
    startGame(session, std::string(kRunningLoad) + readmeExample(kRoomsExample) + kHeardLoad, kRunningUpdate);
    ASSERT_TRUE(session.waitForLog("running 1")) << session.output() << session.log();
    session.pressKey(XK_space);
    ASSERT_TRUE(session.waitForLog("running 2")) << session.log();
    session.pressKey(XK_x);
    ASSERT_TRUE(session.waitForLog("heard key 120")) << session.log();
    const std::string log = session.log();
    EXPECT_EQ(count(log, "heard key"), 1) << log;
    EXPECT_EQ(count(log, "load 2 heard key 120"), 1) << "the room Space made once hears the next key\n" << log;
    session.expectCleanQuit();
}

TEST(ReadmeExamples, TheBestScoreIsSavedWhenItChangesAndOnCloseDoesNotRunAtTheQuit)
{
    TanselSession session(debugSetup());
    startGame(session,
        readmeExample(kSavingExample)
            + "debugPrint('best before ' .. best)\n"
              "scored(5)\n"
              "debugPrint('best now ' .. best)\n",
        "", "debugPrint('Room closed')\n");
    ASSERT_TRUE(session.waitForLog("best now 5")) << session.output() << session.log();
    EXPECT_NE(session.log().find("best before 0\n"), std::string::npos) << session.log();
    EXPECT_TRUE(std::filesystem::exists(session.folder().file("best.xml")));
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("best before 5")) << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(count(session.log(), "Room closed"), 1) << "the reload closed the room, the quit did not\n"
                                                      << session.log();
}

TEST(ReadmeExamples, TheTreesRootHearsASelectionOnPressAndReleaseAndTheTweenItsEnd)
{
    TanselSession session(debugSetup());
    startGame(session, std::string(kRunningLoad) + readmeExample(kEventsExample), kRunningUpdate);
    ASSERT_TRUE(session.waitForLog("The slide ended at 300")) << session.output() << session.log();
    ASSERT_TRUE(session.waitForLog("running 1")) << session.log();
    // The tree at (20, 20): the root's row, then the row of Level 1 from y 40 to 60.
    session.click(100, 50);
    ASSERT_TRUE(session.waitForLog("Chose Level 1", 2)) << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(count(session.log(), "Chose Level 1"), 2) << session.log();
}

// The room's screen shows a green square and the script's own screen `hud` a red one on it.
std::string squaresBeneathAndAbove(const std::string& example)
{
    return std::string(kRunningLoad)
        + "local square = ScreenShape(1, 60, 60)\n"
          "square:setColor(0, 1, 0, 1)\n"
          "square:setPosition(100, 100)\n"
          "project_bridge():room_screen():addChild(square)\n"
        + example
        + "if not hud.square then\n"
          "  hud.square = ScreenShape(1, 30, 30)\n"
          "  hud.square:setColor(1, 0, 0, 1)\n"
          "  hud.square:setPosition(100, 100)\n"
          "  hud:addChild(hud.square)\n"
          "end\n";
}

// The red pixels of the middle of the squares after a reload.
int redAfterAReload(const std::string& example)
{
    TanselSession session(debugSetup());
    startGame(session, squaresBeneathAndAbove(example), kRunningUpdate);
    EXPECT_TRUE(session.waitForLog("running 1")) << session.output() << session.log();
    session.pressKey(XK_F4);
    const std::unique_ptr<Korvid::Image> shot = screenshotOnceRunning(session, 2);
    session.expectCleanQuit();
    return shot ? pixelsOfColour(*shot, 255, 0, 0, PixelBox{95, 95, 10, 10}) : -1;
}

TEST(ReadmeExamples, AScreenOfTheScriptsOwnComesToTheFrontOfTheNextRoomsScreen)
{
    const std::string example = readmeExample(kScreensExample);
    EXPECT_EQ(redAfterAReload(example), 100) << "the script's screen in front";
    EXPECT_EQ(redAfterAReload(withoutLines(withoutLines(example, "removeScreen("), "addScreen(")), 0)
        << "without the two lines the new room's screen covers it";
}

TEST(ReadmeExamples, AShapeIsPlacedByItsCentreUntilItsPositionModeIsZero)
{
    TanselSession session(debugSetup());
    startGame(session, std::string(kRunningLoad) + readmeExample(kShapesExample), kRunningUpdate);
    const std::unique_ptr<Korvid::Image> shot = screenshotOnceRunning(session, 1);
    session.expectCleanQuit();
    ASSERT_NE(shot, nullptr);
    // Away from the edges, which may fall on either side of a half pixel.
    EXPECT_EQ(pixelsOfColour(*shot, 255, 255, 255, PixelBox{82, 82, 36, 36}), 36 * 36) << "centred on (100, 100)";
    EXPECT_EQ(pixelsOfColour(*shot, 255, 255, 255, PixelBox{202, 102, 36, 36}), 36 * 36) << "from (200, 100)";
    EXPECT_EQ(pixelsOfColour(*shot, 255, 255, 255, PixelBox{182, 82, 16, 16}), 0) << "not centred on it";
}

// The dark pixels of the second line of the text input that the example makes.
int secondLineInk(const std::string& example)
{
    TanselSession session(debugSetup());
    startGame(session, std::string(kRunningLoad) + example, kRunningUpdate);
    const std::unique_ptr<Korvid::Image> shot = screenshotOnceRunning(session, 1);
    session.expectCleanQuit();
    if (!shot)
        return -1;
    int ink = 0;
    for (int y = 44; y < 56; ++y) {
        for (int x = 24; x < 300; ++x)
            ink += shot->getPixel(x, shot->getHeight() - 1 - y).r < 0.4 ? 1 : 0;
    }
    return ink;
}

TEST(ReadmeExamples, AMultiLineTextInputShowsItsLinesOnceResized)
{
    const std::string example = readmeExample(kTextInputExample);
    EXPECT_GT(secondLineInk(example), 30) << "the second line shows";
    EXPECT_EQ(secondLineInk(withoutLines(example, ":Resize(")), 0) << "without the resize only the first does";
}

TEST(ReadmeExamples, AComboBoxChoiceIsTheItemTheButtonIsReleasedOn)
{
    TanselSession session(debugSetup());
    // Says when the list has been open for two frames, so that it takes the release.
    startGame(session, std::string(kRunningLoad) + readmeExample(kComboBoxExample),
        std::string(kRunningUpdate)
            + "if not listShown and paint.menus:getNumChildren() > 0 then\n"
              "  listFrames = (listFrames or 0) + 1\n"
              "  listShown = listFrames == 2\n"
              "  if listShown then debugPrint('The list is open') end\n"
              "end\n");
    // The box at (300, 200), 24 high; the list opens 24 above it, its first row from y 180 to 202.
    ASSERT_TRUE(session.waitForLog("running 1")) << session.output() << session.log();
    session.press(320, 212);
    ASSERT_TRUE(session.waitForLog("The list is open")) << session.log();
    session.release(360, 191);
    ASSERT_TRUE(session.waitForLog("Paint it Red")) << session.log();
    session.expectCleanQuit();
}

} // namespace
