// Writes the class declarations of the script library from the modules themselves: every
// class with a handle table in a module, and every script base of those classes, with its
// base. One file a module, API/<Module>Classes.lua, each class after its bases. Also writes
// the table of who owns the objects of each class, from the same declarations.
// Usage: make_class_library <API folder> <ownership table>

#include "KorvLuaEventHandler.h"
#include "KorvScriptClass.h"
#include "KorvScriptModuleList.h"

#include <lua.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Korvid::Script::describeOwner;
using Korvid::Script::disposerOf;
using Korvid::Script::ModuleOpening;
using Korvid::Script::Owner;
using Korvid::Script::ownerName;
using Korvid::Script::ScriptClass;
using Korvid::Script::scriptModules;

// The classes whose handle tables the module, opened in a state of its own, named
// "<module>.<class>" in the registry.
std::vector<const ScriptClass*> tableClasses(const ModuleOpening& module)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    module.open(L);
    lua_settop(L, 0);
    const std::string prefix = std::string(module.name) + ".";
    std::set<const void*> namedTables;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)
            && std::string(lua_tostring(L, -2)).compare(0, prefix.size(), prefix) == 0)
            namedTables.insert(lua_topointer(L, -1));
        lua_pop(L, 1);
    }
    // Handle tables are also kept under their class record.
    std::vector<const ScriptClass*> classes;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TLIGHTUSERDATA && namedTables.count(lua_topointer(L, -1)))
            classes.push_back(static_cast<const ScriptClass*>(lua_touserdata(L, -2)));
        lua_pop(L, 1);
    }
    Korvid::LuaEventHandler::closeInterpreter(L);
    return classes;
}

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
    std::vector<std::vector<const ScriptClass*>> tabled;
    std::set<std::string> named;
    for (const ModuleOpening& module : scriptModules) {
        tabled.push_back(tableClasses(module));
        for (const ScriptClass* c : tabled.back())
            named.insert(c->name);
    }
    std::vector<std::vector<const ScriptClass*>> declared;
    std::set<std::string> seen;
    for (const auto& classes : tabled) {
        std::map<std::pair<int, std::string>, const ScriptClass*> ordered;
        for (const ScriptClass* c : classes) {
            for (const ScriptClass* a = c; a; a = a->parent) {
                const bool own = a == c || !named.count(a->name);
                if (own && seen.insert(a->name).second)
                    ordered.emplace(std::make_pair(depth(a), std::string(a->name)), a);
            }
        }
        declared.emplace_back();
        for (const auto& [order, c] : ordered)
            declared.back().push_back(c);
    }
    return declared;
}

bool writeModule(const std::string& folder, const ModuleOpening& module, const std::vector<const ScriptClass*>& classes)
{
    const std::string path = folder + "/" + module.name + "Classes.lua";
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
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_class_library: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

constexpr Owner kOwners[] = {Owner::Script, Owner::Value, Owner::Element, Owner::KeptElement, Owner::Managed,
    Owner::KeptManaged, Owner::Holder, Owner::HolderElseScript, Owner::ScriptLeavingHolder, Owner::Hub};

void writeOwnerKinds(std::ofstream& out)
{
    out << "| owner | who deletes the objects |\n|---|---|\n";
    for (Owner owner : kOwners)
        out << "| " << ownerName(owner) << " | " << describeOwner(owner) << " |\n";
}

void writeModuleOwners(std::ofstream& out, const ModuleOpening& module, const std::vector<const ScriptClass*>& classes)
{
    out << "\n## " << module.name
        << "\n\n| class | script base | owner | how the bindings delete it |\n|---|---|---|---|\n";
    for (const ScriptClass* c : classes) {
        out << "| " << c->name << " | " << (c->parent ? c->parent->name : "") << " | " << ownerName(c->owner) << " | "
            << (disposerOf(c) ? "its own `dispose`" : "delete") << " |\n";
    }
}

bool writeOwnershipTable(const std::string& path, const std::vector<std::vector<const ScriptClass*>>& declared)
{
    std::ofstream out(path, std::ios::binary);
    out << "# Who owns what\n\n"
           "Made at build time from the class declarations of the script modules (`owner` in\n"
           "`bindings/*Classes.h`, the kinds in `bindings/KorvScriptOwner.h`); the build stops when this\n"
           "file differs from them. `delete_<Class>` and the collector follow from the owner\n"
           "(`bindings/KorvScriptOwnership.h`): a handle the script owns (from a constructor, a value\n"
           "result or an entry that made the object for it) deletes its object; any handle of an object\n"
           "a holder lists deletes it too, and every holder forgets it; any other handle (a getter's, a\n"
           "delivered event's) only lets go. Every handle of an object that ends is cleared.\n\n";
    writeOwnerKinds(out);
    for (std::size_t i = 0; i < declared.size(); ++i)
        writeModuleOwners(out, scriptModules[i], declared[i]);
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_class_library: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_class_library <API folder> <ownership table>\n");
        return 2;
    }
    const auto declared = declaredClasses();
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (!writeModule(argv[1], scriptModules[i], declared[i]))
            return 1;
    }
    return writeOwnershipTable(argv[2], declared) ? 0 : 1;
}
