// The interpreter's require and loaders. The functions that Lua calls hold no C++ object across
// a call that may raise: texts are Lua strings or fixed buffers, and a file is read and closed
// before anything is pushed.
#include "module_loader.h"

#include "KorvArchivedPath.h"
#include "KorvLogger.h"
#include "KorvReadableFile.h"
#include "OSBasics.h"
#include "dos.h"

#include <lua.hpp>
#include <physfs.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The registry's table of the class library's modules that the engine loaded, by name.
constexpr const char* kLibraryModules = "Korvid.library";
// Room for the list of places a missing module was looked for in.
constexpr std::size_t kPlacesSize = 1024;
// What compileOpenFile answers when the file does not fit in memory.
constexpr int kNoMemoryForFile = -1;

// Reads the open file whole, closes it and compiles its bytes under the chunk name, leaving the
// chunk or the compile message on the stack; kNoMemoryForFile, with nothing pushed, when there is
// no room for the bytes. Raises nothing.
int compileOpenFile(lua_State* L, Korvid::OSFILE* file, const char* chunkName)
{
    const int32_t length = Korvid::OSBasics::fileLength(file);
    const std::size_t size = static_cast<std::size_t>(length > 0 ? length : 0);
    const std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]);
    const std::size_t read = bytes ? Korvid::OSBasics::read(bytes.get(), 1, size, file) : 0;
    Korvid::OSBasics::close(file);
    return bytes ? load_chunk(L, std::string_view(bytes.get(), read), chunkName) : kNoMemoryForFile;
}

// Compiles the module's open file (see compileOpenFile) under the chunk name at the stack index,
// "@" and the path as the engine names it, and leaves the chunk. A file that does not compile is
// an error naming the module, the file and the message, as the interpreter's own loaders raise it.
int compileModule(lua_State* L, const char* name, int chunkName, Korvid::OSFILE* file)
{
    const int status = compileOpenFile(L, file, lua_tostring(L, chunkName));
    if (status == kNoMemoryForFile)
        lua_pushliteral(L, "not enough memory to read the file");
    if (status != 0) {
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, lua_tostring(L, chunkName) + 1,
            lua_tostring(L, -1));
    }
    return 1;
}

// Whether the search path's entry is mounted at the mount point ("" for the root).
bool mountedAt(const char* entry, const char* mountPoint)
{
    const char* mounted = PHYSFS_getMountPoint(entry);
    if (!mounted)
        return false;
    if (!*mountPoint)
        return std::strcmp(mounted, "/") == 0;
    const std::size_t length = std::strlen(mountPoint);
    return std::strncmp(mounted, mountPoint, length) == 0 && std::strcmp(mounted + length, "/") == 0;
}

// The entries of the search path mounted at the mount point, in search order, written into
// `places` as "mod, Internal/default.pak" (cut to its size); empty when there are none.
void describePlaces(const char* mountPoint, char (&places)[kPlacesSize])
{
    places[0] = '\0';
    std::size_t used = 0;
    char** entries = PHYSFS_isInit() ? PHYSFS_getSearchPath() : nullptr;
    for (char** entry = entries; entry && *entry && used + 1 < kPlacesSize; ++entry) {
        if (!mountedAt(*entry, mountPoint))
            continue;
        const int written = std::snprintf(places + used, kPlacesSize - used, "%s%s", used ? ", " : "", *entry);
        used = written < 0 ? kPlacesSize : used + static_cast<std::size_t>(written);
    }
    if (entries)
        PHYSFS_freeList(entries);
}

// The game's loader, appended to "package.loaders": name.lua, then API/name.lua, through the file
// layer (the archive search path, then the working folder). The chunk is named by the path found,
// so messages read "mygame.lua:3:"; without a file, the places searched, those of the game.
int gameLoader(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_pushfstring(L, "@%s.lua", name);
    lua_pushfstring(L, "@API/%s.lua", name);
    Korvid::Logger::log("Loading custom class: %s\n", lua_tostring(L, 2) + 1);
    for (int chunkName = 2; chunkName <= 3; ++chunkName) {
        if (Korvid::OSFILE* file = Korvid::OSBasics::open(lua_tostring(L, chunkName) + 1, "rb"))
            return compileModule(L, name, chunkName, file);
    }
    char places[kPlacesSize];
    describePlaces("", places);
    lua_pushfstring(L, "\n\tno file '%s' or '%s' in %s%sthe working folder", lua_tostring(L, 2) + 1,
        lua_tostring(L, 3) + 1, places, *places ? " or " : "");
    return 1;
}

// Leaves the chunk of the library's module, named "API/<name>.lua", and answers true; or leaves
// the places searched and answers false. Raises the error of a file that does not compile.
bool findLibraryModule(lua_State* L, const char* name)
{
    const int path = lua_gettop(L) + 1;
    lua_pushfstring(L, "%s/API/%s.lua", kClassLibraryMount, name);
    lua_pushfstring(L, "@API/%s.lua", name);
    Korvid::Logger::log("Loading custom class: %s.lua\n", name);
    const bool found = Korvid::ArchivedPath::kindOf(lua_tostring(L, path)) == Korvid::ArchivedPath::Kind::FILE;
    Korvid::OSFILE* file = found ? Korvid::OSBasics::open(lua_tostring(L, path), "rb") : nullptr;
    if (file) {
        compileModule(L, name, path + 1, file);
    } else {
        char places[kPlacesSize];
        describePlaces(kClassLibraryMount, places);
        lua_pushfstring(L, "\n\tno file 'API/%s.lua' in the class library (%s)", name, *places ? places : "none");
    }
    lua_replace(L, path);
    lua_settop(L, path);
    return file != nullptr;
}

// A loader that gives its upvalue: a library module the engine loaded.
int loadedValue(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// The class library's loader, appended after the game's (the upvalue is the table of the modules
// the engine loaded): a module the engine loaded is given as it is, another is compiled from the
// library's API/<name>.lua.
int libraryLoader(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_getfield(L, lua_upvalueindex(1), name);
    if (!lua_isnil(L, -1)) {
        lua_pushcclosure(L, loadedValue, 1);
        return 1;
    }
    findLibraryModule(L, name);
    return 1;
}

// Marks in package.loaded a module that is loading.
const char loadingMark = 0;

// Finds the module through package.loaders (the closure's first upvalue is the package table) and
// leaves its loader on the stack; raises "module 'name' not found" with every loader's words.
void findLoader(lua_State* L, const char* name)
{
    lua_getfield(L, lua_upvalueindex(1), "loaders");
    if (!lua_istable(L, -1))
        luaL_error(L, "'package.loaders' must be a table");
    lua_pushliteral(L, "");
    for (int index = 1;; ++index) {
        lua_rawgeti(L, -2, index);
        if (lua_isnil(L, -1))
            luaL_error(L, "module '%s' not found:%s", name, lua_tostring(L, -2));
        lua_pushstring(L, name);
        lua_call(L, 1, 1);
        if (lua_isfunction(L, -1))
            return;
        if (lua_isstring(L, -1))
            lua_concat(L, 2);
        else
            lua_pop(L, 1);
    }
}

int requireModule(lua_State* L);

// Raises the error of a module name holding a zero byte, which would name the file of the bytes
// before it; the message shows the zero byte as \0.
int refuseNameWithZeroByte(lua_State* L, const char* name, std::size_t length)
{
    luaL_Buffer shown;
    luaL_buffinit(L, &shown);
    for (std::size_t i = 0; i < length; ++i) {
        if (name[i])
            luaL_addchar(&shown, name[i]);
        else
            luaL_addstring(&shown, "\\0");
    }
    luaL_pushresult(&shown);
    return luaL_error(L, "module '%s' not found: a module name cannot hold a zero byte", lua_tostring(L, -1));
}

// Whether a require of the name runs on the thread, below the running function when the thread
// is the caller's: a frame of requireModule whose first argument is that name. Pushes at most one
// value on the thread (a thread that resumed the caller is inside a C function, with room for it).
bool requireUnderWay(lua_State* L, lua_State* thread, const char* name)
{
    lua_Debug frame;
    for (int level = thread == L ? 1 : 0; lua_getstack(thread, level, &frame); ++level) {
        lua_getinfo(thread, "f", &frame);
        const bool requiring = lua_tocfunction(thread, -1) == requireModule;
        lua_pop(thread, 1);
        if (!requiring || !lua_getlocal(thread, &frame, 1))
            continue;
        const char* required = lua_tostring(thread, -1);
        const bool same = required && std::strcmp(required, name) == 0;
        lua_pop(thread, 1);
        if (same)
            return true;
    }
    return false;
}

// Whether the module's loading mark stands for a load under way, rather than one that an error
// ended. The table of the threads loading modules is the closure's second upvalue; a coroutine
// suspended or ended by an error loads nothing (no load yields).
bool loadUnderWay(lua_State* L, const char* name)
{
    lua_getfield(L, lua_upvalueindex(2), name);
    lua_State* thread = lua_tothread(L, -1);
    lua_pop(L, 1);
    return thread && (thread == L || lua_status(thread) == 0) && requireUnderWay(L, thread, name);
}

// Script global "require", the interpreter's own with one difference: a module whose load raised
// an error is loaded again by the next require (and raises its error again) instead of answering
// "loop or previous error", which only a module that requires itself while it loads meets. The
// module runs unprotected, so that an error reaches the caller's message handler through the
// module's frames. One that returns nothing is loaded as true, unless it set package.loaded
// itself. A name holding a zero byte is refused.
int requireModule(lua_State* L)
{
    std::size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    if (std::strlen(name) != length)
        return refuseNameWithZeroByte(L, name, length);
    lua_settop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, 2, name);
    if (lua_toboolean(L, -1)) {
        if (lua_touserdata(L, -1) != &loadingMark)
            return 1;
        if (loadUnderWay(L, name))
            luaL_error(L, "loop or previous error loading module '%s'", name);
    }
    lua_pop(L, 1);
    findLoader(L, name);
    lua_pushlightuserdata(L, const_cast<char*>(&loadingMark));
    lua_setfield(L, 2, name);
    lua_pushthread(L);
    lua_setfield(L, lua_upvalueindex(2), name);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    lua_pushnil(L);
    lua_setfield(L, lua_upvalueindex(2), name);
    if (!lua_isnil(L, -1))
        lua_setfield(L, 2, name);
    lua_getfield(L, 2, name);
    if (lua_touserdata(L, -1) == &loadingMark) {
        lua_pushboolean(L, 1);
        lua_pushvalue(L, -1);
        lua_setfield(L, 2, name);
    }
    return 1;
}

// Appends the function on the top of the stack to the array below it, after its last entry.
void append(lua_State* L)
{
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -3) != 0) {
        lua_pop(L, 1);
        ++count;
    }
    lua_rawseti(L, -2, count + 1);
}

} // namespace

bool mount_class_library(const char* source)
{
    if (!Korvid::ReadableFile::mount(source, kClassLibraryMount, false)) {
        Korvid::Logger::log(
            "Error adding archive to resource manager... %s\n", PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return false;
    }
    Korvid::Logger::log("Added archive: %s\n", source);
    return true;
}

int load_chunk(lua_State* L, std::string_view text, const char* chunkName)
{
    text = without_utf8_mark(text);
    return luaL_loadbuffer(L, text.data(), text.size(), chunkName);
}

void add_module_loaders(lua_State* L)
{
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_pushcfunction(L, gameLoader);
    append(L);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kLibraryModules);
    lua_pushcclosure(L, libraryLoader, 1);
    append(L);
    lua_pop(L, 1);
    // The threads loading modules, by module name, kept no longer than the threads themselves.
    lua_pushvalue(L, -1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, requireModule, 2);
    lua_setglobal(L, "require");
    // The game's require searches the game's places and the library only: the interpreter's own
    // search of its package paths (the system's folders, ./?.so) finds nothing.
    for (const char* paths : {"path", "cpath"}) {
        lua_pushliteral(L, "");
        lua_setfield(L, -2, paths);
    }
    lua_pop(L, 1);
}

void load_library_module(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kLibraryModules);
    lua_getfield(L, -1, name);
    const bool loaded = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!loaded) {
        if (!findLibraryModule(L, name))
            luaL_error(L, "module '%s' not found:%s", name, lua_tostring(L, -1));
        lua_pushstring(L, name);
        lua_call(L, 1, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushboolean(L, 1);
        }
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}
