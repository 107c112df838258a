// A room script that never returns, in the real program: a quit request (Ctrl-C, SIGTERM, a close
// of the window) interrupts it with an error that names its file and line, and the program quits
// as for the request. Where nothing can interrupt it (a finalizer, a long call into C, a long load),
// the program ends all the same, with one line saying what it was doing.
#include "RaisingFinalizer.h"
#include "TanselSession.h"
#include "linger_watch.h"
#include "quit_watch.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <tinyxml.h>

#include <csignal>

namespace {

using KorvTest::occurrences;
using KorvTest::TanselSession;

// Itself: no request from outside; the game quits on its own.
enum class Request { CtrlC, Terminate, CloseWindow, Itself };
// Interrupted: the script stops with the error and the program quits with status 0. Overdue: the
// program ends at the deadline, saying what it was doing; OverdueAfterItsQuit likewise, with status
// 0, after the game's own quit alone. Quit: the program quits with status 0, writing no error.
enum class Ending { Interrupted, Overdue, OverdueAfterItsQuit, Quit };

// A room script that saves level 7, says "spinning", then runs `spin` on its third line.
std::string spinning(const std::string& spin)
{
    return "-- spins for ever once it has said so\nproject_bridge():set_saved_level(7) local turns = 0\n"
           "debugPrint(\"spinning\") "
        + spin + "\n";
}

struct LoopingCase {
    const char* name;
    // The room's files, below media/loop/, and files below mod/.
    TanselSession::Files room;
    TanselSession::Files mod;
    Request request;
    Ending ending;
    // Interrupted: the file and line the error names. Overdue: what the line says it was doing.
    const char* where;
    // The program has a tenth of a CPU from the loop on (TanselSession::starve), as on a busy machine.
    bool starved = false;
    // A file the loop saves again and again, whole when the program has ended.
    const char* saved = nullptr;
    // The disk's faults the program meets (tests/preload), none when empty.
    const char* faults = "";
};

const char* const kCoroutine = R"lua(-- a coroutine that spins once resumed
spin = coroutine.create(function()
	debugPrint("spinning")
	local turns = 0
	while true do turns = turns + 1 end
end)
)lua";

const char* const kListeners = R"lua(-- a thousand listeners of a timer, each of which would spin
local spinner = {}
function spinner:handleEvent() debugPrint("spinning") while true do end end
timer, handlers = Timer(true, 1), {}
for i = 1, 1000 do handlers[i] = EventHandler(spinner) timer:addEventListener(handlers[i], 0) end
)lua";

// Coroutines resumed inside each other, `depth` deep, the innermost spinning; through `resume`
// (coroutine.resume or coroutine.wrap).
std::string nestedSpin(int depth, const std::string& resume)
{
    const std::string nested =
        resume == "resume" ? "coroutine.resume(coroutine.create(dive), n - 1)" : "coroutine.wrap(dive)(n - 1)";
    return spinning("local function dive(n) if n == 0 then while true do end end " + nested + " end dive("
        + std::to_string(depth) + ")");
}

// A timer's first listener calls the game's quit, its second says "spinning" and runs `spin` on
// the file's third line.
std::string spinningAfterTheQuit(const std::string& spin)
{
    return "-- a timer whose first listener quits and whose second spins once it has said so\n"
           "project_bridge():set_saved_level(7) local turns = 0 local quitter, spinner = {}, {}\n"
           "function spinner:handleEvent() debugPrint(\"spinning\") "
        + spin
        + " end\n"
          "function quitter:handleEvent() project_bridge():Quit() end\n"
          "timer, handlers = Timer(true, 0), {EventHandler(quitter), EventHandler(spinner)}\n"
          "for _, handler in ipairs(handlers) do timer:addEventListener(handler, 0) end\n";
}

const char* const kFinalizer =
    "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()";
const char* const kPrintingFinalizer = "local p = newproxy(true) getmetatable(p).__gc = function() while true do "
                                       "debugPrint(\"finalizing\") end end p = nil collectgarbage()";
// Rows that save as about a megabyte, made as the room loads.
const char* const kRows = "rows = {} for i = 1, 50000 do rows[i] = \"row \" .. i end\n";
const char* const kSavingFinalizer = "local p = newproxy(true) getmetatable(p).__gc = function() while true do "
                                     "project_bridge():saveTableIntoFile(\"loop.xml\", \"rows\", rows) end end "
                                     "p = nil collectgarbage()";
// A finalizer that spins once it runs inside saveTableIntoXml (strikingFinalizer), then the call.
const char* const kFinalizerInsideTheXmlText =
    "strikeWhen(function() return runsInside(Project.project_bridge_saveTableIntoXml) end, "
    "function() while true do end end) project_bridge():saveTableIntoXml(\"rows\", {1})";
const char* const kLongCall = "string.find(string.rep(\"a\", 5000), string.rep(\".-\", 8) .. \"x\")";

const LoopingCase kCases[] = {
    {"a loop in onUpdate, SIGTERM", {{"onUpdate.lua", spinning("while true do turns = turns + 1 end")}}, {},
        Request::Terminate, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"a loop in onLoad, Ctrl-C", {{"onLoad.lua", spinning("while true do turns = turns + 1 end")}}, {}, Request::CtrlC,
        Ending::Interrupted, "media/loop/onLoad.lua:3"},
    {"a loop in onUpdate, the window closed", {{"onUpdate.lua", spinning("while true do turns = turns + 1 end")}}, {},
        Request::CloseWindow, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"a loop around a pcall of a loop, SIGTERM",
        {{"onUpdate.lua", spinning("while true do pcall(function() while true do end end) end")}}, {},
        Request::Terminate, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"a loop in a coroutine, SIGTERM",
        {{"onUpdate.lua", spinning("coroutine.resume(coroutine.create(function() while true do end end))")}}, {},
        Request::Terminate, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"a loop in a coroutine resumed from another file, SIGTERM",
        {{"onLoad.lua", kCoroutine}, {"onUpdate.lua", "-- resumes the coroutine\ncoroutine.resume(spin)\n"}}, {},
        Request::Terminate, Ending::Interrupted, "media/loop/onLoad.lua:5"},
    {"a loop in a required module, Ctrl-C", {{"onUpdate.lua", spinning("require(\"loopmod\").spin()")}},
        {{"loopmod.lua", "local M = {}\nfunction M.spin()\n\twhile true do end\nend\nreturn M\n"}}, Request::CtrlC,
        Ending::Interrupted, "loopmod.lua:3"},
    {"a loop in onUpdate, the window closed, on a tenth of a CPU",
        {{"onUpdate.lua", spinning("while true do turns = turns + 1 end")}}, {}, Request::CloseWindow,
        Ending::Interrupted, "media/loop/onUpdate.lua:3", true},
    {"a loop that grows slow, the window closed",
        {{"onUpdate.lua", spinning("local s = \"\" while true do s = s .. \"0123456789\" end")}}, {},
        Request::CloseWindow, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"a thousand timer listeners that would spin, SIGTERM", {{"onLoad.lua", kListeners}}, {}, Request::Terminate,
        Ending::Interrupted, "media/loop/onLoad.lua:3"},
    {"a loop in a finalizer, Ctrl-C", {{"onUpdate.lua", spinning(kFinalizer)}}, {}, Request::CtrlC, Ending::Overdue,
        "running media/loop/onUpdate.lua"},
    {"a loop in a finalizer, SIGTERM", {{"onUpdate.lua", spinning(kFinalizer)}}, {}, Request::Terminate,
        Ending::Overdue, "running media/loop/onUpdate.lua"},
    {"a loop in a finalizer, the window closed", {{"onUpdate.lua", spinning(kFinalizer)}}, {}, Request::CloseWindow,
        Ending::Overdue, "running media/loop/onUpdate.lua"},
    {"a loop in a finalizer that writes to the log, SIGTERM", {{"onUpdate.lua", spinning(kPrintingFinalizer)}}, {},
        Request::Terminate, Ending::Overdue, "running media/loop/onUpdate.lua"},
    {"a long call into C, SIGTERM", {{"onUpdate.lua", spinning(kLongCall)}}, {}, Request::Terminate, Ending::Overdue,
        "running media/loop/onUpdate.lua"},
    {"a long call into C, the window closed", {{"onUpdate.lua", spinning(kLongCall)}}, {}, Request::CloseWindow,
        Ending::Overdue, "running media/loop/onUpdate.lua"},
    {"a loop in coroutines resumed 80 deep, SIGTERM", {{"onUpdate.lua", nestedSpin(80, "resume")}}, {},
        Request::Terminate, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"a loop in coroutines resumed 190 deep, SIGTERM", {{"onUpdate.lua", nestedSpin(190, "resume")}}, {},
        Request::Terminate, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"a loop in coroutines wrapped 190 deep, Ctrl-C", {{"onUpdate.lua", nestedSpin(190, "wrap")}}, {}, Request::CtrlC,
        Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"the game's quit, then a loop", {{"onUpdate.lua", spinning("project_bridge():Quit() while true do end")}}, {},
        Request::Itself, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"the game's quit, then a loop in a coroutine",
        {{"onUpdate.lua", spinning("project_bridge():Quit() coroutine.wrap(function() while true do end end)()")}}, {},
        Request::Itself, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"the game's quit at the end of its handler", {{"onUpdate.lua", spinning("project_bridge():Quit()")}}, {},
        Request::Itself, Ending::Quit, ""},
    {"the game's quit, then a loop under a hook of its own",
        {{"onUpdate.lua",
            spinning("project_bridge():Quit() debug.sethook(function() end, \"\", 1000000) while true do end")}},
        {}, Request::Itself, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"the game's quit, then a loop of long calls into C",
        {{"onUpdate.lua", spinning("project_bridge():Quit() while true do local s = string.rep(\"x\", 8000000) end")}},
        {}, Request::Itself, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"the game's quit, then a loop in a finalizer",
        {{"onUpdate.lua", spinning(std::string("project_bridge():Quit() ") + kFinalizer)}}, {}, Request::Itself,
        Ending::OverdueAfterItsQuit, "running media/loop/onUpdate.lua"},
    {"the game's quit, then a loop making XML text of a megabyte",
        {{"onLoad.lua", kRows},
            {"onUpdate.lua",
                spinning(
                    "project_bridge():Quit() while true do project_bridge():saveTableIntoXml(\"rows\", rows) end")}},
        {}, Request::Itself, Ending::Interrupted, "media/loop/onUpdate.lua:3"},
    {"the game's quit, then a loop of saves of a megabyte",
        {{"onLoad.lua", kRows},
            {"onUpdate.lua",
                spinning("project_bridge():Quit() while true do "
                         "project_bridge():saveTableIntoFile(\"loop.xml\", \"rows\", rows) end")}},
        {}, Request::Itself, Ending::Interrupted, "media/loop/onUpdate.lua:3", false, "loop.xml"},
    {"the game's quit, then a loop in a finalizer inside the making of XML text",
        {{"onLoad.lua", KorvTest::strikingFinalizer},
            {"onUpdate.lua", spinning(std::string("project_bridge():Quit() ") + kFinalizerInsideTheXmlText)}},
        {}, Request::Itself, Ending::OverdueAfterItsQuit, "running media/loop/onUpdate.lua"},
    {"the game's quit, then a finalizer that loops saving",
        {{"onLoad.lua", kRows}, {"onUpdate.lua", spinning(std::string("project_bridge():Quit() ") + kSavingFinalizer)}},
        {}, Request::Itself, Ending::OverdueAfterItsQuit, "saving loop.xml", false, "loop.xml"},
    {"a finalizer that loops saving, SIGTERM", {{"onLoad.lua", kRows}, {"onUpdate.lua", spinning(kSavingFinalizer)}},
        {}, Request::Terminate, Ending::Overdue, "saving loop.xml", false, "loop.xml"},
    {"a finalizer that loops saving on a slow disk, SIGTERM",
        {{"onLoad.lua", kRows}, {"onUpdate.lua", spinning(kSavingFinalizer)}}, {}, Request::Terminate, Ending::Overdue,
        "saving loop.xml", false, "loop.xml", "sync delay 50"},
    {"the game's quit, then a loop in the next listener",
        {{"onLoad.lua", spinningAfterTheQuit("while true do turns = turns + 1 end")}}, {}, Request::Itself,
        Ending::Interrupted, "media/loop/onLoad.lua:3"},
    {"the game's quit, then a loop in the next listener, the window closed",
        {{"onLoad.lua", spinningAfterTheQuit("while true do turns = turns + 1 end")}}, {}, Request::CloseWindow,
        Ending::Interrupted, "media/loop/onLoad.lua:3"},
    {"the game's quit, then a loop in a finalizer in the next listener, the window closed",
        {{"onLoad.lua", spinningAfterTheQuit(kFinalizer)}}, {}, Request::CloseWindow, Ending::Overdue,
        "running a script's event handler"},
    {"the game's quit, then a long call into C in the next listener, SIGTERM",
        {{"onLoad.lua", spinningAfterTheQuit(kLongCall)}}, {}, Request::Terminate, Ending::Overdue,
        "running a script's event handler"},
};

// Sends the request and waits for the program to end; its exit status.
int ask(TanselSession& session, Request request)
{
    switch (request) {
    case Request::CtrlC:
        return session.endBySignal(SIGINT);
    case Request::Terminate:
        return session.endBySignal(SIGTERM);
    case Request::CloseWindow:
        return session.closeWindow();
    case Request::Itself:
        return session.waitForExit();
    }
    return -1;
}

std::string overdueLine(bool ownQuit, const std::string& doing)
{
    return std::string("The game did not end within 2 seconds of ")
        + (ownQuit ? "stopping its script after its own quit" : "the quit request") + ": it was " + doing
        + "; it ends now\n";
}

// The file, written by rename, is whole whenever the program ended: its text, checked.
std::string wholeFile(const TanselSession& session, const std::string& path)
{
    const std::string text = KorvTest::readFile(session.folder().file(path));
    TiXmlDocument document;
    document.Parse(text.c_str());
    EXPECT_FALSE(text.empty()) << path;
    EXPECT_FALSE(document.Error()) << path << ": " << text.substr(0, 200);
    return text;
}

void expectWholeSave(const TanselSession& session, int level)
{
    const std::string text = wholeFile(session, "save.xml");
    EXPECT_NE(text.find("priority=\"" + std::to_string(level) + "\""), std::string::npos) << text;
}

class LoopingScript : public testing::TestWithParam<LoopingCase> {};

TEST_P(LoopingScript, AQuitRequestEndsTheProgramNamingWhatItRan)
{
    const LoopingCase& looping = GetParam();
    TanselSession::Setup setup;
    setup.faults = *looping.faults != '\0';
    TanselSession session(setup);
    if (setup.faults)
        session.setFaults(looping.faults);
    TanselSession::Files room = {{"scene", "Scene"}};
    room.insert(room.end(), looping.room.begin(), looping.room.end());
    session.writeRoom("loop", room);
    session.writeMod(looping.mod);
    session.start();
    ASSERT_TRUE(session.waitForLog("spinning")) << session.output();
    // A busy disk may take seconds over the first save: the end cuts the saves after it.
    if (looping.saved) {
        const std::string saved = session.folder().file(looping.saved);
        ASSERT_TRUE(session.waitUntil([&] { return std::filesystem::exists(saved); })) << session.output();
    }
    if (looping.starved)
        session.starve();
    const int status = ask(session, looping.request);
    if (looping.ending == Ending::Interrupted) {
        EXPECT_EQ(status, 0) << session.output();
        const std::string where = std::string(looping.where) + ": interrupted by a quit request";
        EXPECT_NE(session.log().find("LUA ERROR: " + where), std::string::npos) << session.log();
        EXPECT_NE(session.output().find(where), std::string::npos) << session.output();
    } else if (looping.ending == Ending::Quit) {
        EXPECT_EQ(status, 0) << session.output();
        EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
        EXPECT_EQ(session.output().find("did not end"), std::string::npos) << session.output();
        expectWholeSave(session, 7);
    } else {
        const bool ownQuit = looping.ending == Ending::OverdueAfterItsQuit;
        EXPECT_EQ(status, ownQuit ? 0 : QuitWatch::kOverdueStatus) << session.output();
        const std::string line = overdueLine(ownQuit, looping.where);
        EXPECT_EQ(occurrences(session.log(), line), 1) << session.log();
        EXPECT_EQ(occurrences(session.output(), line), 1) << session.output();
        EXPECT_EQ(occurrences(session.log(), "did not end"), 1) << session.log();
        expectWholeSave(session, 7);
    }
    if (looping.saved)
        wholeFile(session, looping.saved);
    // Nothing ran the loop again after the request: no frame, no other handler.
    EXPECT_LE(occurrences(session.log(), "interrupted"), 1) << session.log();
    EXPECT_EQ(occurrences(session.log(), "spinning"), 1) << session.log();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
}

INSTANTIATE_TEST_SUITE_P(LoopingScriptGame, LoopingScript, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<LoopingCase>& info) { return KorvTest::caseNameOf(info.param.name); });

// Milliseconds each of a save's two syncs waits for the disk in the loop of short saves below.
constexpr int kSyncDelay = 1;

// The count the loop of short saves saved last in count.xml ("saves N"), or -1.
int savedCount(const TanselSession& session)
{
    const std::string text = wholeFile(session, "count.xml");
    const std::size_t count = text.find("saves ");
    return count == std::string::npos ? -1 : std::atoi(text.c_str() + count + 6);
}

// Every save after the game's quit counts whole, however short: a loop of saves, each far shorter
// than the watch's look and waiting at least two syncs' delay for the disk, stops once they have
// taken their five seconds, which only so many of them fill.
TEST(LoopingScriptGame, ALoopOfShortSavesAfterTheGamesQuitStopsOnceTheSavesHaveTakenTheirTime)
{
    TanselSession::Setup setup;
    setup.faults = true;
    TanselSession session(setup);
    session.setFaults("sync delay " + std::to_string(kSyncDelay));
    session.writeRoom("loop",
        {{"scene", "Scene"},
            {"onUpdate.lua",
                spinning("project_bridge():Quit() while true do turns = turns + 1 "
                         "project_bridge():saveTableIntoFile(\"count.xml\", \"count\", {\"saves \" .. turns}) end")}});
    session.start();
    ASSERT_TRUE(session.waitForLog("spinning")) << session.output();
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_NE(
        session.log().find("LUA ERROR: media/loop/onUpdate.lua:3: interrupted by a quit request"), std::string::npos)
        << session.log();
    // The saves that fill the allowance, and a tenth more begun before the watch looked.
    const int filling = static_cast<int>(linger_watch::SAVE_ALLOWANCE / 1'000'000 / (2 * kSyncDelay));
    const int saved = savedCount(session);
    EXPECT_GT(saved, 0);
    EXPECT_LE(saved, filling + filling / 10) << "saves counted short";
}

// Hears keys, then stays busy until the test says go and for half a second of its own after: long
// enough for the quit watch to look for a close behind the busy main thread.
const char* const kBusy = R"lua(-- busy after it has said so
local input = project_bridge():coreServices():getCore():getInput()
local hearing = {}
function hearing:handleEvent(event) debugPrint("heard " .. event:keyCode()) end
listener = EventHandler(hearing)
input:addEventListener(listener, EVENT.KEYDOWN)
debugPrint("busy")
while not io.open("go") do end
local started = os.clock()
while os.clock() < started + 0.5 do end
debugPrint("free")
)lua";

TEST(LoopingScriptGame, InputWaitingWhileAScriptIsBusyReachesTheGameAfterIt)
{
    TanselSession session({});
    session.writeRoom("busy", {{"screen", "Screen"}, {"onLoad.lua", kBusy}});
    session.start();
    ASSERT_TRUE(session.waitForLog("busy")) << session.output();
    session.pressKey(XK_r);
    session.folder().write("go", "");
    EXPECT_TRUE(session.waitForLog("heard 114")) << session.log();
    EXPECT_EQ(session.closeWindow(), 0) << session.output();
    EXPECT_EQ(session.log().find("interrupted"), std::string::npos) << session.log();
}

TEST(LoopingScriptGame, AQuitRequestDuringALongLoadOfADrawingEndsTheProgramNamingTheDrawing)
{
    TanselSession::Setup setup;
    setup.faults = true;
    TanselSession session(setup);
    // The entry before the drawing, which names nothing, says so just before the drawing loads. The
    // drawing lies on a disk that does not answer: its load lasts as long as the session.
    session.writeMod({{"media/init.txt", "media/big/nothing,media/big/room.svg"}, {"media/big/room.svg", "<svg/>"}});
    session.setFaults("read stall media/big/room.svg");
    session.start();
    ASSERT_TRUE(session.waitForOutput("Room entry \"media/big/nothing\" not loaded: not found\n")) << session.output();
    EXPECT_EQ(session.endBySignal(SIGTERM), QuitWatch::kOverdueStatus) << session.output();
    EXPECT_EQ(occurrences(session.log(), overdueLine(false, "loading media/big/room.svg")), 1) << session.log();
    EXPECT_EQ(occurrences(session.output(), overdueLine(false, "loading media/big/room.svg")), 1) << session.output();
}

} // namespace
