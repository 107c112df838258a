// The script bridge's operations on the current room and the save record.
#include "bridge.h"

#include "KorvEntity.h"
#include "KorvObject.h"
#include "KorvPhysicsScreen.h"
#include "KorvScene.h"
#include "KorvSceneEntity.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "bridge_objects.h"
#include "dos.h"
#include "foldertree.h"
#include "room.h"
#include "save_file.h"
#include "scriptarray.h"
#include "storedfunc.h"
#include "terminal.h"

#include <lua.hpp>

namespace {

// Asks the singleton afresh at each call. The answer may be null, so the functions here test it
// before they use it.
room_auto* room()
{
    return room_auto::singleton();
}

// The names of the entities that have a function in the map; the empty text for one
// without a name.
StringArray* namesOf(const room_function_map& functions, const room_auto& current)
{
    auto* names = new StringArray();
    for (const auto& [entity, function] : functions) {
        // An entity without a name still takes its place, so the array is as long as the map: two
        // named entities and an unnamed one give three texts.
        const auto named = current.nameMap.find(entity);
        names->push_back(Korvid::String(named == current.nameMap.end() ? std::string() : named->second));
    }
    return names;
}

// Makes the function at index 3 the entity's entry of the room's map.
int registerFunction(lua_State* L, room_function_map room_auto::*map)
{
    // Both checks leave by a Lua error on a wrong argument, so they come before the room is looked
    // up or changed.
    Korvid::Entity* entity = objectFromTable<Korvid::Entity>(L, 2);
    luaL_checktype(L, 3, LUA_TFUNCTION);
    room_auto* current = room();
    terminal_auto* host = terminal_auto::singleton();
    if (!current || !host)
        return 0;
    // The function is taken off the script's stack only once room and host are known to exist;
    // without either, the call ends quietly and registers nothing.
    current->set_function(current->*map, entity, host->funcFromStack(3));
    current->needClickHandler();
    return 0;
}

} // namespace

Korvid::Screen* project_bridge::room_screen()
{
    return room() ? room()->screen.get() : nullptr;
}

Korvid::Scene* project_bridge::room_scene()
{
    return room() ? room()->scene.get() : nullptr;
}

Korvid::Entity* project_bridge::room_a()
{
    return room() ? room()->collideA.get() : nullptr;
}

Korvid::Entity* project_bridge::room_b()
{
    return room() ? room()->collideB.get() : nullptr;
}

void project_bridge::register_room_name(Korvid::Entity* entity, const char* name)
{
    if (room() && entity && name)
        room()->register_name(entity, name, true);
}

Korvid::Entity* project_bridge::room_id(const char* name)
{
    // The null test has to come before the lookup, which reads the name as text to make the map's
    // key.
    if (!room() || !name)
        return nullptr;
    const auto found = room()->idMap.find(name);
    return found == room()->idMap.end() ? nullptr : found->second;
}

// The reverse of room_id, through the map that leads from entity to name. An empty text answers
// both a missing room and an entity without a name.
Korvid::String project_bridge::room_name(Korvid::Entity* entity)
{
    if (!room())
        return Korvid::String();
    const auto found = room()->nameMap.find(entity);
    return found == room()->nameMap.end() ? Korvid::String() : Korvid::String(found->second);
}

Korvid::Made<StringArray> project_bridge::room_objs()
{
    // No room gives null, while a room without names gives an empty array.
    if (!room())
        return nullptr;
    auto* names = new StringArray();
    for (const auto& [name, entity] : room()->idMap)
        names->push_back(Korvid::String(name));
    return names;
}

Korvid::Made<StringArray> project_bridge::room_onclick_objs()
{
    // Null without a room. Unlike room_objs, which lists the names themselves, this starts from
    // the functions, so empty texts can occur.
    return room() ? namesOf(room()->onClickFunctions, *room()) : nullptr;
}

Korvid::Made<StringArray> project_bridge::room_oncollide_objs()
{
    return room() ? namesOf(room()->onCollideFunctions, *room()) : nullptr;
}

int project_bridge::register_room_onClick(lua_State* L)
{
    // The pointer to member picks the map, so that clicks and collisions share one set of argument
    // checks.
    return registerFunction(L, &room_auto::onClickFunctions);
}

int project_bridge::register_room_onCollision(lua_State* L)
{
    return registerFunction(L, &room_auto::onCollideFunctions);
}

void project_bridge::room_remove_screen(Korvid::ScreenEntity* entity, bool fromScreen)
{
    if (!room() || !entity)
        return;
    // The room forgets the entity whatever fromScreen says; the flag only decides whether the
    // screen is also told to drop it as a child.
    room()->forget(entity);
    if (fromScreen && room()->screen)
        room()->screen->removeChild(entity);
}

void project_bridge::room_remove_scene(Korvid::SceneEntity* entity)
{
    if (!room() || !entity)
        return;
    const auto named = room()->nameMap.find(entity);
    if (named == room()->nameMap.end())
        return;
    // The name is read through the iterator, so this entry goes first: erasing from nameMap ends
    // the iterator. Both maps lose the entity together, or room_id would still find it by name.
    room()->idMap.erase(named->second);
    room()->nameMap.erase(named);
    if (room()->scene)
        room()->scene->removeEntity(entity);
}

Korvid::Screen* project_bridge::standalone_screen(const char* svgPath, const char* folderPath, bool physics)
{
    if (!room() || !svgPath)
        return nullptr;
    // Stays empty when no folder path is given, and the drawing is then loaded with an empty
    // overlay.
    Korvid::Object overlay;
    if (folderPath && *folderPath)
        loadFromTree(overlay, folderPath);
    Korvid::Screen* screen = physics ? new Korvid::PhysicsScreen() : new Korvid::Screen();
    room()->loadSvgFromFile(overlay, svgPath, screen, physics ? "PhysicsScreen" : "Screen", false);
    // The entries are cleared by hand, and only after the load has been given them.
    overlay.root.Clear();
    return screen;
}

void project_bridge::load_room(const char* fileList)
{
    // The host is reset and the old room ended before the new one is built. No pointer to the new
    // room is kept here; later calls reach it through the singleton.
    if (terminal_auto* host = terminal_auto::singleton())
        host->reset();
    if (room())
        room()->die();
    (new room_auto(fileList ? fileList : "", false))->insert();
}

void project_bridge::load_room_txt(const char* path)
{
    // The temporary string lives until the call returns, so its characters stay valid throughout
    // load_room.
    load_room(room_list_file(path ? path : "").c_str());
}

void project_bridge::rebirth()
{
    if (room())
        room()->rebirth(false);
}

void project_bridge::fake()
{
    // The same call as in rebirth(), with the flag set.
    if (room())
        room()->rebirth(true);
}

Korvid::String project_bridge::saved_level()
{
    return Korvid::String(save.file);
}

bool project_bridge::set_saved_level(int level)
{
    // A level already reached counts as saved and writes nothing, even without a room: with
    // priority 3 on record, levels 2 and 3 return true at once and 4 goes on to save.
    if (level <= save.priority)
        return true;
    if (!room())
        return false;
    // Kept only once saved, so that a failed save is tried again at the next call.
    save_file next = save;
    next.priority = level;
    next.file = room()->fileList;
    if (!next.save())
        return false;
    save = next;
    return true;
}
