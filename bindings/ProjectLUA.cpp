/*
 * Opens the module `Project` by handing its row lists and handle tables to openScriptModule. Both
 * arrays are passed with std::size, so no count needs updating by hand.
 */
#include "ProjectLUA.h"

#include "KorvScriptModule.h"
#include "ProjectClasses.h"
#include "ProjectRows.h"
#include "bridge.h"
#include "freetype_automaton.h"
#include "gfxcontainer.h"
#include "sceneecho.h"
#include "screenecho.h"
#include "scriptarray.h"

#include <iterator>

namespace Korvid::Project {

namespace {

using namespace Script;

// A row list left out here never reaches the module.
const luaL_Reg* const rowGroups[] = {bridgeRows, automatonRows, echoRows, arrayRows, gridRows, editorRows, pixelRows};

// TypeScene and automaton_list::iterator have class records but no table here.
const HandleTable handleTables[] = {
    table<automaton>(),
    table<ScreenEcho>(),
    table<EntityArray>(),
    table<VectorArray>(),
    table<project_bridge>(),
    table<NumberArray>(),
    table<SceneEcho>(),
    table<StringArray>(),
    table<type_automaton>(),
    table<freetype_automaton>(),
    table<gfxcontainer>(),
};

} // namespace

} // namespace Korvid::Project

extern "C" int luaopen_Project(lua_State* L)
{
    using namespace Korvid::Project;
    return Korvid::Script::openScriptModule(
        L, {"Project", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
