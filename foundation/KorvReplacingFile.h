#pragma once

#include "KorvString.h"
#include "OSBasics.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace Korvid {

// A file written in place of another, its target: the bytes go to a new file in the target's
// folder, which commit() pushes to the disk and renames over the target. A kill, a crash or a
// full disk leaves the old file or the new one, each whole; the target is never opened for
// writing. A symbolic link stays: the file it leads to is replaced. A device or a pipe, having no
// file to replace, is written directly. A new file not committed is removed, at the latest by
// the destructor. Every file the engine writes for a game is written through here.
class ReplacingFile {
public:
    // Creates the new file with the permissions any created file gets (0666 less the umask);
    // isOpen() tells whether it could be, and commit() then fails with the reason.
    explicit ReplacingFile(const String& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Puts the `count` bytes in place of the target; false, with errno set and the target as it
    // was, when they are not all in place.
    static bool replace(const String& target, const void* bytes, size_t count);

    bool isOpen() const { return handle.file != nullptr; }
    // The new file, for writers that take a stream or a file of the file layer; commit() closes it.
    FILE* stream() const { return handle.file; }
    OSFILE* file() { return &handle; }

    // Flushes, syncs and closes the new file, renames it over the target and syncs the folder.
    // False, with errno set, when any step failed, a write before included; when the rename did
    // not happen the new file is removed and the target is as it was.
    bool commit();

private:
    void create();
    void discard();

    const std::string target;
    std::string temporary;
    OSFILE handle;
    // errno of a failed creation, for commit().
    int failure = 0;
};

} // namespace Korvid
