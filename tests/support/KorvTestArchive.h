#pragma once

#include <string>
#include <utility>
#include <vector>

namespace KorvTest {

// Writes a zip archive whose members are stored uncompressed: (name, bytes) pairs,
// names with "/" placing members in folders.
void writeStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members);

// The archive library, started as the engine starts it for one test and shut down with it.
class ArchiveSearchPath {
public:
    ArchiveSearchPath();
    ~ArchiveSearchPath();
    ArchiveSearchPath(const ArchiveSearchPath&) = delete;
    ArchiveSearchPath& operator=(const ArchiveSearchPath&) = delete;

    // Adds an archive or folder at the mount point ("" for the root); false on failure.
    bool mount(const std::string& source, const std::string& mountPoint = "");
};

} // namespace KorvTest
