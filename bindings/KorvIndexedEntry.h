#pragma once

#include "KorvScriptBinder.h"

// Entries for index getters whose engine members test no bounds.
namespace Korvid::Script {

// The object at 1 and the index at 2; whether the index lies below the object's `Count`.
template <class Class, auto Count>
bool indexInRange(lua_State* L, Class*& self, unsigned int& index)
{
    self = fromWord<Class>(checkHandle(L, 1, &scriptClass<Class>)->word);
    checkArgument<unsigned int>(L, 2);
    index = argument<unsigned int>(L, 2);
    return index < static_cast<unsigned int>((self->*Count)());
}

// An index getter: nil for an index at or beyond the count. An element of a class that does
// not announce its end is a view of the object at 1, cleared when that one ends.
template <class Class, auto Get, auto Count>
int atIndex(lua_State* L)
{
    Class* self;
    unsigned int index;
    if (!indexInRange<Class, Count>(L, self, index)) {
        lua_pushnil(L);
        return 1;
    }
    const int results = pushResult(L, (self->*Get)(index));
    makeView(L, 1);
    return results;
}

} // namespace Korvid::Script
