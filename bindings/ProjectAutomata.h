#pragma once

#include "KorvScriptBinder.h"
#include "ProjectClasses.h"

#include <lua.hpp>

// Owned handles of automata made by scripts. The frame loop deletes an automaton that died,
// whether or not a script still owns it; its owned handle is then cleared, so that neither
// the collector nor a delete entry frees it a second time.
namespace Korvid::Project {

// Remembers the owned handle on top of the stack as the one naming its automaton.
void trackOwnedAutomaton(lua_State* L);
// Forgets the owned handle at index 1 before it deletes its automaton or is collected.
void forgetOwnedAutomaton(lua_State* L);

// The constructor entry of an automaton class: a new object in a tracked owned handle.
template <class Class>
int constructAutomaton(lua_State* L)
{
    Script::construct<Class>(L);
    trackOwnedAutomaton(L);
    return 1;
}

// `delete_<Class>` of an automaton class, also its collector entry.
template <class Class>
int destroyAutomaton(lua_State* L)
{
    Script::checkHandleToDelete(L, 1, &Script::scriptClass<Class>, false);
    forgetOwnedAutomaton(L);
    return Script::destroy<Class>(L);
}

} // namespace Korvid::Project
