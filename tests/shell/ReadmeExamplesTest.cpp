// The Lua examples of README.md, read from it and run in the real program as a game maker runs
// them: each in a room of its own, with what the test adds to watch it, and what the README
// says of each checked.
#include "KorvImage.h"
#include "KorvTestSound.h"
#include "PixelCount.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using KorvTest::occurrences;
using KorvTest::PixelBox;
using KorvTest::pixelsOfColour;
using KorvTest::TanselSession;

// Each Lua block of the README is found by a text that only it holds.
const char* const kLogExample = "print(\"";
const char* const kRoomsExample = "load_room(";
const char* const kSavingExample = "saveTableIntoFile(";
const char* const kConsoleExample = "term_busy(";
const char* const kEventsExample = "TREE_SELECTED";
const char* const kDragExample = "startDrag(";
const char* const kScreensExample = "removeScreen(";
const char* const kShapesExample = "setPositionMode(0)";
const char* const kDropExample = "position.y =";
const char* const kSoundExample = "Sound(\"";
const char* const kTextInputExample = "local notes = UITextInput(";
const char* const kLineNumbersExample = "setLineNumberColor(";
const char* const kComboBoxExample = "UIComboBox(";
const char* const kWindowExample = "hideWindow(";
const char* const kExamples[] = {kLogExample, kRoomsExample, kSavingExample, kConsoleExample, kEventsExample,
    kDragExample, kScreensExample, kShapesExample, kDropExample, kSoundExample, kTextInputExample, kLineNumbersExample,
    kComboBoxExample, kWindowExample};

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

// The lines of the text before the first line that holds the marker, or from the line after it.
std::string linesBefore(const std::string& text, const std::string& marker)
{
    return text.substr(0, text.rfind('\n', text.find(marker)) + 1);
}

std::string linesAfter(const std::string& text, const std::string& marker)
{
    return text.substr(text.find('\n', text.find(marker)) + 1);
}

// The text with its first `part` taken out.
std::string without(std::string text, const std::string& part)
{
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return at == std::string::npos ? text : text.erase(at, part.size());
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
    TanselSession::Files files = {{"screen", "Screen"}, {"onLoad.lua", onLoad}};
    if (!onUpdate.empty())
        files.push_back({"onUpdate.lua", onUpdate});
    if (!onClose.empty())
        files.push_back({"onClose.lua", onClose});
    session.writeRoom("mygame/setup", files);
    session.start();
}

std::unique_ptr<Korvid::Image> screenshotOnceLogged(TanselSession& session, const std::string& text, int times = 1)
{
    EXPECT_TRUE(session.waitForLog(text, times)) << session.output() << session.log();
    std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    EXPECT_NE(shot, nullptr) << session.output();
    return shot;
}

std::unique_ptr<Korvid::Image> screenshotOnceRunning(TanselSession& session, int load)
{
    return screenshotOnceLogged(session, "running " + std::to_string(load));
}

// The white pixels of the 20 x 20 box around the point.
int whiteAround(const Korvid::Image* shot, int x, int y)
{
    return shot ? pixelsOfColour(*shot, 255, 255, 255, PixelBox{x - 10, y - 10, 20, 20}) : -1;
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
    TanselSession session(TanselSession::debugMode());
    startGame(session, readmeExample(kLogExample) + "debugPrint('example ran')\n");
    ASSERT_TRUE(session.waitForLog("example ran")) << session.output() << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(occurrences(session.log(), "The level begins"), 1) << session.log();
    EXPECT_EQ(occurrences(session.output(), "The level begins"), 1) << session.output();
}

TEST(ReadmeExamples, ReturnLoadsTheNextRoomAndSpaceTheSameAgainEachAfterOnClose)
{
    TanselSession session(TanselSession::debugMode());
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
    EXPECT_EQ(occurrences(session.log(), "level 1 loaded"), 2) << session.log();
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
    TanselSession session(TanselSession::debugMode());
    startGame(session, std::string(kRunningLoad) + readmeExample(kRoomsExample) + kHeardLoad, kRunningUpdate);
    ASSERT_TRUE(session.waitForLog("running 1")) << session.output() << session.log();
    session.pressKey(XK_space);
    ASSERT_TRUE(session.waitForLog("running 2")) << session.log();
    session.pressKey(XK_x);
    ASSERT_TRUE(session.waitForLog("heard key 120")) << session.log();
    const std::string log = session.log();
    EXPECT_EQ(occurrences(log, "heard key"), 1) << log;
    EXPECT_EQ(occurrences(log, "load 2 heard key 120"), 1) << "the room Space made once hears the next key\n" << log;
    session.expectCleanQuit();
}

TEST(ReadmeExamples, TheBestScoreIsSavedWhenItChangesAndOnCloseDoesNotRunAtTheQuit)
{
    TanselSession session(TanselSession::debugMode());
    startGame(session,
        readmeExample(kSavingExample)
            + "debugPrint('best before ' .. best)\n"
              "scored(5)\n"
              "debugPrint('best now ' .. best)\n",
        "", "debugPrint('Room closed')\n");
    ASSERT_TRUE(session.waitForLog("best now 5")) << session.output() << session.log();
    EXPECT_NE(session.log().find("best before 0\n"), std::string::npos) << session.log();
    EXPECT_TRUE(session.waitUntil([&] { return std::filesystem::exists(session.folder().file("best.xml")); }));
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("best before 5")) << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(occurrences(session.log(), "Room closed"), 1) << "the reload closed the room, the quit did not\n"
                                                            << session.log();
}

// The best score the example reads at its start, with the files given (paths in the run folder).
std::string bestReadAtTheStart(const std::string& example, const TanselSession::Files& files)
{
    TanselSession session(TanselSession::debugMode());
    for (const auto& [path, text] : files)
        session.folder().write(path, text);
    startGame(session, example + "debugPrint('best read ' .. best)\n");
    EXPECT_TRUE(session.waitForLog("best read ")) << session.output() << session.log();
    session.expectCleanQuit();
    const std::string log = session.log();
    const std::size_t at = log.find("best read ");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

TEST(ReadmeExamples, TheSavedScoreIsReadFromTheRunFolderAndWithoutTrueFromTheSearchPathFirst)
{
    const std::string example = readmeExample(kSavingExample);
    const std::string fromSearchPath = without(example, ", true");
    const TanselSession::Files both = {{"best.xml", "<best score=\"3\"/>"}, {"mod/best.xml", "<best score=\"50\"/>"}};
    EXPECT_EQ(bestReadAtTheStart(example, both), "best read 3");
    EXPECT_EQ(bestReadAtTheStart(fromSearchPath, both), "best read 50");
    EXPECT_EQ(bestReadAtTheStart(fromSearchPath, {{"best.xml", "<best score=\"3\"/>"}}), "best read 3");
    EXPECT_EQ(bestReadAtTheStart(example, {}), "best read 0") << "missing";
    EXPECT_EQ(bestReadAtTheStart(fromSearchPath, {{"best.xml", "no table"}}), "best read 0") << "no table";
}

// The jumps logged for Space pressed, then typed into the opened console, then pressed again.
int jumpsAroundTheConsole(const std::string& example)
{
    TanselSession session(TanselSession::debugMode());
    startGame(session, example + "debugPrint('listening')\n");
    EXPECT_TRUE(session.waitForLog("listening")) << session.output() << session.log();
    session.pressKey(XK_space);
    EXPECT_TRUE(session.waitForLog("Jump")) << session.log();
    session.pressKey(XK_Tab);
    session.type(" ");
    session.pressKey(XK_Tab);
    session.pressKey(XK_space);
    EXPECT_TRUE(session.waitForLog("Jump", 2)) << session.log();
    session.expectCleanQuit();
    return occurrences(session.log(), "Jump\n");
}

TEST(ReadmeExamples, AKeyListenerLeavesAloneWhatIsTypedIntoTheOpenConsole)
{
    const std::string example = readmeExample(kConsoleExample);
    EXPECT_EQ(jumpsAroundTheConsole(example), 2);
    EXPECT_EQ(jumpsAroundTheConsole(without(example, " and not bridge:term_busy()")), 3)
        << "without asking, the space typed into the console jumps too";
}

TEST(ReadmeExamples, TheTreesRootHearsASelectionOnPressAndReleaseAndTheTweenItsEnd)
{
    TanselSession session(TanselSession::debugMode());
    startGame(session, std::string(kRunningLoad) + readmeExample(kEventsExample), kRunningUpdate);
    ASSERT_TRUE(session.waitForLog("The slide ended at 300")) << session.output() << session.log();
    ASSERT_TRUE(session.waitForLog("running 1")) << session.log();
    // The tree at (20, 20): the root's row, then the row of Level 1 from y 40 to 60.
    session.click(100, 50);
    ASSERT_TRUE(session.waitForLog("Chose Level 1", 2)) << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(occurrences(session.log(), "Chose Level 1"), 2) << session.log();
}

TEST(ReadmeExamples, ASquareFollowsTheMouseFromItsPressToItsRelease)
{
    TanselSession session(TanselSession::debugMode());
    startGame(session,
        std::string(kRunningLoad) + readmeExample(kDragExample)
            + "released = {}\n"
              "function released:handleEvent(event)\n"
              "  local at = drag.square:getPosition()\n"
              "  debugPrint('Released ' .. event:getEventCode() .. ' with the square at ' .. at.x .. ', ' .. at.y)\n"
              "end\n"
              "released.handler = EventHandler(released)\n"
              "drag.square:addEventListener(released.handler, EVENT.MOUSEUP)\n"
              "drag.square:addEventListener(released.handler, 1030)\n",
        kRunningUpdate);
    ASSERT_TRUE(session.waitForLog("running 1")) << session.output() << session.log();
    // The square is centred on (100, 100): pressed 10 right of and 5 below its centre.
    session.press(110, 105);
    ASSERT_TRUE(session.waitForLog("Grabbed at 10.5, 5.5")) << session.log();
    session.release(300, 200);
    const std::unique_ptr<Korvid::Image> shot = screenshotOnceLogged(session, "Released 1025");
    session.click(500, 300);
    EXPECT_TRUE(session.waitForLog("Released 1030")) << session.log();
    session.expectCleanQuit();
    EXPECT_EQ(whiteAround(shot.get(), 290, 195), 400) << "held where it was pressed";
    EXPECT_EQ(whiteAround(shot.get(), 100, 100), 0) << "not left behind";
    EXPECT_EQ(occurrences(session.log(), "with the square at 290, 195\n"), 2)
        << "it stays when the mouse moves on after the release\n"
        << session.log();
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
    TanselSession session(TanselSession::debugMode());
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
    TanselSession session(TanselSession::debugMode());
    startGame(session, std::string(kRunningLoad) + readmeExample(kShapesExample), kRunningUpdate);
    const std::unique_ptr<Korvid::Image> shot = screenshotOnceRunning(session, 1);
    session.expectCleanQuit();
    ASSERT_NE(shot, nullptr);
    // Away from the edges, which may fall on either side of a half pixel.
    EXPECT_EQ(pixelsOfColour(*shot, 255, 255, 255, PixelBox{82, 82, 36, 36}), 36 * 36) << "centred on (100, 100)";
    EXPECT_EQ(pixelsOfColour(*shot, 255, 255, 255, PixelBox{202, 102, 36, 36}), 36 * 36) << "from (200, 100)";
    EXPECT_EQ(pixelsOfColour(*shot, 255, 255, 255, PixelBox{182, 82, 16, 16}), 0) << "not centred on it";
}

// A screenshot three frames after the drop's tween has ended, of the example's room with its
// update script given.
std::unique_ptr<Korvid::Image> afterTheDrop(const std::string& onLoad, const std::string& onUpdate)
{
    TanselSession session(TanselSession::debugMode());
    startGame(session, onLoad,
        onUpdate
            + "if drop.tween:isComplete() then\n"
              "  framesSince = (framesSince or 0) + 1\n"
              "  if framesSince == 3 then debugPrint('dropped') end\n"
              "end\n");
    std::unique_ptr<Korvid::Image> shot = screenshotOnceLogged(session, "dropped");
    session.expectCleanQuit();
    return shot;
}

TEST(ReadmeExamples, ATweenedNumberCopiedIntoPositionYDropsTheBlock)
{
    const std::string example = readmeExample(kDropExample);
    const std::string onLoad = linesBefore(example, "onUpdate.lua");
    const std::unique_ptr<Korvid::Image> dropped = afterTheDrop(onLoad, linesAfter(example, "onUpdate.lua"));
    EXPECT_EQ(whiteAround(dropped.get(), 100, 300), 400) << "at the end of the drop";
    EXPECT_EQ(whiteAround(dropped.get(), 100, 50), 0) << "not where it began";
    EXPECT_EQ(whiteAround(afterTheDrop(onLoad, "").get(), 100, 50), 400) << "without the copy it stays";
}

// What the example's bell plays, and whether it plays, with the file given or none.
std::string bellPlayed(const std::string& example, const std::string& file)
{
    TanselSession session(TanselSession::debugMode());
    if (!file.empty())
        session.folder().write("mod/media/mygame/bell.wav", file);
    startGame(session, example + "debugPrint('Plays ' .. bell:getFileName() .. ' ' .. tostring(bell:isPlaying()))\n");
    EXPECT_TRUE(session.waitForLog("Plays ")) << session.output() << session.log();
    session.expectCleanQuit();
    const std::string log = session.log();
    const std::size_t at = log.find("Plays ");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

TEST(ReadmeExamples, TheBellPlaysItsFileOrWithoutOneTheDefaultSound)
{
    const std::string example = readmeExample(kSoundExample);
    const std::string bell = KorvTest::waveFile(KorvTest::squareWave(22050, 1, 50), 1, 22050, 16);
    EXPECT_EQ(bellPlayed(example, bell), "Plays media/mygame/bell.wav true");
    EXPECT_EQ(bellPlayed(example, ""), "Plays default/default.wav true");
}

// The dark pixels of the second line of the text input that the example makes.
int secondLineInk(const std::string& example)
{
    TanselSession session(TanselSession::debugMode());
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

// The pixels of the line-number column of the input that the example makes at (20, 20), grey
// where no number is: darker than it, and lighter.
struct ColumnInk {
    int dark = -1;
    int light = -1;
};

ColumnInk lineNumberInk(const std::string& example)
{
    TanselSession session(TanselSession::debugMode());
    startGame(session, std::string(kRunningLoad) + example, kRunningUpdate);
    const std::unique_ptr<Korvid::Image> shot = screenshotOnceRunning(session, 1);
    session.expectCleanQuit();
    if (!shot)
        return ColumnInk{};
    ColumnInk ink{0, 0};
    for (int y = 24; y < 134; ++y) {
        for (int x = 21; x < 34; ++x) {
            const double red = shot->getPixel(x, shot->getHeight() - 1 - y).r;
            ink.dark += red < 0.6 ? 1 : 0;
            ink.light += red > 0.8 ? 1 : 0;
        }
    }
    return ink;
}

TEST(ReadmeExamples, LineNumbersShowInTheColourGivenAndOnlyFaintlyInTheirWhite)
{
    const std::string example = readmeExample(kLineNumbersExample);
    const ColumnInk coloured = lineNumberInk(example);
    EXPECT_GT(coloured.dark, 30) << "the numbers show dark";
    const ColumnInk white = lineNumberInk(withoutLines(example, "setLineNumberColor("));
    EXPECT_EQ(white.dark, 0);
    EXPECT_GT(white.light, 30) << "white numbers on the grey column";
}

TEST(ReadmeExamples, AComboBoxChoiceIsTheItemTheButtonIsReleasedOn)
{
    TanselSession session(TanselSession::debugMode());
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

// Logs every key down ("key <code> char <character>"), whether the window of the example is
// visible whenever that changes, and where the middles of its close box and its button lie.
const char* const kWindowWatchLoad = "local keys = {}\n"
                                     "function keys:handleEvent(event)\n"
                                     "\tdebugPrint('key ' .. event:keyCode() .. ' char ' .. event.charCode)\n"
                                     "end\n"
                                     "watchedKeys = EventHandler(keys)\n"
                                     "project_bridge():coreServices():getCore():getInput():addEventListener("
                                     "watchedKeys, EVENT.KEYDOWN)\n"
                                     "for name, part in pairs({['close box'] = 3, button = 4}) do\n"
                                     "\tlocal entity = options.window:getChildAtIndex(part)\n"
                                     "\tlocal at = entity:getScreenPosition()\n"
                                     "\tdebugPrint(string.format('%s at %d %d', name, at.x + entity:getWidth() / 2, "
                                     "at.y + entity:getHeight() / 2))\n"
                                     "end\n";
const char* const kWindowWatchUpdate = "if options.window.visible ~= shown then\n"
                                       "\tshown = options.window.visible\n"
                                       "\tdebugPrint('window visible ' .. tostring(shown))\n"
                                       "end\n";

// The point of the client area that a log line "<text> x y" names.
std::pair<int, int> loggedPoint(const std::string& log, const std::string& text)
{
    std::pair<int, int> point{-1, -1};
    const std::size_t at = log.find(text);
    if (at != std::string::npos)
        std::sscanf(log.c_str() + at + text.size(), "%d %d", &point.first, &point.second);
    return point;
}

TEST(ReadmeExamples, TheWindowsCloseBoxAndButtonHideItAndItsLetterKeyShowsItWithOrWithoutShift)
{
    TanselSession session(TanselSession::debugMode());
    startGame(session, readmeExample(kWindowExample) + kWindowWatchLoad, kWindowWatchUpdate);
    ASSERT_TRUE(session.waitForLog("window visible true")) << session.output() << session.log();
    const auto [closeX, closeY] = loggedPoint(session.log(), "close box at ");
    session.click(closeX, closeY);
    ASSERT_TRUE(session.waitForLog("window visible false")) << session.log();
    // The button of the hidden window.
    const auto [buttonX, buttonY] = loggedPoint(session.log(), "button at ");
    session.click(buttonX, buttonY);
    session.type("o");
    ASSERT_TRUE(session.waitForLog("window visible true", 2)) << session.log();
    session.click(buttonX, buttonY);
    ASSERT_TRUE(session.waitForLog("window visible false", 2)) << session.log();
    session.type("O");
    ASSERT_TRUE(session.waitForLog("window visible true", 3)) << session.log();
    const std::string log = session.log();
    session.expectCleanQuit();
    EXPECT_EQ(occurrences(log, "Options closed"), 2) << "the hidden window's button hears no click\n" << log;
    EXPECT_EQ(occurrences(log, "key 111 char 111\n"), 1) << log;
    EXPECT_EQ(occurrences(log, "key 0 char 0\nkey 111 char 79\n"), 1) << "Shift, then o with the capital\n" << log;
    EXPECT_EQ(loggedPoint(log, "button at "), std::make_pair(100 + 20 + 40, buttonY)) << "placed from the corner";
}

} // namespace
