// The script bridge's conversions between script tables and object trees. Each entry checks its
// arguments first; the C++ objects of a conversion live in a function whose frame has ended
// before the entry raises an error the conversion met (luatable.h).
#include "bridge.h"

#include "KorvLogger.h"
#include "KorvObject.h"
#include "bridge_objects.h"
#include "dos.h"
#include "loadmeter.h"
#include "luatable.h"
#include "protected_call.h"
#include "script_save.h"

#include <lua.hpp>
#include <tinyxml.h>

#include <new>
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

// Runs `convert`, which holds the C++ objects of a conversion and answers the status of its
// script part: 0 with the entry's `results` pushed, or the error object pushed. The error, or a
// failed allocation, is raised here, once those objects are gone.
template <typename Convert>
int finishConversion(lua_State* L, int results, Convert convert)
{
    int status = 0;
    bool outOfMemory = false;
    try {
        status = convert();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory)
        return luaL_error(L, "not enough memory");
    if (status != 0)
        return lua_error(L);
    return results;
}

// Pushes the entry as a table (nil for none), made under the load's meter: nil with a log line
// naming `source` where the meter stopped it. Answers the status of the conversion.
int pushTable(lua_State* L, const Korvid::ObjectEntry* entry, const char* source, LoadMeter& meter)
{
    const int status = push_objectentry(L, entry, &meter);
    if (meter.stopped())
        Korvid::Logger::logForGame(
            "Refused to read %s: making its table took the interpreter more than %.1f seconds of processor\n", source,
            meter.allowedSeconds());
    return status;
}

// The settings read at start-up, pushed as a table.
int pushSettingsTable(lua_State* L, const Korvid::ObjectEntry* entry, const char* source)
{
    LoadMeter meter;
    return pushTable(L, entry, source, meter);
}

// The table at `tableIndex` converted into a tree whose root is named `rootName`; answers the
// status of the conversion.
int buildTree(lua_State* L, int tableIndex, const char* rootName, Korvid::Object& object)
{
    object.root.name = rootName;
    lua_pushvalue(L, tableIndex);
    return pop_objectEntry(L, &object.root);
}

// A relative external path as the table-file operations read and write it.
std::string externalPath(const std::string& path)
{
    return path[0] == '/' ? path : project_bridge().pwd().getSTLString() + path;
}

int pushFileTable(lua_State* L, const std::string& source, bool external)
{
    LoadMeter meter;
    OwnedTree tree;
    bool loaded;
    if (external && !safe_read_path(source)) {
        lua_pushnil(L);
        return 0;
    }
    if (external) {
        const std::string text = ::filedump_external(externalPath(source));
        loaded = tree.object.loadFromXMLString(Korvid::String(text), Korvid::String(source));
    } else {
        loaded = tree.object.loadFromXML(Korvid::String(source));
    }
    meter.linearWorkDone();
    return pushTable(L, loaded ? &tree.object.root : nullptr, source.c_str(), meter);
}

int pushPrintedTable(lua_State* L, int tableIndex, const char* rootName)
{
    std::string printed;
    {
        OwnedTree tree;
        if (const int status = buildTree(L, tableIndex, rootName, tree.object))
            return status;
        TiXmlDocument document;
        document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
        tree.object.writeElements(document);
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        document.Accept(&printer);
        printed = printer.Str();
    }
    return protected_call(L, 0, 1, [&printed](lua_State* L) {
        lua_pushlstring(L, printed.data(), printed.size());
        return 1;
    });
}

// Saves the table at `tableIndex` into the file and pushes whether it was written; answers the
// status of the conversion.
int saveTableFile(lua_State* L, const std::string& target, const char* rootName, int tableIndex)
{
    bool saved = false;
    if (safe_write_path(target)) {
        OwnedTree tree;
        if (const int status = buildTree(L, tableIndex, rootName, tree.object))
            return status;
        saved = tree.object.saveToXML(Korvid::String(externalPath(target)));
    }
    lua_pushboolean(L, saved);
    return 0;
}

} // namespace

int project_bridge::userSettings(lua_State* L)
{
    return finishConversion(L, 1, [L] { return pushSettingsTable(L, ::userSettings, "settings.xml"); });
}

int project_bridge::debugSettings(lua_State* L)
{
    return finishConversion(L, 1, [L] { return pushSettingsTable(L, ::debugSettings, "debug.xml"); });
}

int project_bridge::loadTableFromXml(lua_State* L)
{
    size_t length = 0;
    const char* text = checkText(L, 2, &length);
    if (length < 2) {
        lua_pushnil(L);
        return 1;
    }
    return finishConversion(L, 1, [L, text, length] {
        LoadMeter meter;
        OwnedTree tree;
        const bool loaded = tree.object.loadFromXMLString(Korvid::String(text, length));
        meter.linearWorkDone();
        return pushTable(L, loaded ? &tree.object.root : nullptr, "an XML text", meter);
    });
}

int project_bridge::loadTableFromFile(lua_State* L)
{
    size_t length = 0;
    const char* path = checkText(L, 2, &length);
    const bool external = lua_toboolean(L, 3) != 0;
    if (external && length == 0)
        return 0;
    return finishConversion(
        L, 1, [L, path, length, external] { return pushFileTable(L, std::string(path, length), external); });
}

int project_bridge::loadTableFromObject(lua_State* L)
{
    const Korvid::ObjectEntry* entry = objectFromTable<Korvid::ObjectEntry>(L, 2);
    // What the entry holds, the script made: it is not measured, as a save is not.
    return finishConversion(L, 1, [L, entry] { return push_objectentry(L, entry, nullptr); });
}

int project_bridge::saveTableIntoXml(lua_State* L)
{
    const char* rootName = checkText(L, 2, nullptr);
    const int tableIndex = lua_gettop(L);
    luaL_checktype(L, tableIndex, LUA_TTABLE);
    return finishConversion(L, 1, [L, tableIndex, rootName] { return pushPrintedTable(L, tableIndex, rootName); });
}

int project_bridge::saveTableIntoFile(lua_State* L)
{
    size_t length = 0;
    const char* path = checkText(L, 2, &length);
    const char* rootName = checkText(L, 3, nullptr);
    const int tableIndex = lua_gettop(L);
    luaL_checktype(L, tableIndex, LUA_TTABLE);
    return finishConversion(L, 1, [L, path, length, rootName, tableIndex] {
        const script_save saving(path);
        return saveTableFile(L, std::string(path, length), rootName, tableIndex);
    });
}

int project_bridge::saveTableIntoObject(lua_State* L)
{
    Korvid::ObjectEntry* entry = objectFromTable<Korvid::ObjectEntry>(L, 2);
    const int valueIndex = lua_gettop(L);
    luaL_argcheck(L, valueIndex >= 3, 3, "value expected");
    entry->Clear();
    lua_pushvalue(L, valueIndex);
    return finishConversion(L, 0, [L, entry] { return pop_objectEntry(L, entry); });
}
