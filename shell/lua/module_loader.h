#pragma once

#include <string_view>

struct lua_State;

// The modules of the interpreter: the game's own, found through the search path, and the
// engine's class library, which the engine loads at start from its own archives whatever the
// game holds. A game's module named as a library module is the game's: its require finds the
// game's file first, and the library's module only when the game has none.

// Where the engine's archives of scripts are mounted: the class library (API/<name>.lua) and
// the lists of its class modules (media/<module>_classes.txt).
constexpr const char* kClassLibraryMount = "Internal";

// Mounts the archive or folder at the class library's mount point, ahead of every other entry
// of the search path, so that no game file stands in for a library file. Logs as the resource
// manager does; false when it cannot be mounted.
bool mount_class_library(const char* source);

// Compiles the text whole, zero bytes included, after a leading byte-order mark; leaves the
// chunk or the compile message on the stack. Raises no error.
int load_chunk(lua_State* L, std::string_view text, const char* chunkName);

// Sets the global "require" (see requireModule in the source), appends the game's loader and
// then the class library's to "package.loaders", and empties the interpreter's own package
// paths.
void add_module_loaders(lua_State* L);

// Loads the class library's module of that name from the library's mount point, unless the
// engine loaded it already, and keeps its value for a game's require of a module it does not
// hold. Unprotected: a missing or failing module raises its error.
void load_library_module(lua_State* L, const char* name);
