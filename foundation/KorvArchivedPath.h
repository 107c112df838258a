#pragma once

#include <string>
#include <vector>

namespace Korvid {

// What a path of the archive search path names, links in a mounted folder followed. The archive
// layer opens a file through a link, but its own look tells a link as a link and it lists a linked
// folder as empty; this looks at what a link names (a link to a folder is a folder, a link to a
// device no file) and lists the folder. A link inside a packed archive names a member of it, which
// the layer reads as a file.
class ArchivedPath {
public:
    enum class Kind { MISSING, FILE, FOLDER, OTHER };

    ArchivedPath() = delete;

    // Starts the archive layer (PHYSFS_init's result) and lets it follow links: a game's folder
    // may link files and folders kept elsewhere. Every read looks through a link first (kindOf).
    static int startLayer();
    static Kind kindOf(const std::string& path);
    // The names in a folder of the search path, sorted, as PHYSFS_enumerateFiles gives them, and
    // those of a folder that a mounted folder links to, which the layer lists as empty.
    static std::vector<std::string> namesIn(const std::string& folder);
};

} // namespace Korvid
