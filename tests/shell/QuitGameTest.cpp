// Quitting the real program: a game that quits from its update runs no frame after (nothing its
// scripts make reaches a GL context that is gone), and a quit leaves no sound device open. The
// game's own quit loses nothing the game does on its way out: every script of the delivery or the
// frame under way runs, and a save begun after the quit is written whole whatever its size.
#include "TanselSession.h"
#include "quit_watch.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::occurrences;
using KorvTest::TanselSession;

TEST(QuitGame, NoFrameRunsAfterTheUpdateThatQuits)
{
    TanselSession session(TanselSession::debugGame("quit"));
    session.start();
    ASSERT_TRUE(session.waitForLog("quit room running")) << session.output();
    session.pressKey(XK_q);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_EQ(session.log().find("a frame ran after Quit"), std::string::npos) << session.log();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
}

// OpenAL says "alc_cleanup: 1 device not closed" as it unloads after a device was left open.
TEST(QuitGame, TheDemoRoomQuitByF4EndsWithTheSoundDeviceClosed)
{
    TanselSession session({});
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output();
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_NE(session.output().find("OpenAL initialized...\n"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("alc_cleanup"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("not closed"), std::string::npos) << session.output();
}

// A table of `rows` rows, saved as before.xml as the game loads; saveProgress() saves it again as
// progress.xml, saying so before and after; hear(dispatcher, code, f) calls f at each event of the
// code, by a listener of its own, and hearClicks(f) at each click; busy(s) runs s seconds of the
// program's CPU time.
std::string savingSetup(int rows)
{
    return "local bridge = project_bridge()\nprogress = {}\nfor i = 1, " + std::to_string(rows)
        + " do progress[i] = \"row \" .. i end\n"
          R"lua(bridge:saveTableIntoFile("before.xml", "progress", progress)
function quit() bridge:Quit() end
function saveProgress()
	debugPrint("saving")
	bridge:saveTableIntoFile("progress.xml", "progress", progress)
	debugPrint("saved after Quit")
end
listeners = {}
function hear(dispatcher, code, heard)
	local listener = {}
	function listener:handleEvent() heard() end
	listener.handler = EventHandler(listener)
	dispatcher:addEventListener(listener.handler, code)
	listeners[#listeners + 1] = listener
end
local input = bridge:coreServices():getCore():getInput()
function hearClicks(heard) hear(input, EVENT.MOUSEDOWN, heard) end
function busy(seconds)
	local started = os.clock()
	while os.clock() < started + seconds do end
end
)lua";
}

// Rows enough for a save (about 10 MB) that lasts well beyond half a second in either build.
constexpr int kLargeRows = 400000;
constexpr int kSmallRows = 1000;

struct QuitCase {
    const char* name;
    // The room entries after the setup, each with its files, below media/.
    TanselSession::Files entries;
    int rows;
    // The quit comes at a click, once the log says "ready"; otherwise by itself.
    bool click;
    // How busy the machine is from the click on: the program has a tenth of a CPU
    // (TanselSession::starve), or shares one with its X server and two busy processes
    // (TanselSession::crowd).
    enum class Load { idle, starved, crowded };
    Load load = Load::idle;
};

const char* const kFrameAfterQuit = "if saved then debugPrint(\"a frame ran after Quit\") end\n";

const QuitCase kQuitCases[] = {
    {"a click's handler quits, then saves a large table",
        {{"a/onLoad.lua", "hearClicks(function() quit() saveProgress() end) debugPrint(\"ready\")\n"}}, kLargeRows,
        true},
    {"the first listener of a click quits, the second saves",
        {{"a/onLoad.lua", "hearClicks(quit) hearClicks(saveProgress) debugPrint(\"ready\")\n"}}, kSmallRows, true},
    {"the first listener of a click quits, the second runs a fifth of a second of script, then saves, on a tenth "
     "of a CPU",
        {{"a/onLoad.lua",
            "hearClicks(quit) hearClicks(function() busy(0.2) saveProgress() end) debugPrint(\"ready\")\n"}},
        kSmallRows, true, QuitCase::Load::starved},
    {"a click's handler saves, then quits, on a CPU shared with the X server and two busy processes",
        {{"a/onLoad.lua", "hearClicks(function() saveProgress() quit() end) debugPrint(\"ready\")\n"}}, kSmallRows,
        true, QuitCase::Load::crowded},
    {"both listeners of a click quit, the second then saves",
        {{"a/onLoad.lua", "hearClicks(quit) hearClicks(function() quit() saveProgress() end) debugPrint(\"ready\")\n"}},
        kSmallRows, true},
    {"the first listener of a timer quits, the second saves",
        {{"a/onLoad.lua",
             "timer = Timer(true, 0) hear(timer, 0, quit)\n"
             "hear(timer, 0, function() saved = true saveProgress() end)\n"},
            {"a/onUpdate.lua", kFrameAfterQuit}},
        kSmallRows, false},
    {"an update quits in a coroutine, the next entry's update saves",
        {{"a/onUpdate.lua", "if not quitting then quitting = true coroutine.wrap(quit)() end\n"},
            {"b/onUpdate.lua",
                "if saved then debugPrint(\"a frame ran after Quit\")\n"
                "elseif quitting then saved = true saveProgress() end\n"}},
        kSmallRows, false},
    {"a load script quits, the next entry's saves",
        {{"a/onLoad.lua", "quit()\n"}, {"b/onLoad.lua", "saved = true saveProgress()\n"},
            {"b/onUpdate.lua", kFrameAfterQuit}},
        kSmallRows, false},
};

// The files of a game: the setup entry, then the case's, listed in that order by media/init.txt.
TanselSession::Files quittingGame(const TanselSession::Files& entries, int rows)
{
    TanselSession::Files files = {{"media/setup/onLoad.lua", savingSetup(rows)}};
    std::string list = "media/setup";
    for (const auto& [path, text] : entries) {
        const std::string entry = "media/" + path.substr(0, path.find('/'));
        if (list.find("," + entry) == std::string::npos)
            list += "," + entry;
        files.push_back({"media/" + path, text});
    }
    files.push_back({"media/init.txt", list + "\n"});
    return files;
}

// The table saved after the quit is the one saved before it, byte for byte.
void expectProgressSaved(const TanselSession& session)
{
    const std::string before = KorvTest::readFile(session.folder().file("before.xml"));
    const std::string after = KorvTest::readFile(session.folder().file("progress.xml"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before) << "progress.xml differs from before.xml";
}

class QuittingGame : public testing::TestWithParam<QuitCase> {};

TEST_P(QuittingGame, EveryScriptOfTheQuittingDeliveryOrFrameRunsAndASaveAfterTheQuitIsWrittenWhole)
{
    const QuitCase& quitting = GetParam();
    TanselSession session({});
    session.writeMod(quittingGame(quitting.entries, quitting.rows));
    session.start();
    if (quitting.click) {
        ASSERT_TRUE(session.waitForLog("ready")) << session.output() << session.log();
        if (quitting.load == QuitCase::Load::starved)
            session.starve();
        else if (quitting.load == QuitCase::Load::crowded)
            session.crowd();
        session.click(100, 100);
    }
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_EQ(occurrences(session.log(), "saved after Quit"), 1) << session.log();
    expectProgressSaved(session);
    EXPECT_EQ(session.log().find("a frame ran after Quit"), std::string::npos) << session.log();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
    EXPECT_EQ(session.output().find("did not end"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
}

INSTANTIATE_TEST_SUITE_P(QuitGame, QuittingGame, testing::ValuesIn(kQuitCases),
    [](const testing::TestParamInfo<QuitCase>& info) { return KorvTest::caseNameOf(info.param.name); });

// An exit handler of a library that never returns (as a GL driver's that waits on a thread of its
// own) holds no end: the game's own quit ends with status 0, what it saved in place.
TEST(QuitGame, AnExitHandlerThatNeverReturnsHoldsNoEnd)
{
    TanselSession::Setup setup;
    setup.faults = true;
    TanselSession session(setup);
    session.setFaults("exit stall");
    session.writeMod(quittingGame(
        {{"a/onLoad.lua", "hearClicks(function() quit() saveProgress() end) debugPrint(\"ready\")\n"}}, kSmallRows));
    session.start();
    ASSERT_TRUE(session.waitForLog("ready")) << session.output() << session.log();
    session.click(100, 100);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_EQ(occurrences(session.log(), "saved after Quit"), 1) << session.log();
    expectProgressSaved(session);
    EXPECT_EQ(session.output().find("did not end"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
}

// A close from outside during a save begun after the game's quit still ends the program within
// the deadline: the script stops at its next step (the save written whole, or not at all where
// that step comes inside it), or the program ends at the deadline with its line, leaving the
// file whole or not there.
TEST(QuitGame, AWindowCloseDuringASaveAfterTheQuitEndsTheProgram)
{
    TanselSession session({});
    session.writeMod(quittingGame(
        {{"a/onLoad.lua", "hearClicks(quit) hearClicks(saveProgress) debugPrint(\"ready\")\n"}}, kLargeRows));
    session.start();
    ASSERT_TRUE(session.waitForLog("ready")) << session.output() << session.log();
    session.click(100, 100);
    ASSERT_TRUE(session.waitForLog("saving")) << session.output() << session.log();
    const int status = session.closeWindow();
    if (status == QuitWatch::kOverdueStatus) {
        EXPECT_EQ(occurrences(session.log(), "did not end within 2 seconds"), 1) << session.log();
    } else {
        EXPECT_EQ(status, 0) << session.output();
        EXPECT_EQ(session.output().find("did not end"), std::string::npos) << session.output();
    }
    if (!KorvTest::readFile(session.folder().file("progress.xml")).empty()) {
        expectProgressSaved(session);
    } else if (status == 0) {
        EXPECT_NE(session.log().find("interrupted by a quit request"), std::string::npos) << session.log();
    }
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
}

} // namespace
