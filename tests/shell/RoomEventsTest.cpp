/*
 * Sends synthetic keys and clicks to a loaded room and judges the outcome by the log, the room's
 * function maps and the listeners of the core's input. Tests write a drawing, load it through the
 * fixture, feed input and compare the printed words, whose order is the order in which the scripts
 * ran. The click tests change the registered handlers from inside a running handler; the key tests
 * follow a room through F4, F8, death and deletion. A room made during an event loads only in the
 * following frame, so frame() comes before its output is expected.
 */
#include "RoomFixture.h"

#include "KorvidTemplateApp.h"
#include "dos.h"
#include "program.h"
#include "room.h"
#include "terminal.h"

#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvImage.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "KorvidView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Counts the events it receives.
struct CountingListener : Korvid::EventHandler {
    void handleEvent(Korvid::Event*) override { ++count; }
    int count = 0;
};

// Rooms driven by keys and clicks.
class RoomEvents : public KorvTest::RoomFixture {
protected:
    void writeRoom(const std::string& body, const std::string& rootAttributes = "")
    {
        writeContent("media/room.svg", drawing(body, rootAttributes));
    }

    // Two squares over the same spot, each with a click script.
    void writeOverlappingPair(const std::string& firstScript, const std::string& secondScript)
    {
        // The scripts end up inside double-quoted attributes, so they may quote only with single
        // quotes.
        writeRoom("<rect id=\"first\" x=\"100\" y=\"100\" width=\"100\" height=\"100\" korvid:onClick=\"" + firstScript
            + "\"/><rect id=\"second\" x=\"100\" y=\"100\" width=\"100\" height=\"100\" korvid:onClick=\""
            + secondScript + "\"/>");
    }
};

TEST_F(RoomEvents, ClickScriptsThatRemoveTheOtherHandlerOrEntityDuringTheWalkAreSafe)
{
    // Both scripts of a pair do the same to each other, so the outcome holds whichever of the two
    // overlapping entities the walk reaches first.
    const std::pair<const char*, const char*> scripts[] = {
        {"debugPrint('first') forget('second')", "debugPrint('second') forget('first')"},
        {"debugPrint('first') delete_entity('second')", "debugPrint('second') delete_entity('first')"},
        {"debugPrint('first') set_click('second', 'debugPrint(2)') set_click('first', 'debugPrint(1)')",
            "debugPrint('second') set_click('first', 'debugPrint(1)') set_click('second', 'debugPrint(2)')"},
    };
    for (const auto& [first, second] : scripts) {
        writeOverlappingPair(first, second);
        // The log grows across the cases; lines past this count belong to the current press.
        const std::size_t before = logLines().size();
        room_auto* room = loadRoom("media/room.svg");
        // Only the press is sent before the checks, because a release over a pressed entity runs
        // click functions as well.
        mouseButton(150, 150, true);
        Lines ran = logLines();
        ran.erase(ran.begin(), ran.begin() + static_cast<std::ptrdiff_t>(before));
        // Forgetting or deleting leaves one function and one line. With set_click both entities
        // stay registered: if "first" runs first it prints "first" and gives the other
        // debugPrint(2), so the walk goes on to print "2".
        const bool replaced = std::string(first).find("set_click") != std::string::npos;
        ASSERT_EQ(ran.size(), replaced ? 2u : 1u) << first << "\nthe walk reaches only what is still registered";
        if (replaced) {
            EXPECT_EQ(ran[1], ran[0] == "first" ? "2" : "1") << "the other entity runs its new function";
        }
        EXPECT_EQ(room->onClickFunctions.size(), replaced ? 2u : 1u) << first;
        mouseButton(150, 150, false);
        room->die();
        frame();
    }
}

TEST_F(RoomEvents, HandlersAndNamesOfADeletedEntityAreDropped)
{
    // The door is not static, so it is also entered in idMap; for a static shape the idMap check
    // below would hold without proving anything.
    writeRoom("<rect id=\"door\" x=\"100\" y=\"100\" width=\"100\" height=\"100\" korvid:isStatic=\"0\" "
              "korvid:onClick=\"debugPrint('door')\" korvid:onCollide=\"debugPrint('bump')\"/>");
    room_auto* room = loadRoom("media/room.svg");
    Korvid::Entity* door = named("door");
    ASSERT_NE(door, nullptr);
    // The door leaves the screen before it is deleted, so the screen keeps no pointer to it. The
    // room is not told: the deletion alone has to clear its four maps.
    room->screen->removeChild(static_cast<Korvid::ScreenEntity*>(door));
    delete door;
    EXPECT_TRUE(room->onClickFunctions.empty());
    EXPECT_TRUE(room->onCollideFunctions.empty());
    EXPECT_TRUE(room->nameMap.empty());
    EXPECT_TRUE(room->idMap.empty());
    click(150, 150);
    EXPECT_THAT(logText(), Not(HasSubstr("door")));
}

TEST_F(RoomEvents, EntityDeletedByItsOwnClickScriptEndsTheWalkCleanly)
{
    writeRoom("<rect id=\"door\" x=\"100\" y=\"100\" width=\"100\" height=\"100\" "
              "korvid:onClick=\"debugPrint('door') delete_entity('door')\"/>");
    room_auto* room = loadRoom("media/room.svg");
    click(150, 150);
    // A click is a press and a release. The press prints and deletes the door, so the release
    // finds nothing to run and one line remains.
    EXPECT_THAT(logLines(), ElementsAre("door"));
    EXPECT_TRUE(room->pressed.empty());
}

TEST_F(RoomEvents, BailFromAClickScriptDropsEveryFunction)
{
    writeRoom("<rect x=\"100\" y=\"100\" width=\"100\" height=\"100\" korvid:onClick=\"debugPrint('door') "
              "bail_room()\"/>",
        "korvid:onUpdate=\"debugPrint('update')\"");
    room_auto* room = loadRoom("media/room.svg");
    click(150, 150);
    frame();
    EXPECT_TRUE(room->bailed);
    // "update" comes from the frame inside loadRoom and "door" from the press. The release and the
    // extra frame add nothing once the room has bailed.
    EXPECT_THAT(logLines(), ElementsAre("update", "door"));
}

TEST_F(RoomEvents, RoomMadeDuringAClickDoesNotHearThatClick)
{
    writeRoom("<rect x=\"100\" y=\"100\" width=\"100\" height=\"100\" korvid:onClick=\"debugPrint('door ' .. "
              "tostring(oc_down)) rebirth_room()\"/>");
    debugMode = true;
    room_auto* first = loadRoom("media/room.svg");
    click(150, 150);
    EXPECT_TRUE(first->done);
    // The press restarts the room; the release of the same click arrives before the new room has
    // had its frame and goes unanswered.
    EXPECT_THAT(logLines(), ElementsAre("door true"));
    frame();
    ASSERT_NE(room_auto::singleton(), first);
    click(150, 150);
    EXPECT_THAT(logLines(), ElementsAre("door true", "door true"));
}

// Rooms without any shapes whose load and close scripts print, so the log shows each room's
// lifetime.
class RoomKeys : public RoomEvents {
protected:
    room_auto* loadKeyRoom()
    {
        writeRoom("", "korvid:onLoad=\"debugPrint('load')\" korvid:onClose=\"debugPrint('close')\"");
        return loadRoom("media/room.svg");
    }
};

TEST_F(RoomKeys, F4InDebugModeClosesAndReloadsTheSameListOnce)
{
    debugMode = true;
    room_auto* first = loadKeyRoom();
    CountingListener later;
    // Registered after the room has loaded, so it stands behind the room's own key listener in the
    // dispatch.
    core.getInput()->addEventListener(&later, Korvid::EVENT_KEYDOWN);
    pressKey(Korvid::KEY_F4);
    EXPECT_TRUE(first->done);
    EXPECT_EQ(later.count, 0) << "cleared from inside the dispatch before it was reached";
    room_auto* second = room_auto::singleton();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->fileList, first->fileList);
    EXPECT_THAT(logLines(), ElementsAre("load", "close")) << "the new room loads after the F4's delivery";
    frame();
    EXPECT_THAT(logLines(), ElementsAre("load", "close", "load")) << "the new room does not take the same F4";
    // The old pointer is only compared here, never followed, since the room it pointed to is gone
    // by now.
    EXPECT_EQ(std::count(automata.begin(), automata.end(), first), 0) << "the dead room is deleted by the frame";
    pressKey(Korvid::KEY_F4);
    frame();
    EXPECT_THAT(logLines(), ElementsAre("load", "close", "load", "close", "load"));
}

TEST_F(RoomKeys, F4OutsideDebugModeQuitsThroughTheWindow)
{
    // A real but hidden window, needed because the quit request travels as a window message.
    Korvid::KorvidView view(GetModuleHandle(nullptr), SW_HIDE, u"TANSEL");
    appView = &view;
    room_auto* room = loadKeyRoom();
    pressKey(Korvid::KEY_F4);
    MSG message;
    bool closing = false;
    // Empties the whole queue and remembers whether a WM_CLOSE for this window was in it. The
    // messages are not dispatched, so the window still exists and is destroyed by hand below.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        closing = closing || (message.message == WM_CLOSE && message.hwnd == view.hwnd);
    appView = nullptr;
    DestroyWindow(view.hwnd);
    // Removes what the destruction itself posted, so it does not stay in the thread's queue for
    // later tests.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {}
    EXPECT_TRUE(closing);
    EXPECT_FALSE(room->done);
    EXPECT_EQ(room_auto::singleton(), room);
    EXPECT_THAT(logLines(), ElementsAre("load"));
}

TEST_F(RoomKeys, DeathRunsTheCloseScriptsOnceAndResetsTheInputListeners)
{
    startConsole(true, 1280, 720);
    CountingListener foreign;
    core.getInput()->addEventListener(&foreign, Korvid::EVENT_KEYDOWN);
    room_auto* room = loadKeyRoom();
    room->die();
    // The second call must not run the close script again.
    room->die();
    EXPECT_THAT(logLines(), ElementsAre("load", "close"));
    pressKey(Korvid::KEY_TAB);
    EXPECT_EQ(foreign.count, 0) << "listeners of the input state do not survive a room";
    EXPECT_FALSE(console->hidden) << "the console listens again";
    pressKey(Korvid::KEY_F4);
    EXPECT_EQ(room_auto::singleton(), room) << "a dead room takes no keys";
}

TEST_F(RoomKeys, RoomDeletedWithoutDyingLeavesTheInputState)
{
    room_auto* room = loadKeyRoom();
    // Deleting skips die(), yet the current room must be cleared. The key and the click that
    // follow have no expectation of their own: they must pass without reaching the deleted room.
    delete room;
    EXPECT_EQ(room_auto::singleton(), nullptr);
    pressKey(Korvid::KEY_F4);
    click(10, 10);
}

// A renderer whose frame is one known picture.
class PictureRenderer : public KorvTest::TextureRenderer {
public:
    Korvid::Made<Korvid::Image> renderScreenToImage() override
    {
        ++reads;
        // Two RGBA pixels, red then blue, so that a swap of channels or pixels would show in the
        // saved file.
        unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
        return new Korvid::Image(pixels, 2, 1, Korvid::Image::IMAGE_RGBA);
    }
    int reads = 0;
};

std::vector<std::string> screenshots()
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::current_path())) {
        const std::string name = item.path().filename().string();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (name.rfind("Screenshot ", 0) == 0)
            names.push_back(name);
    }
    return names;
}

TEST_F(RoomKeys, F8SavesTheFrameAsAPngNamedAfterTheTime)
{
    PictureRenderer picture;
    Korvid::CoreServices::getInstance()->setRenderer(&picture);
    loadKeyRoom();
    pressKey(Korvid::KEY_F8);
    // The fixture's renderer goes back before the first check, as an ASSERT may leave the test
    // early and the picture renderer is a local.
    Korvid::CoreServices::getInstance()->setRenderer(&renderer);
    EXPECT_EQ(picture.reads, 1);
    const std::vector<std::string> names = screenshots();
    // The count covers the whole working directory, so it must hold no screenshot before the test
    // starts.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_THAT(names[0],
        ::testing::MatchesRegex("Screenshot [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2}\\.png"));
    Korvid::Image saved(names[0]);
    ASSERT_TRUE(saved.isLoaded());
    ASSERT_EQ(saved.getWidth(), 2);
    EXPECT_EQ(saved.getPixels()[0], 255);
    // Byte 6 is the blue of the second pixel: 4 bytes for the first pixel, then offset 2.
    EXPECT_EQ(saved.getPixels()[6], 255);
}

} // namespace
