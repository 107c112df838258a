/*
 * Copies a path of the PhysicsFS search path into a tree of object entries by mutual recursion:
 * loadFromTree names an entry and hands it to loadFolder or loadFile, and loadFolder calls
 * loadFromTree again for each listed item. folderItemPath goes the other way, from an entry's name
 * back to the item.
 */
#include "foldertree.h"

#include "dos.h"

#include "KorvArchivedPath.h"
#include "KorvObject.h"
#include "KorvReadableFile.h"

#include <physfs.h>

namespace {

constexpr PHYSFS_uint64 kReadPiece = 1024;

void loadFolder(Korvid::ObjectEntry& entry, const std::string& path)
{
    entry.type = Korvid::ENTRY_CONTAINER;
    for (const std::string& item : Korvid::ArchivedPath::namesIn(path))
        loadFromTree(*entry.addChild(new Korvid::ObjectEntry()), path + "/" + item);
}

void loadFile(Korvid::ObjectEntry& entry, const std::string& path)
{
    PHYSFS_File* file = Korvid::ReadableFile::openArchived(path);
    if (!file) {
        entry.type = Korvid::ENTRY_UNSET;
        return;
    }
    std::string text;
    char piece[kReadPiece];
    PHYSFS_sint64 count;
    // PhysicsFS returns 0 at the end and a negative value on failure, and both end the loop; a
    // 2500-byte file arrives as 1024, 1024 and 452 bytes.
    while ((count = PHYSFS_readBytes(file, piece, kReadPiece)) > 0)
        text.append(piece, static_cast<std::size_t>(count));
    PHYSFS_close(file);
    entry.type = Korvid::ENTRY_STRING;
    entry.stringVal = text;
}

} // namespace

bool isArchiveFolder(const std::string& path)
{
    return Korvid::ArchivedPath::kindOf(path) == Korvid::ArchivedPath::Kind::FOLDER;
}

void loadFromTree(Korvid::ObjectEntry& entry, const std::string& path)
{
    if (path.empty())
        return;
    std::string name = path;
    getBaseName(name);
    entry.name = name;
    if (isArchiveFolder(path))
        loadFolder(entry, path);
    else
        loadFile(entry, path);
}

void loadFromTree(Korvid::Object& object, const std::string& path)
{
    // Cleared before the path is looked at, so an empty path leaves an empty root.
    object.root.Clear();
    loadFromTree(object.root, path);
}

std::string folderItemPath(const std::string& folder, const std::string& name)
{
    for (const std::string& item : Korvid::ArchivedPath::namesIn(folder)) {
        std::string baseName = item;
        getBaseName(baseName);
        if (baseName == name)
            return folder + "/" + item;
    }
    return folder + "/" + name;
}
