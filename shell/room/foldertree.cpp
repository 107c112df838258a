#include "foldertree.h"

#include "dos.h"

#include "KorvObject.h"
#include "KorvReadableFile.h"

#include <physfs.h>

namespace {

constexpr PHYSFS_uint64 kReadPiece = 1024;

void loadFolder(Korvid::ObjectEntry& entry, const std::string& path)
{
    entry.type = Korvid::ENTRY_CONTAINER;
    char** items = PHYSFS_enumerateFiles(path.c_str());
    if (!items)
        return;
    for (char** item = items; *item; ++item)
        loadFromTree(*entry.addChild(new Korvid::ObjectEntry()), path + "/" + *item);
    PHYSFS_freeList(items);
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
    while ((count = PHYSFS_readBytes(file, piece, kReadPiece)) > 0)
        text.append(piece, static_cast<std::size_t>(count));
    PHYSFS_close(file);
    entry.type = Korvid::ENTRY_STRING;
    entry.stringVal = text;
}

} // namespace

bool isArchiveFolder(const std::string& path)
{
    PHYSFS_Stat status;
    return PHYSFS_isInit() && PHYSFS_stat(path.c_str(), &status) != 0 && status.filetype == PHYSFS_FILETYPE_DIRECTORY;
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
    object.root.Clear();
    loadFromTree(object.root, path);
}

std::string folderItemPath(const std::string& folder, const std::string& name)
{
    std::string found = folder + "/" + name;
    char** items = PHYSFS_isInit() ? PHYSFS_enumerateFiles(folder.c_str()) : nullptr;
    if (!items)
        return found;
    for (char** item = items; *item; ++item) {
        std::string baseName = *item;
        getBaseName(baseName);
        if (baseName == name) {
            found = folder + "/" + *item;
            break;
        }
    }
    PHYSFS_freeList(items);
    return found;
}
