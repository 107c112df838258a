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

template <class Class>
constexpr HandleTable collected()
{
    return HandleTable{&scriptClass<Class>, destroy<Class>};
}

template <class Class>
constexpr HandleTable collectedAutomaton()
{
    return HandleTable{&scriptClass<Class>, destroyAutomaton<Class>};
}

template <class Class>
constexpr HandleTable collectedUnlisted()
{
    return HandleTable{&scriptClass<Class>, destroyUnlisted<Class>};
}

const luaL_Reg* const rowGroups[] = {bridgeRows, automatonRows, echoRows, arrayRows, gridRows, editorRows, pixelRows};

const HandleTable handleTables[] = {
    collectedAutomaton<automaton>(),
    collectedUnlisted<ScreenEcho>(),
    collected<EntityArray>(),
    collected<VectorArray>(),
    collected<project_bridge>(),
    collected<NumberArray>(),
    collectedUnlisted<SceneEcho>(),
    collected<StringArray>(),
    collectedAutomaton<type_automaton>(),
    collectedAutomaton<freetype_automaton>(),
    {&scriptClass<gfxcontainer>, destroyPixelBuffer},
};

} // namespace

} // namespace Korvid::Project

extern "C" int luaopen_Project(lua_State* L)
{
    using namespace Korvid::Project;
    return Korvid::Script::openScriptModule(
        L, {"Project", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
