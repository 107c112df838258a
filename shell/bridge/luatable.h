#pragma once

struct lua_State;
class LoadMeter;

namespace Korvid {
class ObjectEntry;
}

// The conversions between script values and object trees. Both run inside a protected call
// (see run_protected): an error the interpreter raises meanwhile (a finalizer's, or a failed
// allocation) ends the conversion, which answers its status with the error object pushed; the
// caller raises it again once its own frame holds nothing to destroy.

// Pushes the entry as a script value: nil for null or unset, numbers, integers, booleans and
// strings as such, arrays and containers as new tables. A container's children are its keys
// by name; an array's children are its list, in order, up to its `length`, except children
// keyed by string or number (EntryKey). A finalizer that deletes an entry while the conversion
// reads it makes the value nil; one that changes entries leaves each as the conversion read it,
// before the change or after. A meter, where one is given, looks at each piece made: once it stops
// the load, the value is nil, and a collection it asks for runs then. Answers 0 with the value
// pushed, or the error status with the error object pushed.
int push_objectentry(lua_State* L, const Korvid::ObjectEntry* entry, LoadMeter* meter);

// Converts the value on top of the stack into `entry` and pops it. A table whose [1] is not
// nil becomes an array: its list from 1 up to the first nil, in order, then its other keys; any
// other table a container of its keys. String keys keep their text, number keys their number
// (EntryKey); keys of other types are left out with a log line. A table met again inside
// itself, or nested deeper than object trees go, becomes an empty container with a log line;
// other values than numbers, strings and booleans empty containers. Nothing is written into an
// entry that a finalizer deleted as the conversion began. Answers 0, or the error status with
// the error object in the value's place.
int pop_objectEntry(lua_State* L, Korvid::ObjectEntry* entry);
