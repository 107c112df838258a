// The script bridge's conversions between script tables and object trees.
#include "bridge.h"

#include "KorvObject.h"
#include "bridge_objects.h"
#include "dos.h"
#include "luatable.h"

#include <lua.hpp>
#include <tinyxml.h>

#include <string>

namespace {

// An object tree whose entries go with it.
struct OwnedTree {
    Korvid::Object object;
    ~OwnedTree() { object.root.Clear(); }
};

// The string at `index`, which must be one (a number is not taken for its text).
const char* checkText(lua_State* L, int index, size_t* length)
{
    luaL_checktype(L, index, LUA_TSTRING);
    return lua_tolstring(L, index, length);
}

// The table given last converted into a tree whose root is named `rootName`.
void buildTree(lua_State* L, int tableIndex, const char* rootName, Korvid::Object& object)
{
    object.root.name = rootName;
    lua_pushvalue(L, tableIndex);
    pop_objectEntry(L, &object.root);
}

// A relative external path as the table-file operations read and write it.
std::string externalPath(const std::string& path)
{
    return path[0] == '/' ? path : project_bridge().pwd().getSTLString() + path;
}

int pushRootOrNil(lua_State* L, bool loaded, const Korvid::Object& object)
{
    push_objectentry(L, loaded ? &object.root : nullptr);
    return 1;
}

} // namespace

int project_bridge::userSettings(lua_State* L)
{
    push_objectentry(L, ::userSettings);
    return 1;
}

int project_bridge::debugSettings(lua_State* L)
{
    push_objectentry(L, ::debugSettings);
    return 1;
}

int project_bridge::loadTableFromXml(lua_State* L)
{
    size_t length = 0;
    const char* text = checkText(L, 2, &length);
    if (length < 2) {
        lua_pushnil(L);
        return 1;
    }
    OwnedTree tree;
    const bool loaded = tree.object.loadFromXMLString(Korvid::String(text, length));
    return pushRootOrNil(L, loaded, tree.object);
}

int project_bridge::loadTableFromFile(lua_State* L)
{
    size_t length = 0;
    const char* path = checkText(L, 2, &length);
    const bool external = lua_toboolean(L, 3) != 0;
    if (external && length == 0)
        return 0;
    OwnedTree tree;
    bool loaded;
    if (external) {
        const std::string source(path, length);
        if (!safe_read_path(source)) {
            lua_pushnil(L);
            return 1;
        }
        const std::string text = ::filedump_external(externalPath(source));
        loaded = tree.object.loadFromXMLString(Korvid::String(text), Korvid::String(source));
    } else {
        loaded = tree.object.loadFromXML(Korvid::String(path, length));
    }
    return pushRootOrNil(L, loaded, tree.object);
}

int project_bridge::loadTableFromObject(lua_State* L)
{
    push_objectentry(L, objectFromTable<Korvid::ObjectEntry>(L, 2));
    return 1;
}

int project_bridge::saveTableIntoXml(lua_State* L)
{
    const char* rootName = checkText(L, 2, nullptr);
    const int tableIndex = lua_gettop(L);
    luaL_checktype(L, tableIndex, LUA_TTABLE);
    std::string printed;
    {
        OwnedTree tree;
        buildTree(L, tableIndex, rootName, tree.object);
        TiXmlDocument document;
        document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
        document.LinkEndChild(tree.object.createElementFromObjectEntry(&tree.object.root));
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        document.Accept(&printer);
        printed = printer.CStr();
    }
    lua_pushlstring(L, printed.data(), printed.size());
    return 1;
}

int project_bridge::saveTableIntoFile(lua_State* L)
{
    size_t length = 0;
    const char* path = checkText(L, 2, &length);
    const char* rootName = checkText(L, 3, nullptr);
    const int tableIndex = lua_gettop(L);
    luaL_checktype(L, tableIndex, LUA_TTABLE);
    const std::string target(path, length);
    bool saved = false;
    if (safe_write_path(target)) {
        OwnedTree tree;
        buildTree(L, tableIndex, rootName, tree.object);
        saved = tree.object.saveToXML(Korvid::String(externalPath(target)));
    }
    lua_pushboolean(L, saved);
    return 1;
}

int project_bridge::saveTableIntoObject(lua_State* L)
{
    Korvid::ObjectEntry* entry = objectFromTable<Korvid::ObjectEntry>(L, 2);
    const int valueIndex = lua_gettop(L);
    luaL_argcheck(L, valueIndex >= 3, 3, "value expected");
    entry->Clear();
    lua_pushvalue(L, valueIndex);
    pop_objectEntry(L, entry);
    return 0;
}
