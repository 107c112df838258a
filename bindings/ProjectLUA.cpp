#include "ProjectLUA.h"

#include "KorvEngineHeld.h"
#include "KorvScriptModule.h"
#include "ProjectAutomata.h"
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

const luaL_Reg* const rowGroups[] = {bridgeRows, automatonRows, echoRows, arrayRows, gridRows, editorRows, pixelRows};

const HandleTable handleTables[] = {
    collected<automaton, destroyAutomaton<automaton>>(),
    collected<ScreenEcho, destroyUnlisted<ScreenEcho>>(),
    collected<EntityArray>(),
    collected<VectorArray>(),
    collected<project_bridge>(),
    collected<NumberArray>(),
    collected<SceneEcho, destroyUnlisted<SceneEcho>>(),
    collected<StringArray>(),
    collected<type_automaton, destroyAutomaton<type_automaton>>(),
    collected<freetype_automaton, destroyAutomaton<freetype_automaton>>(),
    collected<gfxcontainer, destroyPixelBuffer>(),
};

} // namespace

} // namespace Korvid::Project

extern "C" int luaopen_Project(lua_State* L)
{
    using namespace Korvid::Project;
    return Korvid::Script::openScriptModule(
        L, {"Project", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
