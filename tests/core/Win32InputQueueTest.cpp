/*
 * Drives the Win32 core's input path with synthetic messages and direct handler calls, then checks
 * the events that reach the fixture's recorder. Input passes through two stages: the message pump
 * or a handle call queues records, and a later Update or checkEvents turns them into events
 * stamped with the core's clock. Tests therefore queue first, drain second and read recorder.seen
 * last. Events are compared by raw code, for instance 1037 for a key press and 1038 for a release.
 */
#include "KorvSDLEvents.h"
#include "KorvWin32TestCore.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace KorvTest;

class Win32InputQueue : public KorvTest::Win32CoreFixture {
protected:
    void SetUp() override { openCore(); }

    // One pass of the shell: the pending messages, then one frame at the clock's time.
    void runFrame(uint32_t at)
    {
        // The pump fills the queue and Update empties it. The clock is set before Update because
        // events take the time of the drain.
        pumpMessages();
        core->clock = at;
        ASSERT_TRUE(core->Update());
    }
};

struct ExpectedKey {
    int code;
    Korvid::KorvKEY key;
    char16_t character;
};

TEST_F(Win32InputQueue, KeyPressesBecomeKeyEventsWithTheirCharactersAtTheNextFrame)
{
    pushKey(SDL_KEYDOWN, SDLK_a);
    pushText("a");
    pushKey(SDL_KEYUP, SDLK_a);
    pushText("q"); // no key press waits for it: dropped
    pushKey(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT);
    pushText("A");
    pushKey(SDL_KEYDOWN, SDLK_f);
    pushText("\xd0\x96"); // a Cyrillic letter beyond 8 bits
    pushKey(SDL_KEYDOWN, SDLK_F1);
    // No pushText follows Ctrl+C, yet its event must carry control character 3. Return likewise
    // carries 13.
    pushKey(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL);
    pushKey(SDL_KEYDOWN, SDLK_RCTRL);
    pushKey(SDL_KEYDOWN, SDLK_LCTRL);
    pushKey(SDL_KEYDOWN, SDLK_x, KMOD_LALT); // a system key: no input
    pushKey(SDL_KEYDOWN, SDLK_F10); // likewise
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYDOWN, SDLK_PAGEUP);

    pumpMessages();
    EXPECT_TRUE(recorder.seen.empty()) << "the queue is drained by the frame, not by the window procedure";
    core->clock = 4242;
    ASSERT_TRUE(core->Update());

    // Twelve key messages give ten events, because Alt+X and F10 leave none. A release carries
    // character 0, and the UTF-8 bytes d0 96 arrive as the single unit 0x0416.
    const ExpectedKey expected[] = {
        {1037, 97, u'a'},
        {1038, 97, 0},
        {1037, 97, u'A'},
        {1037, 102, u'\u0416'},
        {1037, 282, 0},
        {1037, 99, 3},
        {1037, 305, 0},
        {1037, 306, 0},
        {1037, 13, 13},
        {1037, 280, 0},
    };
    ASSERT_EQ(recorder.seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const SeenInput& seen = recorder.seen[i];
        EXPECT_EQ(seen.code, expected[i].code) << i;
        EXPECT_EQ(seen.key, expected[i].key) << i;
        EXPECT_EQ(seen.character, expected[i].character) << i;
        EXPECT_EQ(seen.timestamp, 4242) << "stamped at the drain, not at the press";
    }
    // The second press of A and the press of right Ctrl have no release after them, so both keys
    // still count as held.
    EXPECT_TRUE(core->getInput()->getKeyState(97));
    EXPECT_TRUE(core->getInput()->getKeyState(305));
}

TEST_F(Win32InputQueue, MouseMovesClicksAndWheelComeOutInOrderWithTheirDeltas)
{
    pushMotion(0, 0);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0);
    pushMotion(100, 50);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300); // where the mouse never moved
    pushMotion(110, 45);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 45);
    pushWheel(1);
    // Only the direction shows in the result: two steps down make one event with code 1032.
    pushWheel(-2);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 110, 45);
    runFrame(777);

    // Buttons and wheel steps repeat the position and delta of the last move, so the press sent at
    // (300, 300) reports (100, 50). Deltas run from move to move: (100, 50) to (110, 45) gives
    // (10, -5). Buttons count 0 for left, 1 for right and 2 for middle.
    const struct {
        int code;
        int button;
        double x, y;
        double deltaX, deltaY;
    } expected[] = {
        {1026, 0, 0, 0, 1, 1}, // from the starting point (-1, -1)
        {1024, 1, 0, 0, 1, 1},
        {1026, 0, 100, 50, 100, 50},
        {1024, 0, 100, 50, 100, 50},
        {1026, 0, 110, 45, 10, -5},
        {1025, 0, 110, 45, 10, -5},
        {1031, 0, 110, 45, 10, -5},
        {1032, 0, 110, 45, 10, -5},
        {1025, 2, 110, 45, 10, -5},
    };
    ASSERT_EQ(recorder.seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const SeenInput& seen = recorder.seen[i];
        EXPECT_EQ(seen.code, expected[i].code) << i;
        EXPECT_EQ(seen.position.x, expected[i].x) << i;
        EXPECT_EQ(seen.position.y, expected[i].y) << i;
        EXPECT_EQ(seen.delta.x, expected[i].deltaX) << i;
        EXPECT_EQ(seen.delta.y, expected[i].deltaY) << i;
        EXPECT_EQ(seen.timestamp, 777) << i;
        if (seen.code == 1024 || seen.code == 1025) {
            EXPECT_EQ(seen.mouseButton, expected[i].button) << i;
        }
    }
    // The right button was never released, while the left one went down and up within the same
    // drain.
    EXPECT_TRUE(core->getInput()->getMouseButtonState(1));
    EXPECT_FALSE(core->getInput()->getMouseButtonState(0));
}

TEST_F(Win32InputQueue, EachFrameDrainsOnlyWhatArrivedBeforeIt)
{
    pushKey(SDL_KEYDOWN, SDLK_1);
    runFrame(2000);
    pushKey(SDL_KEYUP, SDLK_1);
    runFrame(2016);
    // A frame with no new input must not deliver old events again, so the count stays at two.
    runFrame(2032);

    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].code, 1037);
    EXPECT_EQ(recorder.seen[0].timestamp, 2000);
    EXPECT_EQ(recorder.seen[1].code, 1038);
    EXPECT_EQ(recorder.seen[1].timestamp, 2016);
}

TEST_F(Win32InputQueue, WarpedCursorIsWhereTheNextDeltaStarts)
{
    // Away from where other windows open, since the system pointer really moves.
    SetWindowPos(view->hwnd, nullptr, 1000, 800, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The warp itself queues no event but moves the reference point, so a move to (15, 20) has a
    // delta of 5 and 0.
    core->warpCursor(10, 20);
    core->handleMouseMove(MAKELPARAM(15, 20), 0);
    core->checkEvents();

    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].delta.x, 5);
    EXPECT_EQ(recorder.seen[0].delta.y, 0);
}

TEST_F(Win32InputQueue, CoordinatesAreSigned16BitHalvesOfTheMessage)
{
    // The cast stores -5 as 65531 in the low word. Only a signed reading of that half gives -5
    // back.
    core->handleMouseMove(MAKELPARAM(static_cast<WORD>(-5), 70), 0);
    core->handleMouseWheel(MAKELPARAM(1, 2), static_cast<WPARAM>(MAKELPARAM(0, 0)));
    core->checkEvents();

    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].position.x, -5);
    EXPECT_EQ(recorder.seen[0].position.y, 70);
    EXPECT_EQ(recorder.seen[1].code, 1031) << "a wheel delta of 0 counts as up";
}

// A listener that causes a new record while the queue is drained.
class EchoingListener : public Korvid::EventHandler {
public:
    explicit EchoingListener(Korvid::Win32Core* core)
        : core(core)
    {
    }
    void handleEvent(Korvid::Event*) override
    {
        // Echoes once only. The new record is handled within the same drain, so the counter keeps
        // the listener from adding more.
        if (echoes++ == 0)
            core->handleKeyUp(0, 'B');
    }
    int echoes = 0;

private:
    Korvid::Win32Core* core;
};

TEST_F(Win32InputQueue, RecordsQueuedByListenersDuringTheDrainAreDeliveredInTheSameDrain)
{
    EchoingListener echo(core.get());
    core->getInput()->addEventListener(&echo, Korvid::EVENT_KEYDOWN);
    core->handleKeyDown(0, 'A', u'a');
    core->checkEvents();

    // The release queued from inside the listener comes after the press that caused it, without a
    // second checkEvents.
    EXPECT_EQ(recorder.codes(), (std::vector<int>{1037, 1038}));
    EXPECT_EQ(recorder.seen[1].key, 98);
    recorder.seen.clear();
    core->checkEvents();
    EXPECT_TRUE(recorder.seen.empty()) << "the queue is empty after a drain";
}

} // namespace
