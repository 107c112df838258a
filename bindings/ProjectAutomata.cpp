
/*
 * Builds three lists of Lua entries through which scripts create, use and delete automata, echoes
 * and script arrays. The binder templates generate nearly all of the entries from a class or a
 * member pointer, so adding one usually means adding a row. The exception is setAnchor, which
 * stands where a generated field setter would otherwise go. The lists are plain data:
 * luaopen_Project reaches them through its table of row groups.
 */
#include "KorvEngineHeld.h"
#include "KorvEntity.h"
#include "KorvLogger.h"
#include "KorvScriptOwnership.h"
#include "KorvVector3.h"
#include "ProjectClasses.h"
#include "ProjectRows.h"
#include "sceneecho.h"
#include "screenecho.h"
#include "scriptarray.h"

namespace Korvid::Project {

namespace {

using namespace Script;

// Only the automaton's own list position is taken: the frame loop erases the node that
// `anchor` names when the automaton dies, so any other position would corrupt the list.
int setAnchor(lua_State* L)
{
    // The lambda below reads the word of argument 2 without naming a class, so both class checks
    // have to come first.
    checkHandle(L, 1, &scriptClass<automaton>);
    checkHandle(L, 2, &scriptClass<automaton_list::iterator>);
    return guarded(L, [](lua_State* L) {
        // Addresses are compared, not list positions: argument 2 must be the very `anchor` field
        // of argument 1. A separate iterator object that names the same node is refused too. An
        // accepted call has nothing to store, since the field already holds that value.
        if (Detail::wordAt(L, 2) != &fromWord<automaton>(Detail::wordAt(L, 1))->anchor)
            Logger::log("automaton_set_anchor: refused a list position other than the automaton's own\n");
        // A refusal is only logged; the script gets no result, and the anchor is unchanged either
        // way.
        return 0;
    });
}

} // namespace

// The null pair is the only end mark, as no length travels with the list; a row placed after it
// would not be seen.
const luaL_Reg automatonRows[] = {
    {"automaton", construct<automaton>},
    {"delete_automaton", destroy<automaton>},
    {"automaton_insert", method<&automaton::insert>},
    {"automaton_tick", method<&automaton::tick>},
    {"automaton_die", method<&automaton::die>},
    {"automaton_age", method<&automaton::age>},
    {"automaton_get_done", get<&automaton::done>},
    {"automaton_set_done", set<&automaton::done>},
    {"automaton_get_born", get<&automaton::born>},
    {"automaton_set_born", set<&automaton::born>},
    {"automaton_get_frame", get<&automaton::frame>},
    {"automaton_set_frame", set<&automaton::frame>},
    {"automaton_get_state", get<&automaton::state>},
    {"automaton_set_state", set<&automaton::state>},
    {"automaton_get_rollover", get<&automaton::rollover>},
    {"automaton_set_rollover", set<&automaton::rollover>},
    {"automaton_get_anchor", get<&automaton::anchor>},
    {"automaton_set_anchor", setAnchor},
    {nullptr, nullptr},
};

// transformAndRender is a member of Entity, so its member pointer does not tell which echo is
// meant; methodOf names the echo class explicitly.
const luaL_Reg echoRows[] = {
    {"ScreenEcho", construct<ScreenEcho, Entity*>},
    {"ScreenEcho_transformAndRender", methodOf<ScreenEcho, &Entity::transformAndRender>},
    {"ScreenEcho_getEntity", method<&ScreenEcho::getEntity>},
    {"delete_ScreenEcho", destroy<ScreenEcho>},
    {"SceneEcho", construct<SceneEcho, Entity*>},
    {"SceneEcho_transformAndRender", methodOf<SceneEcho, &Entity::transformAndRender>},
    {"SceneEcho_getEntity", method<&SceneEcho::getEntity>},
    {"delete_SceneEcho", destroy<SceneEcho>},
    {nullptr, nullptr},
};

// Only NumberArray has a constructor row. The other three kinds can be read, extended and deleted
// by scripts, but not created through this list.
const luaL_Reg arrayRows[] = {
    {"NumberArray", construct<NumberArray>},
    {"NumberArray_size", methodOf<NumberArray, &NumberArray::size>},
    {"NumberArray_get", methodOf<NumberArray, &NumberArray::get>},
    {"NumberArray_push_back", methodOf<NumberArray, &NumberArray::push_back>},
    {"delete_NumberArray", destroy<NumberArray>},
    {"StringArray_size", methodOf<StringArray, &StringArray::size>},
    {"StringArray_get", methodOf<StringArray, &StringArray::get>},
    {"StringArray_push_back", methodOf<StringArray, &StringArray::push_back>},
    {"delete_StringArray", destroy<StringArray>},
    {"EntityArray_size", methodOf<EntityArray, &EntityArray::size>},
    {"EntityArray_get", methodOf<EntityArray, &EntityArray::get>},
    {"EntityArray_push_back", methodOf<EntityArray, &EntityArray::push_back>},
    {"delete_EntityArray", destroy<EntityArray>},
    {"VectorArray_size", methodOf<VectorArray, &VectorArray::size>},
    {"VectorArray_get", methodOf<VectorArray, &VectorArray::get>},
    {"VectorArray_push_back", methodOf<VectorArray, &VectorArray::push_back>},
    {"delete_VectorArray", destroy<VectorArray>},
    {nullptr, nullptr},
};

} // namespace Korvid::Project
