/*
 * Checks how a room is built from its file list and how its scripts, clicks and collisions run
 * afterwards. Tests write small content files, load them through the fixture and compare log lines
 * with the room's maps, screen and scene. The first fixture covers folders, overlays and drawings
 * on a plain screen; the one derived from it adds a Box2D world that tests step by hand through
 * the screen's Update(). Since loading already runs one frame, the first update output is in the
 * log when loadRoom() returns.
 */
#include "RoomFixture.h"

#include "program.h"
#include "room.h"
#include "storedfunc.h"
#include "terminal.h"

#include "KorvCoreInput.h"
#include "KorvObject.h"
#include "KorvPhysicsScreen.h"
#include "KorvPhysicsScreenEntity.h"
#include "KorvScene.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "KorvScreenLabel.h"
#include "KorvTestSupport.h"

#include <box2d/box2d.h>
#include <lua.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// A hall of three entries: a folder of snippets, an overlay and a drawing. Every script
// writes what ran to the log.
class Rooms : public KorvTest::RoomFixture {
protected:
    // Mixes both separators on purpose: a line end after the first entry and a comma after the
    // second.
    static constexpr const char* kHall = "media/hall\nmedia/hall.xml,media/hall.svg";

    void writeHall()
    {
        // Prints both counters, so that a load script can be seen to run at 0 while the update of
        // the same frame already sees 1.
        writeContent("media/hall/onLoad.lua", "debugPrint('folder load ' .. global_ticks .. ' ' .. ticks)");
        writeContent("media/hall/onUpdate.lua", "debugPrint('folder update ' .. ticks)");
        writeContent("media/hall/onClose.lua", "debugPrint('folder close')");
        // This folder is not in kHall; a test has to list it to give the lamp a click function.
        writeContent("media/lamps/entity/lamp/onClick.lua", "debugPrint('lamp')");
        // The overlay addresses the drawing's "window" by name. That shape has no click attribute
        // of its own, so a click line from it proves the overlay was applied.
        writeContent(
            "media/hall.xml", "<overlay><entity><window onClick=\"debugPrint('window')\"/></entity></overlay>");
        // Six elements with different roles: the door has a working click script, the wall one
        // that is not Lua, window and lamp have none, the ghost is the only shape that is not
        // static, and the sign is a text.
        writeContent("media/hall.svg",
            drawing("<rect id=\"door\" x=\"100\" y=\"100\" width=\"200\" height=\"100\" "
                    "korvid:onClick=\"debugPrint('door ' .. tostring(oc_down) .. ' ' .. oc_x .. ' ' .. oc_y)\"/>"
                    "<rect id=\"window\" x=\"500\" y=\"100\" width=\"100\" height=\"100\"/>"
                    "<rect id=\"lamp\" x=\"700\" y=\"100\" width=\"100\" height=\"100\"/>"
                    "<rect id=\"wall\" x=\"900\" y=\"100\" width=\"100\" height=\"100\" korvid:onClick=\"not lua\"/>"
                    "<rect id=\"ghost\" x=\"900\" y=\"400\" width=\"50\" height=\"50\" korvid:isVisible=\"0\" "
                    "korvid:isStatic=\"0\"/>"
                    "<text id=\"sign\" x=\"100\" y=\"400\" style=\"font-size:20px\">Hello</text>",
                "korvid:onLoad=\"debugPrint('svg load')\" korvid:onUpdate=\"debugPrint('svg update')\" "
                "korvid:onClose=\"debugPrint('svg close')\""));
    }
};

TEST_F(Rooms, FileListOfFolderOverlayAndDrawingLoadsAndRunsTheLoadScriptsInOrder)
{
    writeHall();
    room_auto* room = loadRoom(kHall);
    EXPECT_EQ(room_auto::singleton(), room);
    ASSERT_NE(room->screen, nullptr);
    EXPECT_EQ(room->screenClass, "Screen");
    // The dynamic cast tells a plain screen from a physics screen, which is the same type to the
    // room's pointer.
    EXPECT_EQ(dynamic_cast<Korvid::PhysicsScreen*>(room->screen.get()), nullptr);
    EXPECT_EQ(room->scene, nullptr);
    EXPECT_EQ(room->screen->rootEntity.getNumChildren(), 6u);
    EXPECT_TRUE(room->onLoadScripts.empty()) << "the load scripts run once and are dropped";
    // Load scripts run in list order before any update script, all within the one frame of
    // loadRoom(). The overlay has no script of this kind and prints nothing between them.
    EXPECT_THAT(logLines(), ElementsAre("folder load 0 0", "svg load", "folder update 1", "svg update"));
}

TEST_F(Rooms, ClickFunctionsComeFromAttributesOverlaysAndFolderTreesAndBrokenOnesAreDropped)
{
    writeHall();
    room_auto* hall = loadRoom(kHall);
    EXPECT_EQ(hall->onClickFunctions.size(), 2u) << "door and window; the wall's text does not compile";
    EXPECT_TRUE(hall->clickHandlerInstalled);
    // The three clicks hit the middle of the window, the lamp and the wall. Only the window has a
    // function in this room, and it prints twice, for press and release.
    click(550, 150);
    click(750, 150);
    click(950, 150);
    EXPECT_THAT(logLinesStartingWith("window"), ElementsAre("window", "window"));
    EXPECT_THAT(logText(), Not(HasSubstr("LUA ERROR"))) << "a click text that does not compile writes no error line";
    // The hall has to die and be collected by a frame before the next room is made, so that only
    // one room answers the clicks below.
    hall->die();
    frame();

    room_auto* lamps = loadRoom("media/lamps,media/hall.svg");
    EXPECT_EQ(lamps->onClickFunctions.size(), 2u) << "door and lamp";
    click(750, 150);
    // Without the overlay in the list the window has no function, so its count stays at the two
    // lines from the first room.
    click(550, 150);
    EXPECT_THAT(logLinesStartingWith("lamp"), ElementsAre("lamp", "lamp"));
    EXPECT_EQ(logLinesStartingWith("window").size(), 2u);
}

TEST_F(Rooms, ClickTextThatDoesNotCompileIsReportedAndInstallsNoMouseListeners)
{
    startConsole(true, 1280, 720);
    writeContent(
        "media/wall.svg", drawing("<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" korvid:onClick=\"not lua\"/>"));
    room_auto* room = loadRoom("media/wall.svg");
    EXPECT_TRUE(room->onClickFunctions.empty());
    EXPECT_FALSE(room->clickHandlerInstalled);
    // The source name is made of file, line in the drawing and attribute; the ":1:" behind it is
    // Lua's own line count within the attribute's text.
    EXPECT_THAT(logLines(),
        ElementsAre(
            "Error compiling: LUA_ERRSYNTAX", "media/wall.svg (line 1) onClick:1: unexpected symbol near 'not'"));
}

TEST_F(Rooms, PressAndReleaseOverAnEntityRunItsClickFunctionTwiceWithThePositions)
{
    writeHall();
    loadRoom(kHall);
    // The window and the drawing are both 1280 x 720, so the mouse position 150, 120 reaches the
    // script unchanged.
    click(150, 120);
    EXPECT_THAT(logLinesStartingWith("door"), ElementsAre("door true 150 120", "door false 150 120"));
}

TEST_F(Rooms, ReleaseElsewhereOrPressElsewhereRunsTheClickFunctionOnlyForWhatWasHit)
{
    writeHall();
    loadRoom(kHall);
    // The first click presses on the door and releases over empty space, which gives only the
    // "true" line. The second does the reverse and gives nothing, because a release counts only
    // for an entity that was pressed.
    click(150, 120, 600, 600);
    click(600, 600, 150, 120);
    EXPECT_THAT(logLinesStartingWith("door"), ElementsAre("door true 150 120"));
}

TEST_F(Rooms, ShapesAreFoundByIdOnlyWhenNotStaticWhileTextsAlwaysAre)
{
    writeHall();
    room_auto* room = loadRoom(kHall);
    std::vector<std::string> ids;
    for (const auto& entry : room->idMap)
        ids.push_back(entry.first);
    // Door, window, lamp and wall are static shapes and appear only in nameMap, which therefore
    // holds six entries against two here.
    EXPECT_THAT(ids, UnorderedElementsAre("ghost", "sign"));
    EXPECT_EQ(room->nameMap.size(), 6u);
    // Indexing the map adds a null entry for an unknown id, so the ids are collected and compared
    // before this point.
    EXPECT_NE(dynamic_cast<Korvid::ScreenLabel*>(room->idMap["sign"]), nullptr);
    EXPECT_FALSE(room->idMap["ghost"]->visible) << "korvid:isVisible 0 hides the entity";
    EXPECT_TRUE(named("door")->visible);
}

TEST_F(Rooms, UpdateScriptsRunEveryFrameWithTheRoomsFrameCount)
{
    writeHall();
    loadRoom(kHall);
    frame();
    frame();
    // The frame inside loadRoom() counts as the first, and the two calls above make it three.
    EXPECT_THAT(
        logLinesStartingWith("folder update"), ElementsAre("folder update 1", "folder update 2", "folder update 3"));
    EXPECT_EQ(logLinesStartingWith("svg update").size(), 3u);
}

TEST_F(Rooms, UpdateScriptThatDoesNotCompileIsDroppedAndLoadingGoesOn)
{
    // The broken script sits in the first entry, so the test also shows that the rest of its
    // folder and the next entry are still read.
    writeContent("media/broken/onUpdate.lua", "this is not lua");
    writeContent("media/broken/onLoad.lua", "debugPrint('still loaded')");
    writeContent("media/after.svg", drawing("", "korvid:onUpdate=\"debugPrint('after update')\""));
    room_auto* room = loadRoom("media/broken,media/after.svg");
    // The one function left is the drawing's; the folder's was dropped when it failed to compile.
    EXPECT_EQ(room->onUpdateFunctions.size(), 1u);
    EXPECT_THAT(logLines(), ElementsAre("still loaded", "after update"));
}

TEST_F(Rooms, FailingLoadScriptIsReportedAndTheNextOneRuns)
{
    writeContent("media/first.svg", drawing("", "korvid:onLoad=\"error('first fails')\""));
    writeContent("media/second.svg", drawing("", "korvid:onLoad=\"debugPrint('second runs')\""));
    loadRoom("media/first.svg,media/second.svg");
    const Lines lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    // Lua puts the position in front of the text given to error(), so the line is matched by parts
    // instead of as a whole.
    EXPECT_THAT(lines[0], HasSubstr("LUA ERROR: "));
    EXPECT_THAT(lines[0], HasSubstr("first fails"));
    EXPECT_EQ(lines[1], "second runs");
}

TEST_F(Rooms, ListEntriesSplitAtLineEndsAndCommasAndAreNotTrimmed)
{
    struct Case {
        const char* list;
        std::vector<std::string> loaded;
    };
    writeContent("media/a.svg", drawing("", "korvid:onLoad=\"debugPrint('a')\""));
    writeContent("media/b.svg", drawing("", "korvid:onLoad=\"debugPrint('b')\""));
    // Empty pieces, as between "\r" and "\n" or two commas, are passed over. The space in ",
    // media/b.svg" stays part of the path, so that entry loads nothing; a missing file and an
    // unknown extension are skipped in the same way without stopping the list.
    const Case cases[] = {
        {"media/a.svg,media/b.svg", {"a", "b"}},
        {"media/a.svg\r\nmedia/b.svg\n", {"a", "b"}},
        {"\r,,media/b.svg\rmedia/a.svg", {"b", "a"}},
        {"media/a.svg, media/b.svg", {"a"}},
        {"media/a.svg,media/missing.svg,media/readme.txt,media/b.svg", {"a", "b"}},
        {"", {}},
    };
    for (const Case& test : cases) {
        // Earlier cases have left their lines in the log, so only what follows this count is
        // compared.
        const std::size_t before = logLines().size();
        room_auto* room = loadRoom(test.list);
        Lines loaded = logLines();
        loaded.erase(loaded.begin(), loaded.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(loaded, test.loaded) << test.list;
        // Each case ends its room and lets a frame collect it, so the next starts without a
        // current room.
        room->die();
        frame();
    }
}

TEST_F(Rooms, TwoDrawingsShareTheRoomsOneScreen)
{
    writeContent("media/a.svg", drawing("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"));
    writeContent("media/b.svg", drawing("<rect x=\"20\" y=\"0\" width=\"10\" height=\"10\"/>"));
    room_auto* room = loadRoom("media/a.svg,media/b.svg");
    ASSERT_NE(room->screen, nullptr);
    EXPECT_EQ(room->screen->rootEntity.getNumChildren(), 2u);
    // One dispatcher for two drawings: the second drawing adds its rectangle to the screen the
    // first one caused to be made.
    EXPECT_EQ(room->ownedDispatchers.size(), 1u);
}

// A drawing takes rectangles, paths, texts and the editor's arcs; an ellipse or circle
// element is skipped, and the skip is said on the console as well as the error stream.
TEST_F(Rooms, ElementsTheDrawingSkipsAreNamedOnTheConsole)
{
    startConsole(true, 1280, 720);
    writeContent("media/shapes.svg",
        drawing("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
                "<path sodipodi:type=\"arc\" sodipodi:cx=\"50\" sodipodi:cy=\"50\" sodipodi:rx=\"5\" "
                "sodipodi:ry=\"5\" d=\"M 55 50 A 5 5 0 1 1 55 50\"/>"
                "<path d=\"M 100 100 L 120 100 L 110 120 Z\"/>"
                "<text x=\"200\" y=\"200\">Hi</text>"
                "<ellipse cx=\"300\" cy=\"300\" rx=\"10\" ry=\"5\"/><circle cx=\"400\" cy=\"300\" r=\"5\"/>"));
    room_auto* room = loadRoom("media/shapes.svg");
    ASSERT_NE(room->screen, nullptr);
    // Rectangle, arc, path and text make four children; the ellipse and the circle add none.
    EXPECT_EQ(room->screen->rootEntity.getNumChildren(), 4u);
    Lines shown;
    for (Korvid::ScreenLabel* label : console->lineLabels)
        shown.push_back(label->getText().getSTLString());
    EXPECT_THAT(shown, testing::Contains("media/shapes.svg: SVG element \"ellipse\" is not drawn; skipped"));
    EXPECT_THAT(shown, testing::Contains("media/shapes.svg: SVG element \"circle\" is not drawn; skipped"));
}

TEST_F(Rooms, FolderWordsChooseTheScreenAndSceneAndTheFirstEntryThatAsksDecides)
{
    // The leading space and the line end must be trimmed for the word to match. The physics folder
    // also shows that the file may be named with or without ".txt".
    writeContent("media/physics/screen.txt", " PhysicsScreen\r\n");
    writeContent("media/physics/scene", "Scene");
    writeContent("media/other/scene", "Nothing");
    writeContent("media/box.svg", drawing("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"));
    // "Nothing" is no known scene word, so the first folder decides nothing and the physics
    // folder's "Scene" is taken.
    room_auto* physical = loadRoom("media/other,media/physics,media/box.svg");
    EXPECT_NE(dynamic_cast<Korvid::PhysicsScreen*>(physical->screen.get()), nullptr);
    EXPECT_EQ(physical->screenClass, "PhysicsScreen");
    ASSERT_NE(physical->scene, nullptr);
    EXPECT_TRUE(physical->scene->ownsChildren);
    EXPECT_EQ(physical->sceneClass, "Scene");
    EXPECT_TRUE(physical->screen->rootEntity.ownsChildren);
    physical->die();
    frame();

    // With the drawing first, its need for a screen is met by a plain one, and the folder that
    // asks for a physics screen comes too late to change it.
    room_auto* plain = loadRoom("media/box.svg,media/physics");
    EXPECT_EQ(dynamic_cast<Korvid::PhysicsScreen*>(plain->screen.get()), nullptr);
    EXPECT_EQ(plain->screenClass, "Screen");
}

// A physics room: a folder asking for the physics screen, a floor, a falling crate whose
// collision script comes from the folder, and a floater.
class PhysicsRooms : public Rooms {
protected:
    // Loads the pit with extra attributes for crate and floor. The crate's lower edge starts at
    // 520 + 40 = 560 and the floor's top is at 600, so it falls 40 units before the first contact.
    room_auto* loadPit(const std::string& crateAttributes = "", const std::string& floorAttributes = "")
    {
        writeContent("media/pit/screen", "PhysicsScreen");
        // The tree entity/crate/onCollide.lua attaches the script to the entity named "crate", as
        // the lamp's folder does for clicks.
        writeContent("media/pit/entity/crate/onCollide.lua",
            "debugPrint('crate hit ' .. tostring(impact >= 0) .. ' ' .. collision_names())");
        writeContent("media/pit.svg",
            drawing("<rect id=\"floor\" x=\"0\" y=\"600\" width=\"1280\" height=\"40\" " + floorAttributes
                + "/>"
                  "<rect id=\"crate\" x=\"600\" y=\"520\" width=\"40\" height=\"40\" korvid:isStatic=\"0\" "
                + crateAttributes
                + "/>"
                  "<rect id=\"cloud\" x=\"100\" y=\"100\" width=\"80\" height=\"40\" korvid:isFloater=\"1\" "
                  "korvid:onClick=\"debugPrint('cloud')\"/>"));
        // Registered before loading, so the function exists from the room's first frame on.
        lua_State* L = console->lua();
        lua_pushcfunction(L, collisionNames);
        lua_setglobal(L, "collision_names");
        return loadRoom("media/pit,media/pit.svg");
    }

    // Steps the room's world until the log holds the text, at most `steps` times.
    void stepUntilLogged(room_auto* room, const std::string& text, int steps = 240)
    {
        // The limit turns a collision that never happens into a failed check instead of an endless
        // loop. The whole log is searched, so text that is already there ends the loop before the
        // first step.
        for (int i = 0; i < steps && logText().find(text) == std::string::npos; ++i)
            room->screen->Update();
    }

    // The body of the named entity of the room's physics screen, or null.
    static const b2Body* bodyOf(room_auto* room, const std::string& name)
    {
        auto* world = dynamic_cast<Korvid::PhysicsScreen*>(room->screen.get());
        Korvid::PhysicsScreenEntity* tracked =
            world ? world->getPhysicsByScreenEntity(static_cast<Korvid::ScreenEntity*>(named(name))) : nullptr;
        return tracked ? tracked->getBody() : nullptr;
    }

    // Script function: the names of the room's collideA and collideB.
    static int collisionNames(lua_State* L)
    {
        room_auto* room = room_auto::singleton();
        const std::string a = room->collideA ? room->nameMap[room->collideA] : "none";
        const std::string b = room->collideB ? room->nameMap[room->collideB] : "none";
        // Lua copies the string, so the temporary may end with this statement.
        lua_pushstring(L, (a + " " + b).c_str());
        return 1;
    }
};

TEST_F(PhysicsRooms, ShapesBecomeBodiesWithTheirAttributesAndFloatersGetNone)
{
    // Three ways to give a number: "0.5" is taken whole, "2x" gives 2 from its leading digits, and
    // "nan" is refused in favour of the default.
    room_auto* room = loadPit("korvid:friction=\"0.5\" korvid:density=\"2x\" korvid:restitution=\"nan\"");
    auto* world = dynamic_cast<Korvid::PhysicsScreen*>(room->screen.get());
    ASSERT_NE(world, nullptr);
    // The floor is given no physics attributes, so its values are the defaults: friction 0.25,
    // density 1, restitution 0.25, and a static body.
    const b2Body* floor = bodyOf(room, "floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetType(), b2_staticBody);
    const b2Fixture* floorFixture = floor->GetFixtureList();
    EXPECT_FLOAT_EQ(floorFixture->GetFriction(), 0.25f);
    EXPECT_FLOAT_EQ(floorFixture->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(floorFixture->GetRestitution(), 0.25f);
    EXPECT_FALSE(floorFixture->IsSensor());

    const b2Body* crate = bodyOf(room, "crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetType(), b2_dynamicBody);
    const b2Fixture* crateFixture = crate->GetFixtureList();
    EXPECT_FLOAT_EQ(crateFixture->GetFriction(), 0.5f);
    EXPECT_FLOAT_EQ(crateFixture->GetDensity(), 2.0f) << "a leading number is read";
    EXPECT_FLOAT_EQ(crateFixture->GetRestitution(), 0.25f) << "not a number keeps the default";

    auto* cloud = static_cast<Korvid::ScreenEntity*>(named("cloud"));
    ASSERT_NE(cloud, nullptr);
    // A floater has no body but is still a child of the screen's root, so it is drawn and can be
    // clicked.
    EXPECT_EQ(world->getPhysicsByScreenEntity(cloud), nullptr);
    EXPECT_EQ(cloud->getParentEntity(), &world->rootEntity);
    EXPECT_EQ(room->idMap["cloud"], cloud) << "a floater is named like a text";
    // This is the middle of the cloud: 100 + 80 / 2 and 100 + 40 / 2.
    click(140, 120);
    EXPECT_THAT(logLinesStartingWith("cloud"), ElementsAre("cloud", "cloud"));
}

TEST_F(PhysicsRooms, CollisionRunsTheCrateScriptWithTheTwoEntitiesAndImpact)
{
    room_auto* room = loadPit();
    stepUntilLogged(room, "crate hit");
    const Lines hits = logLinesStartingWith("crate hit");
    ASSERT_FALSE(hits.empty()) << logText();
    // Only the first hit is compared, as the crate may touch the floor again during the same
    // steps. The script prints whether the impact is at least 0, since the exact value depends on
    // the simulation.
    EXPECT_EQ(hits.front(), "crate hit true crate floor");
    EXPECT_EQ(room->collideA, nullptr) << "the pair is only set while the script runs";
    EXPECT_EQ(room->collideB, nullptr);
}

TEST_F(PhysicsRooms, CollisionScriptThatForgetsTheOtherEntityKeepsItsScriptFromRunning)
{
    // Crate and floor each forget the other, so the result does not depend on which script the
    // contact runs first.
    room_auto* room = loadPit("korvid:onCollide=\"debugPrint('hit:crate') forget('floor')\"",
        "korvid:onCollide=\"debugPrint('hit:floor') forget('crate')\"");
    // "hit:" is found in the lines of both scripts, so stepping stops at whichever comes first.
    stepUntilLogged(room, "hit:");
    // The further steps give the forgotten entity's script a chance to run, which the check below
    // would then notice.
    for (int step = 0; step < 10; ++step)
        room->screen->Update();
    const std::size_t crateHits = logLinesStartingWith("hit:crate").size();
    const std::size_t floorHits = logLinesStartingWith("hit:floor").size();
    EXPECT_GT(crateHits + floorHits, 0u);
    EXPECT_TRUE(crateHits == 0 || floorHits == 0) << "the first script to run removed the other";
    // One of the two functions was removed and the one that ran is left.
    EXPECT_EQ(room->onCollideFunctions.size(), 1u);
}

TEST_F(PhysicsRooms, SensorAndFixedRotationReachTheBody)
{
    // "1.9" stands for a flag that is not exactly 1 and must still count as set.
    room_auto* room = loadPit("korvid:isSensor=\"1\" korvid:fixedRotation=\"1.9\"");
    const b2Body* crate = bodyOf(room, "crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->GetFixtureList()->IsSensor());
    EXPECT_TRUE(crate->IsFixedRotation());
}

// Feeds damaged copies of a valid drawing to the loader and steps whatever bodies come out of it.
// Inside the loop nothing is compared, as the content of a damaged drawing is not predictable;
// loading, stepping and deleting only have to get through. The counts at the end then show that
// the room kept nothing from them.
TEST_F(PhysicsRooms, CorruptDrawingsLoadIntoAPhysicsScreenWithoutFault)
{
    room_auto* room = loadPit();
    // The valid text combines a rectangle, a path, an arc and a text with physics, click,
    // collision and root script attributes, so the damage can fall on the parsing of each.
    const std::string valid =
        drawing("<rect id=\"floor\" x=\"0\" y=\"600\" width=\"1280\" height=\"40\" korvid:onCollide=\"debugPrint(1)\"/>"
                "<rect id=\"box\" x=\"60\" y=\"520\" width=\"40\" height=\"40\" korvid:isStatic=\"0\" "
                "korvid:density=\"3\" korvid:friction=\"0.1\" korvid:restitution=\"0.9\" korvid:fixedRotation=\"1\"/>"
                "<path id=\"ramp\" d=\"M 10 10 L 90 10 L 50 60 z\" korvid:isStatic=\"0\" korvid:onClick=\"x = 1\"/>"
                "<path id=\"ball\" sodipodi:type=\"arc\" sodipodi:cx=\"200\" sodipodi:cy=\"200\" sodipodi:rx=\"20\" "
                "sodipodi:ry=\"20\" korvid:isStatic=\"0\" korvid:isSensor=\"1\"/>"
                "<text id=\"label\" x=\"5\" y=\"40\" korvid:isFloater=\"1\" korvid:isVisible=\"0\">Hi</text>",
            "korvid:onLoad=\"y = 2\" korvid:onUpdate=\"z = 3\"");
    Korvid::Object overlay;
    KorvTest::forEachCorruption(valid, 200, [&](const KorvTest::Bytes& bytes) {
        writeContent("media/corrupt.svg", bytes);
        // Each copy loads into a screen of its own, so the room's pit stays as it was and can be
        // counted afterwards.
        auto* target = new Korvid::PhysicsScreen();
        // Set before loading, so that deleting the screen also deletes the entities the drawing
        // put on it.
        target->rootEntity.ownsChildren = true;
        // GoogleTest allows one capture per stream at a time, so both are started here and ended
        // within the same round. This keeps the loader's messages about damaged input out of the
        // test output.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        room->loadSvgFromFile(overlay, "media/corrupt.svg", target, "PhysicsScreen", false);
        // A few steps let the new bodies take part in the simulation before they are deleted.
        for (int step = 0; step < 3; ++step)
            target->Update();
        delete target;
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    });
    // Floor, crate and cloud remain. The entities of the damaged drawings took their names with
    // them when their screen was deleted, even where an id such as "floor" was the same.
    EXPECT_EQ(room->nameMap.size(), 3u) << "only the pit's own entities stay named";
    // The one function left belongs to the cloud; the ramp's click scripts are gone with their
    // entities.
    EXPECT_EQ(room->onClickFunctions.size(), 1u);
}

} // namespace
