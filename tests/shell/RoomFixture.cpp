/*
 * Builds the shell in which room tests run and gives Lua scripts a few functions that act on the
 * current room. The constructor starts the console and registers those functions in its Lua state;
 * loadRoom() then makes a room and runs the frame in which it loads. Input goes directly to the
 * core, and results are read back from the log text or by searching the room's name map. The
 * script functions need a current room when they are called.
 */
#include "RoomFixture.h"

#include "KorvCoreInput.h"
#include "program.h"
#include "room.h"
#include "terminal.h"

#include "KorvScreen.h"
#include "KorvScreenEntity.h"

#include <lua.hpp>

#include <sstream>

namespace KorvTest {

namespace {

// Script functions check every argument before any C++ object exists: a failed check
// longjmps past destructors.

int setClick(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const char* text = luaL_checkstring(L, 2);
    room_auto* room = room_auto::singleton();
    room->set_function(room->onClickFunctions, RoomFixture::named(name), terminal_auto::singleton()->compile(text));
    return 0;
}

int forgetEntity(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    room_auto::singleton()->forget(RoomFixture::named(name));
    return 0;
}

// Takes the named entity off the room's screen and deletes it.
int deleteEntity(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    auto* entity = static_cast<Korvid::ScreenEntity*>(RoomFixture::named(name));
    // The screen lets go of the entity first, while the pointer is still valid.
    room_auto::singleton()->screen->removeChild(entity);
    delete entity;
    return 0;
}

int rebirthRoom(lua_State*)
{
    room_auto::singleton()->rebirth(false);
    return 0;
}

int bailRoom(lua_State*)
{
    room_auto::singleton()->bail();
    return 0;
}

} // namespace

// The console has to start first, because the functions are registered in the Lua state it holds.
RoomFixture::RoomFixture()
{
    startConsole(false, 1280, 720);
    lua_State* L = console->lua();
    lua_register(L, "set_click", setClick);
    lua_register(L, "forget", forgetEntity);
    lua_register(L, "delete_entity", deleteEntity);
    lua_register(L, "rebirth_room", rebirthRoom);
    lua_register(L, "bail_room", bailRoom);
}

// The frame run here already executes the load scripts and one round of update scripts, so tests
// find both in the log. The caller does not delete the room: after die() a later frame does.
room_auto* RoomFixture::loadRoom(const std::string& fileList)
{
    auto* room = new room_auto(fileList, false);
    room->insert();
    frame();
    return room;
}

void RoomFixture::frame()
{
    ++ticks;
    run_automata();
}

void RoomFixture::mouseButton(double x, double y, bool down)
{
    // The position is set first, so the button event happens at the new spot.
    core.getInput()->setMousePosition(static_cast<int32_t>(x), static_cast<int32_t>(y), 0);
    core.getInput()->setMouseButtonState(Korvid::MOUSE_BUTTON1, down, 0);
}

void RoomFixture::click(double downX, double downY, double upX, double upY)
{
    mouseButton(downX, downY, true);
    mouseButton(upX, upY, false);
}

RoomFixture::Lines RoomFixture::logLines() const
{
    Lines lines;
    std::istringstream text(logText());
    // A line end at the close of the log yields no extra empty line.
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

RoomFixture::Lines RoomFixture::logLinesStartingWith(const std::string& prefix) const
{
    Lines matching;
    for (const std::string& line : logLines()) {
        // A line shorter than the prefix compares unequal and is left out.
        if (line.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(line);
    }
    return matching;
}

Korvid::Entity* RoomFixture::named(const std::string& name)
{
    room_auto* room = room_auto::singleton();
    if (!room)
        return nullptr;
    // The map goes from entity to name, so a name is found by walking it; if two entities share a
    // name, the first in map order is returned.
    for (const auto& entry : room->nameMap) {
        if (entry.second == name)
            return entry.first;
    }
    return nullptr;
}

std::string RoomFixture::drawing(const std::string& body, const std::string& rootAttributes)
{
    return "<svg width=\"1280\" height=\"720\" " + rootAttributes + ">" + body + "</svg>";
}

} // namespace KorvTest
