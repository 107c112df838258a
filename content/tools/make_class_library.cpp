// Writes the class declarations of the script library from the modules themselves: every
// class with a handle table in a module, and every script base of those classes, with its
// base. One file a module, API/<Module>Classes.lua, each class after its bases. Also writes
// the table of who owns the objects of every class a script can hold, from the same
// declarations and the bound signatures.
// Usage: make_class_library <API folder> <ownership table>

#include "KorvBoundClasses.h"
#include "KorvLuaEventHandler.h"
#include "KorvScriptClass.h"
#include "KorvScriptHandle.h"
#include "KorvScriptModuleList.h"

#include <lua.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Korvid::Script::boundClasses;
using Korvid::Script::DeletedThrough;
using Korvid::Script::EntryTransfer;
using Korvid::Script::entryTransfers;
using Korvid::Script::ModuleOpening;
using Korvid::Script::ScriptClass;
using Korvid::Script::scriptModules;
using Korvid::Script::Transfer;
using Korvid::Script::WhenCollected;

// The classes whose handle tables the module, opened in a state of its own, named
// "<module>.<class>" in the registry.
std::vector<const ScriptClass*> tableClasses(const ModuleOpening& module)
{
    // Each module gets a fresh state, so the registry holds no names left by a module opened
    // earlier.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    module.open(L);
    lua_settop(L, 0);
    // The dot is part of the prefix, so "UI." does not match a module whose name merely begins
    // with UI.
    const std::string prefix = std::string(module.name) + ".";
    std::set<const void*> namedTables;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        // The type test comes before lua_tostring, which would turn a number key into a string in
        // place and confuse lua_next. A key shorter than the prefix compares unequal.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)
            && std::string(lua_tostring(L, -2)).compare(0, prefix.size(), prefix) == 0)
            namedTables.insert(lua_topointer(L, -1));
        // Drops the value and leaves the key, from which lua_next goes on.
        lua_pop(L, 1);
    }
    std::vector<const ScriptClass*> classes;
    for (const auto& [table, tableClass] : Korvid::Script::classesOfHandleTables(L)) {
        // Tables are matched by address, which holds only while L is open. A class whose table is
        // not named under this module is left out.
        if (namedTables.count(table))
            classes.push_back(tableClass);
    }
    // The ScriptClass pointers are used after the state is closed, so they must not belong to it.
    Korvid::LuaEventHandler::closeInterpreter(L);
    return classes;
}

// The number of script bases above the class: 0 for UIComboBoxItem, and one more for UIHScrollBar
// than for UIScrollBar. A base is thus always shallower than the classes built on it.
int depth(const ScriptClass* scriptClass)
{
    int levels = 0;
    for (const ScriptClass* c = scriptClass->parent; c; c = c->parent)
        ++levels;
    return levels;
}

// The classes each module declares: its own, and the bases no module has a table for.
std::vector<std::vector<const ScriptClass*>> declaredClasses()
{
    // A first pass over all modules is needed because whether a base has a table of its own may
    // depend on a module later in the list.
    std::vector<std::vector<const ScriptClass*>> tabled;
    std::set<std::string> named;
    for (const ModuleOpening& module : scriptModules) {
        tabled.push_back(tableClasses(module));
        for (const ScriptClass* c : tabled.back())
            named.insert(c->name);
    }
    std::vector<std::vector<const ScriptClass*>> declared;
    // Shared by all modules, so a base without a table goes to the first module that reaches it
    // and is not declared again.
    std::set<std::string> seen;
    for (const auto& classes : tabled) {
        // Sorting by depth and then name puts bases before derived classes and makes the output
        // independent of table addresses.
        std::map<std::pair<int, std::string>, const ScriptClass*> ordered;
        for (const ScriptClass* c : classes) {
            for (const ScriptClass* a = c; a; a = a->parent) {
                // A class from this module always counts as own; a base counts when no module has
                // a table for it. UIScrollBar qualifies through UIHScrollBar, while a base tabled
                // elsewhere is left to its own module.
                const bool own = a == c || !named.count(a->name);
                // The order of the two tests matters: a base that is not own must not enter seen,
                // or its own module could no longer declare it.
                if (own && seen.insert(a->name).second)
                    ordered.emplace(std::make_pair(depth(a), std::string(a->name)), a);
            }
        }
        // Added even when the module declares nothing, so that declared[i] keeps matching
        // scriptModules[i].
        declared.emplace_back();
        for (const auto& [order, c] : ordered)
            declared.back().push_back(c);
    }
    return declared;
}

// Writes one module's declarations as a Lua call. A class with a base becomes {"UIHScrollBar",
// "UIScrollBar"} and one without becomes {"UIComboBoxItem"}. The classes must arrive with bases
// first, as declaredClasses orders them.
bool writeModule(const std::string& folder, const ModuleOpening& module, const std::vector<const ScriptClass*>& classes)
{
    const std::string path = folder + "/" + module.name + "Classes.lua";
    // Binary mode keeps line ends as written, so the file is the same on every platform. The
    // folder has to exist, since a stream does not create it.
    std::ofstream out(path, std::ios::binary);
    out << "-- Made at build time from the handle tables of the module " << module.name
        << ": its classes, each with its script base.\n";
    out << "Korvid.declareModule(\"" << module.name << "\", {\n";
    for (const ScriptClass* c : classes) {
        out << "\t{\"" << c->name << "\"";
        if (c->parent)
            out << ", \"" << c->parent->name << "\"";
        out << "},\n";
    }
    out << "})\n";
    // Closing first flushes the buffer, so the one test below covers a failed open, write or
    // flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_class_library: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The module whose table holds the entry, and the entry's name there.
struct EntryName {
    std::string module;
    std::string name;
};

// Every entry of every module, by function.
std::map<lua_CFunction, EntryName> entryNames()
{
    // Function addresses belong to the program and not to a Lua state, so they stay valid as keys
    // after each state is closed.
    std::map<lua_CFunction, EntryName> names;
    for (const ModuleOpening& module : scriptModules) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        module.open(L);
        lua_pushnil(L);
        // The module's table lies just below the key, hence index -2.
        while (lua_next(L, -2) != 0) {
            // emplace keeps the first name when a function turns up again. The name is copied into
            // a std::string because Lua's own string goes with the state.
            if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1))
                names.emplace(lua_tocfunction(L, -1), EntryName{module.name, lua_tostring(L, -2)});
            lua_pop(L, 1);
        }
        Korvid::LuaEventHandler::closeInterpreter(L);
    }
    return names;
}

const char* describe(DeletedThrough deletedThrough)
{
    return deletedThrough == DeletedThrough::AnyHandle ? "any handle" : "its own handle";
}

const char* describe(WhenCollected whenCollected)
{
    switch (whenCollected) {
    case WhenCollected::Deleted:
        return "deletes it";
    case WhenCollected::Kept:
        return "keeps it";
    case WhenCollected::DeletedUnlessListed:
        return "deletes it unless a holder lists it";
    }
    // Reached for a value that none of the cases names, so the table shows a question mark instead
    // of the function running off its end.
    return "?";
}

// Writes five cells, which have to match the heading in writeClassTable. A class without a base
// gets an empty second cell.
void writeClassRow(std::ofstream& out, const ScriptClass* c)
{
    out << "| " << c->name << " | " << (c->parent ? c->parent->name : "") << " | " << describe(c->deletedThrough)
        << " | " << describe(c->whenCollected) << " | " << (c->announcesEnd ? "yes" : "no: a value or part") << " |\n";
}

void writeClassTable(std::ofstream& out, const std::vector<const ScriptClass*>& classes)
{
    out << "| class | script base | deleted through | collecting the script's own handle | announces its end |\n"
           "|---|---|---|---|---|\n";
    for (const ScriptClass* c : classes)
        writeClassRow(out, c);
}

// The classes that bound signatures name without a handle table of their own in any module,
// with their script bases, by name.
std::vector<const ScriptClass*> classesWithoutTables(const std::vector<std::vector<const ScriptClass*>>& declared)
{
    // Holds the bases declared without a table as well, so UIScrollBar, already listed under its
    // module, is not repeated here.
    std::set<std::string> named;
    for (const auto& classes : declared) {
        for (const ScriptClass* c : classes)
            named.insert(c->name);
    }
    // Keyed by name, so a class that several signatures or base chains reach appears once, in
    // alphabetical order.
    std::map<std::string, const ScriptClass*> others;
    for (const ScriptClass* bound : boundClasses()) {
        for (const ScriptClass* c = bound; c; c = c->parent) {
            if (!named.count(c->name))
                others.emplace(c->name, c);
        }
    }
    std::vector<const ScriptClass*> classes;
    for (const auto& [name, c] : others)
        classes.push_back(c);
    return classes;
}

const char* describe(Transfer transfer)
{
    switch (transfer) {
    case Transfer::TakesOver:
        return "takes over";
    case Transfer::Shares:
        return "shares";
    case Transfer::MakesForCaller:
        return "makes for the caller";
    }
    return "?";
}

// The rows of the entries that hand objects over; false when one is no entry of a module
// (a row that wraps the entry listing it would hide it from the table).
bool transferRows(std::set<std::string>& rows)
{
    // Built once before the loop, since making it opens every module in turn.
    const auto names = entryNames();
    for (const EntryTransfer& transfer : entryTransfers()) {
        auto found = names.find(transfer.entry);
        if (found == names.end()) {
            std::fprintf(stderr, "make_class_library: an entry that hands over a %s is no module's entry\n",
                transfer.objectClass->name);
            // Stops at the first unknown entry; rows may then be half filled, and the caller
            // writes nothing.
            return false;
        }
        // Lua counts arguments from 1, which leaves index 0 free for the result: index 2 prints
        // "argument 2" and index 0 prints "its result".
        std::string row = "| " + found->second.module + "." + found->second.name + " | " + describe(transfer.transfer)
            + " | " + (transfer.index ? "argument " + std::to_string(transfer.index) : std::string("its result"))
            + " | " + transfer.objectClass->name + " |";
        // The set sorts the rows by their text and drops repeats, so the order in which transfers
        // were recorded does not show in the file.
        rows.insert(row);
    }
    return true;
}

// The heading has four columns, matching the cells transferRows builds.
void writeTransfers(std::ofstream& out, const std::set<std::string>& rows)
{
    out << "\n## Entries that hand an object over\n\n"
           "An argument the entry takes over must be the script's own handle (any other raises \"the object\n"
           "belongs to another owner\"); afterwards the handle follows the object where its class announces\n"
           "its end, and is cleared otherwise. A shared argument may be any handle; the script's own gives\n"
           "up its ownership the same way. A result made for the caller (`Made<T>`) is the script's own.\n\n"
           "| entry | what it does | with | class |\n|---|---|---|---|\n";
    for (const std::string& row : rows)
        out << row << "\n";
}

// Whether every class whose objects an entry makes for the caller has a handle table, whose
// collector ends the script's hold on them; names each that has none.
bool madeObjectsHaveTables()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // All modules share one state here, because the made object's class may have its table in
    // another module than the entry.
    Korvid::Script::openScriptModules(L, Korvid::Script::ModuleSet::All);
    bool all = true;
    for (const EntryTransfer& transfer : entryTransfers()) {
        if (transfer.transfer != Transfer::MakesForCaller)
            continue;
        Korvid::Script::pushHandleTable(L, transfer.objectClass);
        if (!lua_istable(L, -1)) {
            std::fprintf(stderr, "make_class_library: %s is made for the caller but has no handle table\n",
                transfer.objectClass->name);
            // The loop goes on after a miss, so one run names every class that lacks a table.
            all = false;
        }
        lua_pop(L, 1);
    }
    Korvid::LuaEventHandler::closeInterpreter(L);
    return all;
}

// How engine code holds a pointer to an object, beside who owns it.
void writeHeldPointers(std::ofstream& out)
{
    // Fixed text that no declaration feeds, so it has to be edited by hand when the pointer types
    // change. It refers to "the last table below", so the transfers must stay at the end of the
    // file.
    out << "\n## How engine code holds a pointer\n\n"
           "A pointer from one engine object to another is one of these, decided where it is declared:\n\n"
           "- owned: a `std::unique_ptr` or a container, for what a class owns privately; a `WatchedOwned<T>`\n"
           "  where something else may delete the object first (it then reads null);\n"
           "- handed over: a parameter `Adopted<T>` takes the object over, `Shared<T>` makes the callee one\n"
           "  more owner, and a result `Made<T>` (or a vector of them) is new and the caller's; a script entry\n"
           "  reads all three from the signature (the last table below);\n"
           "- watched: a `Watched<T>` reads null once the object's end is announced, as a member or as the\n"
           "  guard of a loop that calls out;\n"
           "- followed by its owner: a `Followed<&Owner::forget>` runs the owner's `forget()` when the one\n"
           "  object it follows ends, or `forget(T*)` when one of the many it follows does.\n\n"
           "The last two, and a script's handle, are links in the list of an `ObjectLife`, which its end\n"
           "empties; a watch goes with its holder.\n";
}

// Writes the ownership table from the declared classes, the classes without tables and the
// transfers, in that order. False means a check or the writing failed, with the reason already on
// stderr.
bool writeOwnershipTable(const std::string& path, const std::vector<std::vector<const ScriptClass*>>& declared)
{
    std::set<std::string> transfers;
    // Both checks run before the stream is opened, because opening truncates the file; a failed
    // check leaves the previous table in place.
    if (!transferRows(transfers) || !madeObjectsHaveTables())
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "# Who owns what\n\n"
           "Made at build time from the class declarations of the script modules (`bindings/*Classes.h`,\n"
           "the words in `bindings/KorvScriptOwner.h`) and the bound signatures; the build stops when this\n"
           "file differs from them. Every class a script can hold is listed, with who deletes its objects:\n"
           "through which of its handles `delete_<Class>` deletes one (the script's own handle came from a\n"
           "constructor, a value result or an entry that made the object for it; any other handle only lets\n"
           "go), and what collecting the script's own handle does. An object that announces its end clears\n"
           "every handle of it when it ends; the handles of the others are the script's own copies, or views\n"
           "of a field or part of an object that announces its end, cleared with that object. The objects\n"
           "of the service hub (the hub, its core, input, renderer and managers) never reach a script in a\n"
           "handle of its own.\n";
    writeHeldPointers(out);
    // Relies on declared having one list per module, in the order of scriptModules.
    for (std::size_t i = 0; i < declared.size(); ++i) {
        out << "\n## " << scriptModules[i].name << "\n\n";
        writeClassTable(out, declared[i]);
    }
    out << "\n## Classes without a handle table\n\nScripts receive them and pass them on.\n\n";
    writeClassTable(out, classesWithoutTables(declared));
    writeTransfers(out, transfers);
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_class_library: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

// Exit code 2 means wrong usage and 1 a failed check or write. The class files are written first,
// so they may already be new when the ownership table fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_class_library <API folder> <ownership table>\n");
        return 2;
    }
    const auto declared = declaredClasses();
    for (std::size_t i = 0; i < declared.size(); ++i) {
        // Ends at the first module that cannot be written; files of earlier modules stay as
        // written.
        if (!writeModule(argv[1], scriptModules[i], declared[i]))
            return 1;
    }
    return writeOwnershipTable(argv[2], declared) ? 0 : 1;
}
