#pragma once

#include <string>

namespace Korvid {
class Object;
class ObjectEntry;
} // namespace Korvid

// Whether the archive search path knows the path as a folder.
bool isArchiveFolder(const std::string& path);

// Reads a path of the archive search path into the entry, named after the path's base
// name: a folder becomes a container with one child per listed item (in listing order),
// a file a string entry holding the whole file, a file that cannot be opened an entry of
// type -1. An empty path does nothing.
void loadFromTree(Korvid::ObjectEntry& entry, const std::string& path);
// Drops the object's root children, then loads the path into the root.
void loadFromTree(Korvid::Object& object, const std::string& path);
// The path of the folder's first listed item whose base name is `name` (the item that
// loadFromTree finds under that name); folder + "/" + name when none is.
std::string folderItemPath(const std::string& folder, const std::string& name);
