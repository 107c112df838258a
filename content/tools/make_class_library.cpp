// Writes the class declarations of the script library from the modules themselves: every
// class with a handle table in a module, and every script base of those classes, with its
// base. One file a module, API/<Module>Classes.lua, each class after its bases.
// Usage: make_class_library <API folder>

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

using Korvid::Script::ModuleOpening;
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
    lua_close(L);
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
    out << "Korvid.declareModule(" << module.name << ", {\n";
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_class_library <API folder>\n");
        return 2;
    }
    const auto declared = declaredClasses();
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (!writeModule(argv[1], scriptModules[i], declared[i]))
            return 1;
    }
    return 0;
}
