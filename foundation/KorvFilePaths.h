#pragma once

#include <cstdio>
#include <string>

namespace Korvid {

// Paths of native files, as the file writers and the disk's queue name them.
class FilePaths {
public:
    FilePaths() = delete;

    // The folder that holds `path`, as a path that opens it ("." for a bare name).
    static std::string folderOf(const std::string& path);
    // The last part of the path.
    static std::string nameOf(const std::string& path);
    // The file that the chain of symbolic links from `path` names, whether or not it exists (a
    // relative link read from the link's folder); `path` itself when it is no link. Empty, with
    // errno set, for a chain too long to be anything but a loop or a link too long to read.
    static std::string linkedFile(std::string path);
    // One name for the file at `path` whatever path named it: its folder's absolute path with
    // every link resolved, and its own name; `path` itself when its folder cannot be resolved.
    static std::string canonical(const std::string& path);

    // fopen of a native file as the saves on their way to it leave it: reading, the newest of them
    // (BackgroundSync::fileToRead), and only a file (ReadableFile::openNative); writing, once they
    // are in place (BackgroundSync::awaitFile).
    static FILE* open(const std::string& path, const char* mode);
};

} // namespace Korvid
