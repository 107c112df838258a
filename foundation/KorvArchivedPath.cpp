/*
 * Answers what a search path name stands for and what a folder holds, with symbolic links
 * followed. PhysicsFS is asked first; where it reports a link or may list a linked folder as
 * empty, the path is translated to its place in the mounted folder and the file system is asked
 * instead. The layer must be started before either question, or the answers are MISSING and no
 * names.
 */
#include "KorvArchivedPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include <physfs.h>

namespace Korvid {

namespace {

using Kind = ArchivedPath::Kind;

Kind kindOfMode(mode_t mode)
{
    return S_ISREG(mode) ? Kind::FILE : S_ISDIR(mode) ? Kind::FOLDER : Kind::OTHER;
}

bool isNativeFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isLink(const std::string& path)
{
    // lstat looks at the last part of the path itself, where stat would report what it links to.
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The native path of `path` in the search path's entry `entry`, a mounted folder: the path below
// the entry's mount point ("/" for the root, else "dir/"). Empty when the entry holds no such path.
std::string nativePathIn(const char* entry, const std::string& path)
{
    // A path that is empty or all slashes finds no other character; the clamp then makes substr
    // give an empty string instead of throwing.
    std::string inside = path.substr(std::min(path.find_first_not_of('/'), path.size()));
    const char* mounted = PHYSFS_getMountPoint(entry);
    const std::string mountPoint = mounted ? mounted : "/";
    if (mountPoint != "/") {
        // With "/games/a" mounted at "data/", "/data/img/x.png" becomes "/games/a/img/x.png".
        // Plain "data" lacks the slash and does not match.
        if (inside.compare(0, mountPoint.size(), mountPoint) != 0)
            return {};
        inside.erase(0, mountPoint.size());
    }
    return std::string(entry) + "/" + inside;
}

Kind linkedKind(const std::string& path)
{
    const char* entry = PHYSFS_getRealDir(path.c_str());
    if (!entry)
        return Kind::MISSING;
    // An entry that is no folder is a packed archive, whose links have no native path to look at.
    if (!isNativeFolder(entry))
        return Kind::FILE;
    struct stat status;
    // stat fails for a link whose target is gone, so a dangling link counts as missing.
    return ::stat(nativePathIn(entry, path).c_str(), &status) == 0 ? kindOfMode(status.st_mode) : Kind::MISSING;
}

void addNativeNames(const std::string& folder, std::vector<std::string>& names)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (const dirent* item = ::readdir(listing)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            names.emplace_back(item->d_name);
    }
    ::closedir(listing);
}

// Adds the names of each mounted folder where `folder` is a link to a folder, which the archive
// layer lists as empty.
void addLinkedFolderNames(const std::string& folder, std::vector<std::string>& names)
{
    // All entries are walked, not just the first that has the folder, because a listing merges the
    // whole search path.
    char** entries = PHYSFS_getSearchPath();
    for (char** entry = entries; entry && *entry; ++entry) {
        const std::string native = isNativeFolder(*entry) ? nativePathIn(*entry, folder) : std::string();
        if (!native.empty() && isLink(native))
            addNativeNames(native, names);
    }
    PHYSFS_freeList(entries);
}

} // namespace

int ArchivedPath::startLayer()
{
    if (!PHYSFS_init(nullptr))
        return 0;
    // Only after PHYSFS_init, which starts with links disallowed.
    PHYSFS_permitSymbolicLinks(1);
    return 1;
}

ArchivedPath::Kind ArchivedPath::kindOf(const std::string& path)
{
    PHYSFS_Stat status;
    if (!PHYSFS_isInit() || PHYSFS_stat(path.c_str(), &status) == 0)
        return Kind::MISSING;
    switch (status.filetype) {
    case PHYSFS_FILETYPE_REGULAR:
        return Kind::FILE;
    case PHYSFS_FILETYPE_DIRECTORY:
        return Kind::FOLDER;
    case PHYSFS_FILETYPE_SYMLINK:
        return linkedKind(path);
    default:
        return Kind::OTHER;
    }
}

std::vector<std::string> ArchivedPath::namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    char** listed = PHYSFS_isInit() ? PHYSFS_enumerateFiles(folder.c_str()) : nullptr;
    if (!listed)
        return names;
    for (char** name = listed; *name; ++name)
        names.emplace_back(*name);
    PHYSFS_freeList(listed);
    addLinkedFolderNames(folder, names);
    // Sorted first, as unique drops only neighbouring duplicates: "b", "a" from the layer and "a",
    // "c" from a linked folder end as "a", "b", "c". The order is by byte value, capitals before
    // small letters.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace Korvid
