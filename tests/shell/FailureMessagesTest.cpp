// What a game maker meets when something of the game fails, in the real program: each failure
// says what failed and where (the file, and the line or the reason), and the game runs on.
#include "KorvImage.h"
#include "PixelCount.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using KorvTest::repeated;

using KorvTest::PixelBox;
using KorvTest::pixelsOfColour;
using KorvTest::TanselSession;

using Files = TanselSession::Files;

// In debug mode: a line typed into the console runs and prints, so the game still takes
// input and runs scripts.
void expectStillRunning(TanselSession& session)
{
    // Tab shows the console, so the console must be hidden when this is called. A test that has
    // already opened it presses Tab once more first, as the screenshot and save test does.
    session.pressKey(XK_Tab);
    // The words are joined by Lua at run time. The log also holds the typed line, but with the
    // quotes and dots between the words, so "still running" on a line of its own can come only
    // from the line having run.
    session.type("debugPrint('still ' .. 'running')");
    session.pressKey(XK_Return);
    // The newlines on both sides make the match a whole line of the log.
    EXPECT_TRUE(session.waitForLog("\nstill running\n")) << session.output() << session.log();
}

// A heartbeat for games outside debug mode: a folder entry whose update script logs once the
// room has run ten frames.
const Files kHeartbeat = {
    {"media/beat/onUpdate.lua", "beats = (beats or 0) + 1\nif beats == 10 then debugPrint('The game runs') end\n"},
};

// Appends the heartbeat to a game's own files. The script runs only if the caller also names
// media/beat in media/init.txt. The tests put it last in that list, so its message shows that
// loading got past the failing entries before it.
Files withHeartbeat(Files files)
{
    // The parameter is the function's own copy, so the shared kHeartbeat and the caller's list
    // stay as they are.
    files.insert(files.end(), kHeartbeat.begin(), kHeartbeat.end());
    return files;
}

const char* const kDrawing = R"svg(<svg xmlns:korvid="http://korvid.example/room" width="800" height="600"
     korvid:onLoad="local drawn = nil; drawn()">
  <rect id="bell" x="10" y="10" width="50" height="50" korvid:onClick="rung = = true"/>
  <rect x="100" y="10" width="50" height="50" korvid:onCollide="hit = = true"/>
  <rect id="gong" x="200" y="10" width="50" height="50"/>
  <rect id="left" x="left" y="10" width="50" height="50"/>
</svg>
)svg";

// Runs one room whose folder scripts, drawing and overlay fail in different ways, and checks that
// each report names the file and the line, or the element where there is one.
TEST(FailureMessages, RoomScriptsReportTheirFileAndLineInTheLog)
{
    TanselSession session(TanselSession::debugMode());
    session.writeMod({
        {"media/init.txt", "media/g,media/g/overlay.xml,media/g/room.svg"},
        {"media/g/screen", "Screen"},
        {"media/g/onLoad.lua", "-- Runs once.\nlocal t = nil\nt.x = 1\n"},
        {"media/g/onUpdate.lua", "-- Runs every frame.\nframes = = 1\n"},
        {"media/g/overlay.xml", "<overlay><entity><gong onClick=\"struck = = true\"/></entity></overlay>"},
        {"media/g/room.svg", kDrawing},
    });
    session.start();
    // Comes before the log is read: the text taken below is a snapshot, and the console's answer
    // shows that the game has reached its frames by then.
    expectStillRunning(session);
    const std::string log = session.log();
    // Scripts that fail while running give "LUA ERROR", those that do not compile give "Error
    // compiling" with the place on the next line. The gong's script is written in overlay.xml, but
    // its report names the drawing and the element it was attached to.
    for (const char* expected : {
             "LUA ERROR: media/g/onLoad.lua:3: attempt to index local 't' (a nil value)\n",
             "Error compiling: LUA_ERRSYNTAX\nmedia/g/onUpdate.lua:2: unexpected symbol near '='\n",
             "LUA ERROR: media/g/room.svg onLoad:1: attempt to call local 'drawn' (a nil value)\n",
             "Error compiling: LUA_ERRSYNTAX\nmedia/g/room.svg#bell onClick:1: unexpected symbol near '='\n",
             "Error compiling: LUA_ERRSYNTAX\nmedia/g/room.svg (line 4) onCollide:1: unexpected symbol near '='\n",
             "Error compiling: LUA_ERRSYNTAX\nmedia/g/room.svg#gong onClick:1: unexpected symbol near '='\n",
             // The console shows it in the error colour, so the log holds it too.
             "\nmedia/g/room.svg: SVG rect \"left\" skipped: x is missing or not a number\n",
         })
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\nin:\n" << log;
    // Lua names a chunk [string "..."] after its source text when it is loaded without a file-like
    // name, so this text would betray a script loaded without its place.
    EXPECT_EQ(log.find("[string"), std::string::npos) << "no script is named by its text\n" << log;
}

// Without debug mode there is no console to type into, so the heartbeat stands in for
// expectStillRunning as the sign that the game goes on.
TEST(FailureMessages, OutsideDebugModeAScriptThatDoesNotCompileIsOnTheErrorStream)
{
    TanselSession session({});
    session.writeMod(withHeartbeat({
        {"media/init.txt", "media/g,media/beat"},
        {"media/g/onUpdate.lua", "-- Runs every frame.\nframes = = 1\n"},
    }));
    session.start();
    // Outside debug mode the place follows "Error compiling: " on the same line, without the
    // LUA_ERRSYNTAX line that the debug mode log shows.
    EXPECT_TRUE(session.waitForOutput("Error compiling: media/g/onUpdate.lua:2: unexpected symbol near '='\n"))
        << session.output();
    EXPECT_TRUE(session.waitForLog("The game runs")) << session.output() << session.log();
}

const char* const kListeners =
    R"lua(-- The first listener of the keys fails on the key a, the second hears it all the same; a
-- timer's listener fails at every trigger.
local input = project_bridge():coreServices():getCore():getInput()
local broken = {}
function broken:handleEvent(event)
	if event:keyCode() == 97 then error("the key a broke it") end
end
local hearing = {}
function hearing:handleEvent(event)
	if event:keyCode() == 97 then debugPrint("The second listener heard a") end
end
listeners = {broken = EventHandler(broken), hearing = EventHandler(hearing)}
input:addEventListener(listeners.broken, EVENT.KEYDOWN)
input:addEventListener(listeners.hearing, EVENT.KEYDOWN)

local ticking = {}
function ticking:handleEvent() error("the timer broke it") end
listeners.ticking = EventHandler(ticking)
listeners.timer = Timer(true, 1)
listeners.timer:addEventListener(listeners.ticking, 0)
debugPrint("Listening")
)lua";

// Two listeners share one key event and the one added first raises an error. The test checks that
// the event still reaches the second, and that a timer whose listener keeps failing is counted
// instead of written out at every trigger.
TEST(FailureMessages, AnErrorInAnEventListenerIsReportedAndTheOtherListenersStillHear)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kListeners}});
    session.start();
    // The script logs this in its last line, after the listeners and the timer are set up. A key
    // pressed sooner could arrive with nobody listening.
    ASSERT_TRUE(session.waitForLog("Listening")) << session.output() << session.log();
    session.pressKey(XK_a);
    EXPECT_TRUE(session.waitForLog("LUA ERROR: media/g/onLoad.lua:6: the key a broke it\n")) << session.log();
    EXPECT_TRUE(session.waitForLog("The second listener heard a")) << session.log();
    EXPECT_TRUE(session.waitForLog("LUA ERROR: media/g/onLoad.lua:17: the timer broke it\n")) << session.log();
    // The first failure is written in full, as the line before expects, and the next ten identical
    // ones are summed up in this one line.
    EXPECT_TRUE(session.waitForLog("LUA ERROR repeated 10 times: media/g/onLoad.lua:17: the timer broke it\n"))
        << session.log();
    expectStillRunning(session);
}

// A listener that sends its event again from its own delivery, without end: the deliveries
// stop at the nesting limit, and the log says so once.
const char* const kEcho = R"lua(echo = {dispatcher = EventDispatcher(), event = Event()}
function echo:handleEvent()
	self.dispatcher:dispatchEventNoDelete(self.event, 1)
end
echo.handler = EventHandler(echo)
echo.dispatcher:addEventListener(echo.handler, 1)
echo.dispatcher:dispatchEventNoDelete(echo.event, 1)
debugPrint("The echoes ended")
)lua";

// The listener dispatches the same event to the dispatcher it is being called from, so without a
// limit the calls would nest until the stack ran out.
TEST(FailureMessages, DeliveriesNestedTooDeepAreSaidOnceInTheLog)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"onLoad.lua", kEcho}});
    session.start();
    // The script prints this after its outermost dispatch, so its arrival shows that the nested
    // calls returned and the script went on behind them.
    ASSERT_TRUE(session.waitForLog("The echoes ended")) << session.output() << session.log();
    expectStillRunning(session);
    // Counted after the console check, so a second report written while the game ran on would
    // show. One refused delivery is reported and the listener calls above it on the stack add
    // nothing more.
    EXPECT_EQ(KorvTest::occurrences(session.log(),
                  "Event deliveries nested 64 deep: those inside the outermost are refused until it ends\n"),
        1)
        << session.log();
}

// Fails in `left` frames in a row, then runs quietly until left is set again.
const char* const kFailingUpdate = "if left > 0 then\n\tleft = left - 1\n\terror('every frame')\nend\n";

// Follows one error through its whole life in the log: written in full, counted at 10 and 100
// repeats, closed with a final count when it stops, and written in full again when it comes back.
TEST(FailureMessages, AnErrorOfEveryFrameIsWrittenOnceAndThenCounted)
{
    constexpr const char* kError = "media/g/onUpdate.lua:3: every frame\n";
    TanselSession session(TanselSession::debugMode());
    // The update script lowers left before it raises the error, since nothing after the error
    // runs. With left = 150 the script fails in 150 frames: the first is written out and the other
    // 149 are repeats.
    session.writeRoom("g", {{"onLoad.lua", "left = 150"}, {"onUpdate.lua", kFailingUpdate}});
    session.start();
    // The closing count comes once the error has stopped, so the log read after it holds every
    // line of this run of failures and the exact counts below hold.
    ASSERT_TRUE(session.waitForLog(std::string("LUA ERROR repeated 149 times: ") + kError)) << session.log();
    std::string log = session.log();
    // The colon after "LUA ERROR" keeps the counted lines, which read "LUA ERROR repeated", out of
    // this number.
    EXPECT_EQ(KorvTest::occurrences(log, std::string("LUA ERROR: ") + kError), 1) << log;
    EXPECT_EQ(KorvTest::occurrences(log, "LUA ERROR"), 4) << "the first, after 10, after 100 and at the end\n" << log;
    EXPECT_NE(log.find(std::string("LUA ERROR repeated 10 times: ") + kError), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("LUA ERROR repeated 100 times: ") + kError), std::string::npos) << log;

    // Once it has stopped, the error raised again is written again.
    session.pressKey(XK_Tab);
    // Two more failing frames: the first is written in full, the second becomes "repeated once".
    session.type("left = 2");
    session.pressKey(XK_Return);
    ASSERT_TRUE(session.waitForLog(std::string("LUA ERROR repeated once: ") + kError)) << session.log();
    // One full line from the run of 150 and one from the run of 2.
    EXPECT_EQ(KorvTest::occurrences(session.log(), std::string("LUA ERROR: ") + kError), 2) << session.log();
}

// The first require runs inside pcall, so its error comes back as a value that the script prints
// and the script goes on. The second is not protected, so its error ends the script and appears as
// a LUA ERROR.
TEST(FailureMessages, AMissingModuleNamesTheGamesSearchPathAndPhysics3DIsNotOpened)
{
    TanselSession session(TanselSession::debugMode());
    session.writeMod({
        {"media/init.txt", "media/g"},
        {"media/g/onLoad.lua",
            "local found, message = pcall(require, 'nowhere')\ndebugPrint(message)\nrequire('Physics3DClasses')\n"},
    });
    session.start();
    expectStillRunning(session);
    // One snapshot serves both requires. The first message is compared whole, so adding, removing
    // or reordering an archive in the search path changes this text.
    const std::string log = session.log();
    // The places the game's require searches, and no others.
    EXPECT_NE(log.find("module 'nowhere' not found:\n\tno field package.preload['nowhere']\n\tno file 'nowhere.lua' or "
                       "'API/nowhere.lua' in mod, Internal/default.pak, Internal/media.pak, Internal/UIThemes.pak or "
                       "the working folder\n\tno file 'API/nowhere.lua' in the class library (Internal/api.pak, "
                       "Internal/project.pak, Internal/physics2d.pak, Internal/UI.pak)\n"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("Could could"), std::string::npos) << log;
    EXPECT_NE(log.find("LUA ERROR: API/Physics3DClasses.lua:2: the module Physics3D is not opened by this host\n"),
        std::string::npos)
        << log;
}

// A timer's listener, run inside a frame, asks the core and the hub for frames of their own:
// each call is refused with one line, the listener goes on and the game runs.
const char* const kNestedFrames = R"lua(local services = project_bridge():coreServices()
local asking = {}
function asking:handleEvent()
	services:getCore():Update()
	services:Update(16)
	Korvid.delete(asking.timer)
	debugPrint("The listener went on")
end
asking.timer = Timer(true, 1)
asking.handler = EventHandler(asking)
asking.timer:addEventListener(asking.handler, 0)
)lua";

// The listener calls both update functions while the frame that triggered its timer is still
// running. It then deletes that timer, so that it asks once, and logs its last line.
TEST(FailureMessages, AFrameAskedForFromInsideAFrameIsRefusedWithOneLine)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"onLoad.lua", kNestedFrames}});
    session.start();
    // This is the listener's last statement, so it shows that the refused calls returned normally
    // and did not raise a Lua error.
    ASSERT_TRUE(session.waitForLog("The listener went on")) << session.output() << session.log();
    expectStillRunning(session);
    const std::string output = session.output();
    // Core and CoreServices guard their updates separately. Neither text contains the other, so
    // each match proves its own refusal.
    for (const char* expected : {"Core::Update called while it runs: the call is ignored\n",
             "CoreServices::Update called while it runs: the call is ignored\n"})
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\nin:\n" << output;
}

// Gives the room list one entry for each way an entry can load nothing, with the heartbeat at the
// end to show that no failure stops the entries after it.
TEST(FailureMessages, EntriesOfTheRoomListThatLoadNothingAreNamedWithTheReason)
{
    TanselSession session({});
    session.writeMod(withHeartbeat({
        {"media/init.txt",
            "media/nothere,media/notes.txt,media/missing.svg,media/broken.svg,media/plain.svg,media/gone.xml,"
            "media/bad.xml,media/beat"},
        {"media/notes.txt", "A note, not a room."},
        {"media/broken.svg",
            "<svg width=\"800\" height=\"600\">\n<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\">\n</svg>\n"},
        {"media/plain.svg", "<html/>"},
        {"media/bad.xml", "<overlay>\n<entity>\n"},
    }));
    session.start();
    ASSERT_TRUE(session.waitForLog("The game runs")) << session.output() << session.log();
    const std::string output = session.output();
    for (const char* expected : {
             "Room entry \"media/nothere\" not loaded: not found\n",
             "Room entry \"media/notes.txt\" not loaded: neither a drawing (.svg), an overlay (.xml) nor a folder\n",
             "Drawing \"media/missing.svg\" not loaded: cannot be read\n",
             "Drawing \"media/broken.svg\" not loaded: line 3: Error reading end tag.\n",
             "Drawing \"media/plain.svg\" not loaded: no svg element at the top\n",
             "Overlay \"media/gone.xml\" not loaded: cannot be read\n",
             "Overlay \"media/bad.xml\" not loaded: line 3: Error reading end tag.\n",
         })
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\nin:\n" << output;
    EXPECT_EQ(output.find("mod.zip"), std::string::npos) << "a missing mod.zip is no failure\n" << output;
}

// Puts four unreadable files in the run folder at once. The demo room must still start, on default
// settings and without any mod.
TEST(FailureMessages, SettingsFilesAndAModArchiveThatCannotBeReadAreNamedWithTheReason)
{
    // The session is made without the debug setup: the debug.xml written below turns debug mode on
    // although it cannot be parsed, and the console check at the end depends on that.
    TanselSession session({});
    session.folder().write("settings.xml", "<settings fullscreen=\"0\" width=\"640\"");
    session.folder().write("debug.xml", "<debug");
    session.folder().write("mod.zip", "Not an archive.");
    session.folder().write("mod", "Not a folder.");
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output() << session.log();
    const std::string output = session.output();
    for (const char* expected : {
             "settings.xml is not usable XML (line 1: Error parsing Element.); the default settings hold\n",
             "debug.xml is not usable XML (line 1: Failed to read Element name); debug mode is on without them\n",
             "mod.zip is not an archive the game can read; its files are not used\n",
             "mod is neither a folder nor an archive the game can read; its files are not used\n",
         })
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\nin:\n" << output;
    expectStillRunning(session);
}

// The lines a failure writes on the error stream, each naming its file and the reason.
void expectOutputLines(const TanselSession& session, const std::vector<std::string>& lines)
{
    // Takes the output once and does not wait, so a test calls this after waiting for a log line
    // that comes later than the failures it expects.
    const std::string output = session.output();
    for (const std::string& expected : lines)
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\nin:\n" << output;
}

// A PNG of that size in the run folder's mod/.
void writeImage(const TanselSession& session, const std::string& path, int width, int height)
{
    // The image's folder may not exist at this point, and savePNG is given a path inside it.
    std::filesystem::create_directories(std::filesystem::path(session.folder().file("mod/" + path)).parent_path());
    Korvid::Image image(width, height, Korvid::Image::IMAGE_RGBA);
    // A failed ASSERT leaves only this helper. The calling test runs on and then fails at the
    // message it expects.
    ASSERT_TRUE(image.savePNG(session.folder().file("mod/" + path)));
}

// Collects the parts a room leaves out while the rest of it loads: unknown words, a late screen
// request, unusable shapes, an overlay entity without an element and an oversized picture.
TEST(FailureMessages, ElementsImagesAndEntriesTheRoomDropsAreNamedWithTheReason)
{
    TanselSession session({});
    // The order of the entries matters. The misspelt word in media/typo makes no screen, so
    // box.svg makes a Screen, and media/physics then asks for its PhysicsScreen too late. In
    // room.svg the path "stub" has two points and is skipped, while "wordy" still has three,
    // (0,0), (10,0) and (10,10), once the word bogus is passed over, so it is reported but not
    // skipped.
    session.writeMod(withHeartbeat({
        {"media/init.txt",
            "media/typo,media/box.svg,media/physics,media/overlay.xml,media/room.svg,media/big,media/beat"},
        {"media/typo/screen", "PhysicScreen\n"},
        {"media/typo/scene.txt", "Scenes"},
        {"media/box.svg", "<svg width=\"800\" height=\"600\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>"},
        {"media/physics/screen", "PhysicsScreen"},
        {"media/overlay.xml",
            "<overlay><entity><gong onClick=\"x = 1\"/><nowhere onClick=\"x = 2\"/></entity></overlay>"},
        {"media/room.svg", R"svg(<svg width="800" height="600">
  <rect id="gong" x="10" y="10" width="50" height="50"/>
  <rect id="left" x="left" y="10" width="50" height="50"/>
  <rect id="thin" x="10" y="10" width="-5" height="50"/>
  <path id="stub" d="M 0 0 L 10 10"/>
  <path id="wordy" d="M 0 0 L 10 0 bogus L 10 10"/>
</svg>
)svg"},
        {"media/big/onLoad.lua", "big = ScreenImage('media/big.png')\n"},
    }));
    // One row of 40000 pixels keeps the file small while its width is beyond what the renderer
    // takes. It is written before the start because the load script asks for it.
    writeImage(session, "media/big.png", 40000, 1);
    session.start();
    ASSERT_TRUE(session.waitForLog("The game runs")) << session.output() << session.log();
    // The texture message is matched up to "at most ", so the test does not depend on the limit of
    // the renderer it runs on.
    expectOutputLines(session,
        {
            "media/room.svg: SVG rect \"left\" skipped: x is missing or not a number\n",
            "media/room.svg: SVG rect \"thin\" skipped: its width is negative\n",
            "media/room.svg: SVG path \"stub\" skipped: fewer than 3 points\n",
            "media/room.svg: SVG path \"wordy\": words that are no path command were ignored\n",
            "Overlay \"media/overlay.xml\": entity \"nowhere\" is no element of the room's drawings; not used\n",
            "Room entry \"media/physics\" asks for a PhysicsScreen, but \"media/box.svg\", listed before it, made the "
            "room's screen a Screen; its screen word is not used\n",
            "A texture of 40000 x 1 pixels for \"media/big.png\" is refused: the renderer holds at most ",
            "media/typo/screen: the screen word \"PhysicScreen\" is not known (known words: Screen, PhysicsScreen); it "
            "makes no screen\n",
            "media/typo/scene.txt: the scene word \"Scenes\" is not known (known words: Scene); it makes no scene\n",
        });
    // The overlay stands before room.svg in the list, and the gong is in room.svg. That it is not
    // reported shows that an overlay's entities may belong to a drawing listed after it.
    EXPECT_EQ(session.output().find("\"gong\" is no element"), std::string::npos) << session.output();
}

// What an editor may leave in a text file: a byte-order mark at its start, a zero byte.
const std::string kMark = "\xEF\xBB\xBF";

// The marks stand where they would do harm if read as text: before the first entry's path, before
// the screen word and before the first statement of a script and of a module. The zero byte is
// built with std::string(1, '\0') because a zero inside a plain literal would end the text there.
// kMark must stay defined above this list, which is built from it at start-up.
const Files kMarkedGame = {
    {"media/init.txt", kMark + "media/first\nmedia/g,media/beat"},
    {"media/first/onLoad.lua", "debugPrint('The first entry loaded')\n"},
    {"media/g/screen", kMark + "PhysicsScreen"},
    {"media/g/onLoad.lua",
        kMark
            + "require('marked')\nif project_bridge():room_screen() then debugPrint('The room has its screen') end\n"
              "-- A zero byte: "
            + std::string(1, '\0') + "\ndebugPrint('The room script ran to its end')\n"},
    {"marked.lua", kMark + "debugPrint('The module ran')\n"},
};

TEST(FailureMessages, AByteOrderMarkOrAZeroByteInAListOrAScriptHidesNothingOfIt)
{
    TanselSession session({});
    session.writeMod(withHeartbeat(kMarkedGame));
    session.start();
    ASSERT_TRUE(session.waitForLog("The game runs")) << session.output() << session.log();
    const std::string log = session.log();
    // Each line answers for one file: init.txt, marked.lua, the screen word and the load script.
    // The last of them is printed after the zero byte, so it would be absent if the script were
    // cut off there.
    for (const char* expected : {"The first entry loaded\n", "The module ran\n", "The room has its screen\n",
             "The room script ran to its end\n"})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\nin:\n" << log << session.output();
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

// A body of no area on a physics screen and a label too wide for a texture.
const Files kRefusedEntities = {
    {"media/init.txt", "media/g,media/g/room.svg,media/beat"},
    {"media/g/screen", "PhysicsScreen"},
    {"media/g/onLoad.lua",
        "wide = ScreenLabel(string.rep('W', 40), 1000)\nproject_bridge():room_screen():addChild(wide)\n"},
    {"media/g/room.svg", R"svg(<svg width="800" height="600">
  <rect id="flat" x="10" y="10" width="50" height="50" transform="scale(0)"/>
</svg>
)svg"},
};

// scale(0) shrinks the rect's 50 x 50 box to a point, so it spans no area for a fixture. The label
// is 40 letters at size 1000, which makes a texture 16749 pixels wide.
TEST(FailureMessages, ABodyOrALabelTheEngineRefusesNamesItsElementOrText)
{
    TanselSession session({});
    session.writeMod(withHeartbeat(kRefusedEntities));
    session.start();
    ASSERT_TRUE(session.waitForLog("The game runs")) << session.output() << session.log();
    // The report shortens the label's text and ends it with dots. The size in it comes from the
    // font used, so a change of that font changes these numbers.
    expectOutputLines(session,
        {
            "media/g/room.svg: SVG rect \"flat\": A box collision object needs finite points that span an area; it "
            "gets no fixture\n",
            "A texture of 16749 x 730 pixels for the label \"WWWWWWWWWWWWWWWWWWWWWWWW...\" at size 1000 is refused: "
            "the renderer holds at most ",
        });
}

// Texts without any element in the settings and the save are reported with that reason, while an
// empty debug.xml counts as a plain request for debug mode.
TEST(FailureMessages, SettingsAndSaveFilesThatAreNoXmlSayWhatIsWrongAndAnEmptyDebugFileNothing)
{
    TanselSession session(TanselSession::debugMode());
    session.folder().write("settings.xml", "fullscreen 0");
    session.folder().write("save.xml", "level 3");
    // Debug mode must stay on with the empty file, or the console check below would get no answer.
    session.folder().write("debug.xml", "");
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output() << session.log();
    expectStillRunning(session);
    expectOutputLines(session,
        {
            "settings.xml is not usable XML (no XML element); the default settings hold\n",
            "Error reading save file save.xml: no XML element\n",
        });
    const std::string output = session.output();
    // The file's name must not appear at all, and neither may the general wordings that give no
    // file and no reason.
    for (const char* unexpected : {"debug.xml", "Error document empty.", "Error loading xml"})
        EXPECT_EQ(output.find(unexpected), std::string::npos) << unexpected << "\nin:\n" << output;
}

// Nestings 100,000 deep, plain and hidden from a reading simpler than the parser's: a character
// reference runs to the next ';' past an end tag or a quote, a declaration quotes a comment's
// start, a UTF-8 lead byte takes the next bytes with it. Each ends in a wrong end tag.
struct DeepShape {
    // Serves as the folder name of the shape's drawing and as the label in a failed check.
    const char* name;
    // What comes before the nesting, up to and including the opening svg tag that deepText closes
    // at the end.
    std::string head;
    // The text of one level. It opens one g element as the parser reads it, even where it seems to
    // close it again.
    std::string level;
};

// In "reference" a simple reader sees a g closed at once and counts a depth of 1, while the parser
// takes the end tag into the reference and goes one level deeper each time. In "declaration" and
// "lead" such a reader takes <!-- for a comment and misses the elements behind it. The byte F0
// begins a sequence of four bytes, so it takes "<!-" with it and leaves a single dash as text.
const DeepShape kDeepShapes[] = {
    {"plain", "<svg width=\"800\" height=\"600\">", "<g>"},
    {"reference", "<svg width=\"800\" height=\"600\">", "<g>&#x</g>x41;"},
    {"quote", "<svg width=\"800\" height=\"600\" k=\"&#x\"x41;\">", "<g>"},
    {"declaration", "<?xml version=\"><!--\"?><svg width=\"800\" height=\"600\">", "<g>"},
    {"lead", "<?xml version=\"1.0\"?><svg width=\"800\" height=\"600\">", "<g>x\xF0<!--"},
};

// Builds the whole document: the head, the levels, a rect, the wrong end tag </h>, then the end
// tags of the levels and of the svg.
std::string deepText(const DeepShape& shape)
{
    // A hundred times the limit of 1000 levels. For the plain shape this gives about 700,000
    // characters, 3 for each start tag and 4 for each end tag.
    constexpr int LEVELS = 100000;
    return shape.head + repeated(shape.level, LEVELS) + "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></h>"
        + repeated("</g>", LEVELS) + "</svg>";
}

// Drawings, settings and saves are refused in the same words, so the tests for all three share
// this reason. It has no full stop or newline, since each message sets it in its own sentence.
const char* const kTooDeep = "elements nested deeper than 1000 levels";

// Loads the five shapes as drawings of a single room, so one refusal must not keep the others from
// being reported or the room's own script from running.
TEST(FailureMessages, DrawingsNestedTooDeepAreRefusedInOneLineEachAndTheRoomGoesOn)
{
    Files files = {
        {"media/g/screen", "Screen"},
        {"media/g/onLoad.lua", "debugPrint('The room has loaded')\n"},
    };
    std::string entries = "media/g";
    for (const DeepShape& shape : kDeepShapes) {
        const std::string path = "media/" + std::string(shape.name) + "/room.svg";
        entries += "," + path;
        files.push_back({path, deepText(shape)});
    }
    // Added after the loop, since the list is complete only when every drawing has been named in
    // it.
    files.push_back({"media/init.txt", entries});
    TanselSession session({});
    session.writeMod(files);
    session.start();
    // The output is read once straight after this, so the refusals must have been written by the
    // time the load script logs its line.
    ASSERT_TRUE(session.waitForLog("The room has loaded")) << session.output() << session.log();
    const std::string output = session.output();
    for (const DeepShape& shape : kDeepShapes) {
        const std::string line =
            "Drawing \"media/" + std::string(shape.name) + "/room.svg\" not loaded: " + kTooDeep + "\n";
        EXPECT_EQ(KorvTest::occurrences(output, line), 1) << line << "in:\n" << output;
    }
    // The loop has found one line for each shape. This total shows that no further line in another
    // wording reports the same refusal.
    EXPECT_EQ(KorvTest::occurrences(output, "nested deeper"), static_cast<int>(std::size(kDeepShapes))) << output;
    // Status 0 shows that the game also shuts down in the normal way after the refusals.
    EXPECT_EQ(session.endBySignal(SIGTERM), 0) << session.output();
}

// The game started with `text` as its settings and its save file starts, and says once of each
// file that it was refused for `reason`.
void expectSettingsAndSaveRefused(const std::string& text, const std::string& reason)
{
    // A new session for each call, since both files are read as the game starts.
    TanselSession session({});
    session.folder().write("settings.xml", text);
    session.folder().write("save.xml", text);
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output() << session.log();
    const std::string output = session.output();
    for (const std::string& line : {
             "settings.xml is not usable XML (" + reason + "); the default settings hold\n",
             "Error reading save file save.xml: " + reason + "\n",
         })
        EXPECT_EQ(KorvTest::occurrences(output, line), 1) << line << "in:\n" << output;
    // Two in all, one for each file. A third would mean that some other message repeats the
    // reason.
    EXPECT_EQ(KorvTest::occurrences(output, reason), 2) << output;
    EXPECT_EQ(session.endBySignal(SIGTERM), 0) << session.output();
}

TEST(FailureMessages, SettingsAndSavesNestedTooDeepAreRefusedInOneLineEachAndTheGameStarts)
{
    for (const DeepShape& shape : kDeepShapes) {
        SCOPED_TRACE(shape.name);
        // The texts have svg at the top, not an element of the settings or the save. The depth is
        // refused first, so the expected reason is the same as for drawings.
        expectSettingsAndSaveRefused(deepText(shape), kTooDeep);
    }
}

// The parser compares each attribute's name with every earlier one of its element: for thousands
// of long names that differ only at their ends that would take it many seconds.
TEST(FailureMessages, SettingsAndSavesOfLongAttributeNamesAreRefusedInOneLineEachAndTheGameStarts)
{
    // The reason names both things that make reading slow, nesting and attributes, although this
    // text is refused for its attributes.
    expectSettingsAndSaveRefused(KorvTest::elementOfLongNames("settings", 5800, 4000),
        "too much deep nesting or too many attributes on one element to read quickly");
}

// The text as UTF-16, little end first, after its byte order mark.
std::string utf16(const std::string& text)
{
    // FF FE is the byte order mark of little-endian UTF-16. The text "<s" becomes the bytes FF FE
    // 3C 00 73 00.
    std::string units = "\xFF\xFE";
    // Setting a zero byte after each character gives correct UTF-16 for ASCII text, which is what
    // the callers pass. A character of several UTF-8 bytes would need converting first.
    for (char c : text)
        units += std::string{c, '\0'};
    // The braces make a string of these two characters. With parentheses the first argument would
    // be taken as a count.
    return units;
}

TEST(FailureMessages, DrawingsSettingsAndSavesTheReaderCannotTakeSayWhatIsWrong)
{
    // A drawing that would load as UTF-8, so its encoding is the one thing left to refuse.
    const std::string drawing =
        "<svg width=\"800\" height=\"600\"><rect x=\"0\" y=\"0\" width=\"9\" height=\"9\"/></svg>\n";
    // The svg tag takes its namespaces from entities declared in the DOCTYPE. Since those are not
    // read, the refusal names them and not the svg element that uses them.
    const std::string exported = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                 "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
                                 "\t<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
                                 "\t<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n]>\n"
                                 "<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\" width=\"800\" height=\"600\"/>\n";
    TanselSession session({});
    session.writeMod(withHeartbeat({
        {"media/init.txt", "media/utf16.svg,media/exported.svg,media/beat"},
        {"media/utf16.svg", utf16(drawing)},
        {"media/exported.svg", exported},
    }));
    session.folder().write("settings.xml", utf16("<settings fullscreen=\"0\"/>"));
    // A folder under the file's name makes reading fail whatever the rights of the user who runs
    // the test, which removed permissions would not do for root.
    std::filesystem::create_directory(session.folder().file("save.xml"));
    session.start();
    ASSERT_TRUE(session.waitForLog("The game runs")) << session.output() << session.log();
    expectOutputLines(session,
        {
            "Drawing \"media/utf16.svg\" not loaded: encoded in UTF-16; only UTF-8 is read\n",
            "Drawing \"media/exported.svg\" not loaded: its DOCTYPE declares entities, which are not read\n",
            "settings.xml is not usable XML (encoded in UTF-16; only UTF-8 is read); the default settings hold\n",
            "Error reading save file save.xml: Is a directory\n",
        });
    // To a reader of single bytes the UTF-16 texts could look like files without an element. That
    // reason would mislead, so it must not be given.
    EXPECT_EQ(session.output().find("no XML element"), std::string::npos) << session.output();
}

TEST(FailureMessages, ALogThatCannotBeWrittenIsSaidOnceAndItsRecordsGoToTheErrorStream)
{
    TanselSession session({});
    // Made before the start, so that the very first record meets a log that cannot be opened.
    std::filesystem::create_directory(session.folder().file("debug_log.txt"));
    session.start();
    // Waits on the output and not on the log, because debug_log.txt is a folder here and the
    // room's messages go to the error stream.
    EXPECT_TRUE(session.waitForOutput("Demo room running\n")) << session.output();
    const std::string said =
        "debug_log.txt cannot be written (Is a directory); script messages go to the error stream instead\n";
    // The room logs several records, so a count of 1 shows that the notice is not repeated for
    // each of them.
    EXPECT_EQ(KorvTest::occurrences(session.output(), said), 1) << session.output();
}

TEST(FailureMessages, AFirstRoomListThatNamesNothingIsSaid)
{
    TanselSession session(TanselSession::debugMode());
    // Blanks, newlines and a comma: every entry between the separators is empty, so the list has
    // text but names nothing.
    session.writeMod({{"media/init.txt", " \n,\n"}});
    session.start();
    EXPECT_TRUE(session.waitForOutput("media/init.txt names no room entry; the first room is empty\n"))
        << session.output();
    expectStillRunning(session);
}

const char* const kTextlessErrors = R"lua(-- Errors whose values have no text.
local input = project_bridge():coreServices():getCore():getInput()
local broken = {}
function broken:handleEvent(event)
	if event:keyCode() == 97 then error(setmetatable({}, {__tostring = function() error("no text") end})) end
end
listeners = {broken = EventHandler(broken)}
input:addEventListener(listeners.broken, EVENT.KEYDOWN)
debugPrint("Listening")
error({})
)lua";

// Covers a plain table, nil and a table that fails when turned into text. None can be printed, so
// the report gives the script and line that raised it instead.
TEST(FailureMessages, AnErrorWithoutTextNamesTheScriptAndLineThatRaisedIt)
{
    TanselSession session(TanselSession::debugMode());
    // The update script sets failed before it raises the error, so it fails in one frame and the
    // later ones run quietly.
    session.writeRoom("g",
        {{"screen", "Screen"}, {"onLoad.lua", kTextlessErrors},
            {"onUpdate.lua", "if not failed then\n\tfailed = true\n\terror(nil)\nend\n"}});
    session.start();
    // Logged one line before the load script's own error and after the listener was added, so the
    // key below finds it although that script fails.
    ASSERT_TRUE(session.waitForLog("Listening")) << session.output() << session.log();
    session.pressKey(XK_a);
    for (const char* expected : {
             "LUA ERROR: (Unprintable) raised at media/g/onLoad.lua:10\n",
             "LUA ERROR: (Unprintable) raised at media/g/onUpdate.lua:3\n",
             "LUA ERROR: (Unprintable) raised at media/g/onLoad.lua:5\n",
         })
        EXPECT_TRUE(session.waitForLog(expected)) << expected << "\nin:\n" << session.log();
    expectStillRunning(session);
}

// A height of 1e30 once gave a window 1 pixel high, and a width of "abc" the default without a word.
TEST(FailureMessages, AWindowSideThatIsNoWholeNumberIsRefusedWithOneLine)
{
    // Both sides are wrong, but in different ways: one is a word and the other a number written
    // with an exponent.
    TanselSession session({});
    session.folder().write("settings.xml", "<settings fullscreen=\"0\" width=\"abc\" height=\"1e30\"/>");
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output() << session.log();
    // The session's display is 1024 x 768: the windowed default is 1024 x 1024 / 1.6.
    const std::string line = "settings.xml: width \"abc\" and height \"1e30\" are no whole numbers of pixels above 0; "
                             "the window takes 1024 x 640\n";
    // The name of the file appears once in the whole output, so both sides are reported together
    // and nothing else complains about the settings.
    EXPECT_EQ(KorvTest::occurrences(session.output(), "settings.xml"), 1) << session.output();
    EXPECT_NE(session.output().find(line), std::string::npos) << session.output();
    // The message says what size was chosen. The screenshot shows that the window really has it.
    const std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    ASSERT_NE(shot, nullptr) << session.output();
    EXPECT_EQ(shot->getWidth(), 1024);
    EXPECT_EQ(shot->getHeight(), 640);
}

// Folders in the way of every screenshot name of the next ten minutes.
void blockScreenshots(const TanselSession& session)
{
    // Screenshot names hold the local time to the second, so a folder is made for each second from
    // 5 before now to 599 after, 605 in all. The key must be pressed within that time, and the
    // format below must match the program's own names.
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now - 5; second < now + 600; ++second) {
        std::tm local{};
        char name[256];
        ASSERT_TRUE(localtime_r(&second, &local));
        // strftime returns 0 when the result does not fit, and the buffer's content is then
        // undefined, so the name is checked before it is used.
        ASSERT_GT(std::strftime(name, sizeof name, "Screenshot %Y-%m-%d %H.%M.%S.png", &local), 0u);
        // A folder that exists already is no error for create_directory, so a name that comes up
        // twice does no harm.
        std::filesystem::create_directory(session.folder().file(name));
    }
}

TEST(FailureMessages, AScreenshotOrASaveThatCannotBeWrittenSaysWhyInOneLineOfTheLog)
{
    TanselSession session(TanselSession::debugMode());
    blockScreenshots(session);
    std::filesystem::create_directory(session.folder().file("save.xml"));
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output() << session.log();
    // The console is still hidden here. The folder with the name of the current second stands in
    // the way of the file.
    session.pressKey(XK_F8);
    EXPECT_TRUE(session.waitForLog(".png: Is a directory\n")) << session.log();
    EXPECT_EQ(KorvTest::occurrences(session.log(), "Error saving PNG file: Screenshot "), 1) << session.log();

    session.pressKey(XK_Tab);
    // The failure also reaches the script, which gets false from set_saved_level. The result is
    // joined to the text at run time, so the typed line in the log cannot be taken for the answer.
    session.type("debugPrint('level saved: ' .. tostring(project_bridge():set_saved_level(3)))");
    session.pressKey(XK_Return);
    EXPECT_TRUE(session.waitForLog("\nlevel saved: false\n")) << session.log();
    // The log names the file once, for the failed write. The complaint about reading save.xml at
    // start-up goes to the output, so it does not count here.
    EXPECT_EQ(KorvTest::occurrences(session.log(), "save.xml"), 1) << session.log();
    EXPECT_NE(session.log().find("Error saving xml file: save.xml: Is a directory\n"), std::string::npos)
        << session.log();
    // Hides the console opened above, because expectStillRunning presses Tab itself to show it.
    session.pressKey(XK_Tab);
    expectStillRunning(session);
}

TEST(FailureMessages, AWindowLargerThanTheDisplayTakesTheDisplaysSize)
{
    TanselSession session({});
    // Both sides are far beyond the display. Each is brought down to the display's own, so the
    // square that was asked for becomes 1024 x 768.
    session.folder().write("settings.xml", "<settings fullscreen=\"0\" width=\"100000\" height=\"100000\"/>");
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output() << session.log();
    // The session's display is 1024 x 768 for a window of the default 640 x 400.
    EXPECT_NE(session.output().find(
                  "settings.xml asks for a window of 100000 x 100000, larger than the display; it takes 1024 x 768\n"),
        std::string::npos)
        << session.output();
    // The size is measured on the window's own frame, not just read from the message.
    const std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    ASSERT_NE(shot, nullptr) << session.output();
    EXPECT_EQ(shot->getWidth(), 1024);
    EXPECT_EQ(shot->getHeight(), 768);
}

// The demo room at the size `make run` gives, as its frames begin: the help lines, the title,
// the widget panel and the bodies at their starts stand apart. At 1280 x 800 the drawing shows
// at 4/3 of its size, 142 pixels from the left; its help lines take rows 106 to 128 and 138
// to 160 (counted from the top) and begin at column 194, the title takes rows 30 to 80 and
// columns 192 to 366; the panel stands at (40, 180).
TEST(FailureMessages, TheDemoRoomsPanelTextsAndBodiesDoNotOverlap)
{
    // The positions below were measured at this size, so a change here moves all the boxes.
    TanselSession::Setup large;
    large.width = 1280;
    large.height = 800;
    TanselSession session(large);
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output();
    // Taken as soon as the room reports its frames, while the bodies are still near their starts.
    // Later they may have moved into other parts of the window.
    const std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    ASSERT_NE(shot, nullptr) << session.output();
    ASSERT_EQ(shot->getHeight(), 800);

    // A box holds its left column, its top row, its width and its height. The title's columns 192
    // to 366 make 175 and its rows 30 to 80 make 51, both ends counted.
    const PixelBox title{192, 30, 175, 51};
    const PixelBox firstLine{194, 106, 830, 23};
    const PixelBox secondLine{194, 138, 830, 23};
    // The first 80 columns of the second help line, checked on their own because a panel over the
    // start of the line would leave the rest of it readable.
    const PixelBox lineStart{194, 138, 80, 23};
    const auto panelPixels = [&](const PixelBox& box) { return pixelsOfColour(*shot, 0x2e, 0x31, 0x36, box); };
    // Neither the page nor the panel.
    const auto glyphPixels = [&](const PixelBox& box) {
        // Counts by subtraction: whatever is neither page nor panel is taken for text. A crate
        // lying in the box would count as well, so the loop below also checks that there are no
        // body pixels.
        return box.width * box.height - pixelsOfColour(*shot, 0x1d, 0x24, 0x33, box) - panelPixels(box);
    };
    // The crates and the plank.
    const auto bodyPixels = [&](const PixelBox& box) {
        return pixelsOfColour(*shot, 0xc0, 0x8a, 0x3e, box) + pixelsOfColour(*shot, 0xd8, 0xa2, 0x5a, box)
            + pixelsOfColour(*shot, 0x9b, 0x7b, 0x52, box);
    };
    EXPECT_GT(glyphPixels(lineStart), 150) << "the words that begin the second help line show";
    // The box has 217 x 104 = 22568 pixels, so about two thirds of it must show the panel's own
    // colour, which leaves room for its widgets.
    EXPECT_GT(panelPixels({40, 180, 217, 104}), 15000) << "the panel shows below the help lines";
    // Each text must be there and have nothing over it: enough pixels of its own, and not a single
    // one of the panel's or the bodies' colours.
    for (const PixelBox& box : {title, firstLine, secondLine}) {
        EXPECT_GT(glyphPixels(box), 500) << box.x << ", " << box.y;
        EXPECT_EQ(panelPixels(box), 0) << box.x << ", " << box.y;
        EXPECT_EQ(bodyPixels(box), 0) << box.x << ", " << box.y;
    }
}

} // namespace
