// The script bridge's operations on the current room, from C++ and from the console's scripts.
#include "BridgeLua.h"
#include "KorvScene.h"
#include "KorvSceneEntity.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "KorvScriptHandle.h"
#include "KorvTestSupport.h"
#include "KorvcoreClasses.h"
#include "RoomFixture.h"
#include "bridge.h"
#include "room.h"
#include "save_file.h"
#include "scriptarray.h"
#include "storedfunc.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

// Gathers the array's entries into a set, so a comparison depends neither on the order in which
// the bridge lists them nor on repeats. The array is only read and stays the caller's to delete.
std::set<std::string> texts(const StringArray& array)
{
    std::set<std::string> all;
    for (int i = 0; i < array.size(); ++i)
        all.insert(array.get(i).getSTLString());
    return all;
}

// Tests call the bridge in two ways: directly on the C++ member below, and through the console's
// interpreter with script(). Both act on whichever room is current, so loadRoom() has to come
// before anything that expects an answer.
class RoomBridge : public KorvTest::RoomFixture {
protected:
    // Runs the line in the console's interpreter, where the bridge's methods are `bridge`.
    std::string script(const std::string& code)
    {
        lua_State* L = console->lua();
        KorvTest::openBridgeMethods(L);
        // A line that does not compile skips the call, and either failure leaves one message on
        // the stack, so the code below serves both. Success leaves nothing there and gives the
        // empty text, which is why tests compare with "" to mean that no error was raised.
        if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
            return "";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    // Makes the entity reachable from the console's scripts as the global `name`.
    void expose(const char* name, Korvid::Entity* entity)
    {
        // Scripts get a table with the handle under `__ptr`. Setting the field pops the handle and
        // setting the global pops the table, so the stack ends as it began. Tests pass entities
        // that are local variables, so a script may use the global only while the entity lives.
        lua_State* L = console->lua();
        lua_newtable(L);
        Korvid::Script::pushBorrowed(L, Korvid::Script::toWord(entity), &Korvid::Script::scriptClass<Korvid::Entity>);
        lua_setfield(L, -2, "__ptr");
        lua_setglobal(L, name);
    }
    // A global never set is nil and so reads as false, the same as one set to false.
    bool global(const char* name)
    {
        lua_getglobal(console->lua(), name);
        const bool set = lua_toboolean(console->lua(), -1);
        lua_pop(console->lua(), 1);
        return set;
    }

    project_bridge bridge;
};

// Each operation is called with no room loaded: lookups give null or an empty text, removals and
// registrations do nothing, and saving a level is refused before a file is made.
TEST_F(RoomBridge, WithoutARoomTheOperationsAnswerNothing)
{
    ASSERT_EQ(room_auto::singleton(), nullptr);
    Korvid::ScreenEntity entity;
    Korvid::SceneEntity sceneEntity;
    EXPECT_EQ(bridge.room_screen(), nullptr);
    EXPECT_EQ(bridge.room_scene(), nullptr);
    EXPECT_EQ(bridge.room_a(), nullptr);
    EXPECT_EQ(bridge.room_b(), nullptr);
    bridge.register_room_name(&entity, "x");
    EXPECT_EQ(bridge.room_id("x"), nullptr);
    EXPECT_EQ(bridge.room_name(&entity), Korvid::String());
    EXPECT_EQ(bridge.room_objs(), nullptr);
    EXPECT_EQ(bridge.room_onclick_objs(), nullptr);
    EXPECT_EQ(bridge.room_oncollide_objs(), nullptr);
    bridge.room_remove_screen(&entity, true);
    bridge.room_remove_scene(&sceneEntity);
    EXPECT_EQ(bridge.standalone_screen("media/none.svg", "", false), nullptr);
    bridge.rebirth();
    bridge.fake();
    EXPECT_FALSE(bridge.set_saved_level(5));
    EXPECT_FALSE(std::filesystem::exists(folder.file("save.xml")));
    // The script path is checked too: registering a click function with no room raises no Lua
    // error.
    expose("thing", &entity);
    EXPECT_EQ(script("bridge:register_room_onClick(thing, function() end)"), "");
}

TEST_F(RoomBridge, NamesAreRegisteredAndLookedUpWithoutInserting)
{
    // Only elements that move (or texts) are found by their id.
    writeContent("media/room.svg",
        drawing("<rect id=\"door\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" korvid:isStatic=\"0\"/>"));
    room_auto* room = loadRoom("media/room.svg");
    EXPECT_EQ(bridge.room_screen(), room->screen);
    Korvid::Entity* door = bridge.room_id("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(bridge.room_name(door), Korvid::String("door"));

    Korvid::ScreenEntity extra;
    bridge.register_room_name(&extra, "extra");
    EXPECT_EQ(bridge.room_id("extra"), &extra);
    EXPECT_EQ(bridge.room_id("missing"), nullptr);
    Korvid::ScreenEntity nameless;
    EXPECT_EQ(bridge.room_name(&nameless), Korvid::String());
    EXPECT_EQ(room->nameMap.count(&nameless), 0u) << "a lookup inserts nothing";
    // The list is handed over to the caller, so the test holds it in a unique_ptr.
    std::unique_ptr<StringArray> objects(bridge.room_objs());
    EXPECT_EQ(texts(*objects), (std::set<std::string>{"door", "extra"}));
    // The entity is a local variable, so the room must forget it before the test returns or its
    // names would keep a dangling pointer. It was never put on the screen, hence false.
    bridge.room_remove_screen(&extra, false);
}

TEST_F(RoomBridge, ClickFunctionsRegisteredFromScriptsReplaceTheOldOne)
{
    room_auto* room = loadRoom("");
    Korvid::ScreenEntity target;
    expose("target", &target);
    EXPECT_EQ(script("bridge:register_room_onClick(target, function() first = true end)"), "");
    EXPECT_EQ(script("bridge:register_room_onClick(target, function() second = true end)"), "");
    ASSERT_EQ(room->onClickFunctions.size(), 1u);
    // Running the one function left shows which registration won: only `second` may become true.
    room->onClickFunctions.at(&target)->execute();
    EXPECT_FALSE(global("first"));
    EXPECT_TRUE(global("second"));

    EXPECT_EQ(script("bridge:register_room_onCollision(target, function() end)"), "");
    std::unique_ptr<StringArray> clicked(bridge.room_onclick_objs());
    ASSERT_EQ(clicked->size(), 1);
    EXPECT_EQ(clicked->get(0), Korvid::String()) << "an unnamed entity gives the empty text";
    EXPECT_EQ(room->nameMap.count(&target), 0u);
    bridge.register_room_name(&target, "target");
    std::unique_ptr<StringArray> colliding(bridge.room_oncollide_objs());
    EXPECT_EQ(colliding->get(0), Korvid::String("target"));

    // Argument numbers leave out the bridge itself: the entity is #1 and the function #2. Here the
    // entity is valid and 5 is no function.
    EXPECT_NE(script("bridge:register_room_onClick(target, 5)").find("bad argument #2"), std::string::npos);
    // The reverse case: `print` is a valid function, so only the handle, which belongs to another
    // class, can be refused.
    EXPECT_NE(script("bridge:register_room_onClick({__ptr = Korvcore.Vector3()}, print)").find("bad argument #1"),
        std::string::npos);
    // One removal clears both the click and the collision function of the entity.
    bridge.room_remove_screen(&target, false);
    EXPECT_TRUE(room->onClickFunctions.empty());
    EXPECT_TRUE(room->onCollideFunctions.empty());
}

TEST_F(RoomBridge, RemovingFromTheScreenForgetsAndOptionallyTakesItOff)
{
    writeContent("media/room.svg",
        drawing("<rect id=\"a\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" korvid:isStatic=\"0\"/>"
                "<rect id=\"b\" x=\"20\" y=\"0\" width=\"10\" height=\"10\" korvid:isStatic=\"0\"/>"));
    room_auto* room = loadRoom("media/room.svg");
    auto* a = static_cast<Korvid::ScreenEntity*>(named("a"));
    auto* b = static_cast<Korvid::ScreenEntity*>(named("b"));
    Korvid::Entity* root = &room->screen->rootEntity;
    // With N children at the start, removing a with false leaves N, and removing b with true
    // leaves N - 1.
    const unsigned int children = root->getNumChildren();
    ASSERT_EQ(bridge.room_id("a"), a);
    bridge.room_remove_screen(a, false);
    EXPECT_EQ(bridge.room_id("a"), nullptr);
    EXPECT_EQ(root->getNumChildren(), children) << "left on the screen";
    bridge.room_remove_screen(b, true);
    EXPECT_EQ(bridge.room_id("b"), nullptr);
    EXPECT_EQ(root->getNumChildren(), children - 1);
    // Once off the screen, b is no longer among the root's children, so the test deletes it
    // itself.
    delete b;
}

TEST_F(RoomBridge, RemovingFromTheSceneTakesOnlyNamedEntities)
{
    room_auto* room = loadRoom("");
    Korvid::Scene scene;
    room->scene = &scene;
    Korvid::SceneEntity named;
    Korvid::SceneEntity unnamed;
    scene.addEntity(&named);
    scene.addEntity(&unnamed);
    bridge.register_room_name(&named, "statue");
    bridge.room_remove_scene(&unnamed);
    EXPECT_EQ(scene.getNumEntities(), 2u);
    bridge.room_remove_scene(&named);
    EXPECT_EQ(scene.getNumEntities(), 1u);
    EXPECT_EQ(bridge.room_id("statue"), nullptr);
    // Locals are destroyed in reverse order, entities before the scene, so the scene must let go
    // of this one first. The room's pointer is then cleared because the scene is local too.
    scene.removeEntity(&unnamed);
    room->scene = nullptr;
}

TEST_F(RoomBridge, StandaloneScreensLoadIntoTheCurrentRoomsNames)
{
    loadRoom("");
    writeContent("media/extra.svg",
        drawing("<rect id=\"panel\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" korvid:isStatic=\"0\"/>"));
    std::unique_ptr<Korvid::Screen> screen(bridge.standalone_screen("media/extra.svg", "", false));
    ASSERT_NE(screen, nullptr);
    screen->rootEntity.ownsChildren = true;
    Korvid::Entity* panel = bridge.room_id("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParentEntity(), &screen->rootEntity);
    EXPECT_EQ(bridge.room_screen(), nullptr) << "the room does not take the screen";
}

TEST_F(RoomBridge, LoadingARoomReplacesTheCurrentOne)
{
    room_auto* first = loadRoom("");
    writeContent("media/next.txt", "media/b.svg");
    writeContent("media/b.svg", drawing("<rect id=\"b\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"));
    bridge.load_room_txt("media/next.txt");
    // The old room can still be read here: it is marked done and the new one is already current
    // before a frame has run.
    EXPECT_TRUE(first->done);
    room_auto* second = room_auto::singleton();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->fileList, "media/b.svg");
    frame();
    bridge.fake();
    frame();
    room_auto* faked = room_auto::singleton();
    EXPECT_EQ(faked->fileList, "media/b.svg");
    EXPECT_EQ(faked->screen, nullptr) << "a fake room loads nothing";
    // The faked room kept the file list, so rebirth has something to load and the screen comes
    // back.
    bridge.rebirth();
    frame();
    EXPECT_NE(room_auto::singleton()->screen, nullptr);
}

TEST_F(RoomBridge, TheSavedLevelRisesOnly)
{
    loadRoom("media/level.svg");
    // The record is a global that outlives the test, so it is reset both before and after.
    save = save_file();
    EXPECT_TRUE(bridge.set_saved_level(2));
    EXPECT_EQ(save.priority, 2);
    EXPECT_EQ(bridge.saved_level(), Korvid::String("media/level.svg"));
    const std::string written = KorvTest::readFile(folder.file("save.xml"));
    EXPECT_NE(written.find("media/level.svg"), std::string::npos);
    // With the file gone, a later write would show as a new file. Levels 2 and 1 are not above the
    // recorded 2, so both calls succeed without making one.
    std::filesystem::remove(folder.file("save.xml"));
    EXPECT_TRUE(bridge.set_saved_level(2)) << "the record holds it";
    EXPECT_TRUE(bridge.set_saved_level(1));
    EXPECT_FALSE(std::filesystem::exists(folder.file("save.xml"))) << "not above the record: nothing written";
    save = save_file();
}

TEST_F(RoomBridge, ASavedLevelNotWrittenIsNotRecordedAndIsSavedAtTheNextCall)
{
    loadRoom("media/level.svg");
    save = save_file();
    // A folder in the file's place makes the write fail.
    std::filesystem::create_directory(folder.file("save.xml"));
    EXPECT_FALSE(bridge.set_saved_level(3));
    // The record stays at 0, so 3 is still above it and the next call tries the write again.
    EXPECT_EQ(save.priority, 0);
    EXPECT_EQ(bridge.saved_level(), Korvid::String());

    std::filesystem::remove(folder.file("save.xml"));
    EXPECT_TRUE(bridge.set_saved_level(3));
    EXPECT_EQ(save.priority, 3);
    EXPECT_NE(KorvTest::readFile(folder.file("save.xml")).find("priority=\"3\""), std::string::npos);
    save = save_file();
}

TEST_F(RoomBridge, CollisionPartnersAreReadDuringTheCollision)
{
    room_auto* room = loadRoom("");
    Korvid::ScreenEntity a;
    Korvid::ScreenEntity b;
    room->collideA = &a;
    room->collideB = &b;
    EXPECT_EQ(bridge.room_a(), &a);
    EXPECT_EQ(bridge.room_b(), &b);
    // Both entities are locals, so the room's pointers are cleared before they go.
    room->collideA = room->collideB = nullptr;
}

} // namespace
