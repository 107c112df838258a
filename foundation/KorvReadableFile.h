#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

struct PHYSFS_File;

namespace Korvid {

// Opens files for reading only when they are files. A path naming anything else (a named pipe,
// a device, a socket) is refused, not opened: such a thing can hold the open or a read forever
// (a pipe nothing writes into), or give bytes without end (/dev/zero, /dev/urandom). So is a path
// holding a zero byte (FileName::namesAFile). Each refusal is one line in the game's log naming
// the path and why (`Refused to read "save.xml": it is a named pipe, not a regular file`). A
// folder is no refusal: it gives null and errno EISDIR, unlogged, for the caller to say.
class ReadableFile {
public:
    ReadableFile() = delete;

    // errno after a refusal, which the log has already said; no open of a path sets it.
    static constexpr int REFUSED = ENOTSUP;

    // A native file for fdopen's `mode` (a reading one); null with errno set when it cannot be
    // opened or is refused. The open never waits: a pipe that takes the place of the file between
    // the look and the open is refused all the same.
    static FILE* openNative(const std::string& path, const char* mode);
    // A file of the archive search path; null when it cannot be opened or is refused. A file of a
    // mounted folder, or what a link there names, is looked at before the archive layer opens it.
    static PHYSFS_File* openArchived(const std::string& path);
    // Mounts a folder or an archive file on the search path (PHYSFS_mount's result); anything
    // else at `path` is refused.
    static int mount(const std::string& path, const char* mountPoint, bool append);
};

} // namespace Korvid
