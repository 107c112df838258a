#pragma once

#include "KorvScriptClass.h"

#include <lua.hpp>

#include <vector>

// The classes that bound signatures name and the entries that move an object between a script
// and the engine, listed as the binder's templates are instantiated: the table of who owns
// what (content/tools/make_class_library.cpp) is written from them.
namespace Korvid::Script {

// How an entry moves an object: takes over or shares an argument (Adopted, Shared), or makes
// its result for the caller, who owns it from then on.
enum class Transfer : unsigned char { TakesOver, Shares, MakesForCaller };

struct EntryTransfer {
    lua_CFunction entry;
    Transfer transfer;
    // The stack index of the argument; 0 for the result.
    int index;
    const ScriptClass* objectClass;
};

bool listBoundClass(const ScriptClass* scriptClass);
bool listTransfer(const EntryTransfer& transfer);
// In the order they were listed; a class may be listed more than once.
const std::vector<const ScriptClass*>& boundClasses();
const std::vector<EntryTransfer>& entryTransfers();

// Lists T once its initialisation runs, at start-up: an entry that passes T names it.
template <class T>
inline const bool boundClassListed = listBoundClass(&scriptClass<T>);

} // namespace Korvid::Script
