#pragma once

struct lua_State;

namespace Korvid {
class ObjectEntry;
}

// Pushes the entry as a script value: nil for null or unset, numbers, integers, booleans
// and strings as such, arrays and containers as new tables. An array reads at most its
// children, whatever its `length` says.
void push_objectentry(lua_State* L, const Korvid::ObjectEntry* entry);

// Converts the value on top of the stack into `entry` and pops it. A table becomes a
// container (an array once any key is not a string) with one child per field. A table
// met again inside itself, or nested deeper than object trees go, becomes an empty
// container with a log line.
void pop_objectEntry(lua_State* L, Korvid::ObjectEntry* entry);
