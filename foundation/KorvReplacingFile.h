#pragma once

#include "KorvString.h"
#include "OSBasics.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace Korvid {

// A file written in place of another, its target: the bytes go to a new file in the target's
// folder, which commit() syncs and then renames over the target, and whose folder it syncs after:
// when commit() answers true, the file is in place for every reader, and a power cut keeps it. A
// kill or a crash at any moment, a full disk or a disk that refuses the bytes leaves the old file
// or the new one, each whole; the target is never opened for writing. A new file that a kill or a
// crash left beside the target is removed by the process's first save of that target; the new file
// of a save still running, in any process, stays. The new file takes the old one's mode and, where
// the process may, its owner. A target the process may not write is refused (EACCES), as opening it
// for writing would be, and a name holding a zero byte (EINVAL). A symbolic link stays: the file
// its chain of links names is replaced, or made when it is not there yet. A device or a pipe,
// having no file to replace, is written directly, and refuses at once when nothing reads it; one
// that takes no byte for a second fails the save (EAGAIN).
//
// A folder the process cannot write (EACCES, EPERM) takes no new file: a file already there is
// then written in place, as a plain write would, and a kill, a crash or a full disk during the
// save may leave it cut short.
//
// A new file not committed is removed, at the latest by the destructor. Every file the engine
// writes for a game is written through here.
class ReplacingFile {
public:
    // Creates the new file; isOpen() tells whether it could be, with errno the reason when not.
    explicit ReplacingFile(const String& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Puts the `count` bytes in place of the target; false, with errno set and the target as it
    // was, when they are not all in place.
    static bool replace(const String& target, const void* bytes, size_t count);

    // A write past the process's file-size limit (SIGXFSZ) or into a pipe that nothing reads any
    // longer (SIGPIPE) fails with its reason ("File too large", "Broken pipe") instead of ending the
    // process; a signal whose action the process chose keeps it. The first ReplacingFile calls it.
    static void failWritesWithoutSignals();

    bool isOpen() const { return handle.file != nullptr; }
    // The new file, for writers that take a stream or a file of the file layer; commit() closes it.
    FILE* stream() const { return handle.file; }
    OSFILE* file() { return &handle; }

    // Flushes and syncs the new file and renames it over the target. False, with errno set to the
    // first failure's own reason (a write's "No space left on device", the disk's "Input/output
    // error" included), when any step failed: the new file is then removed and the target is as it
    // was. A folder the disk would not sync is said in the game's log, the save standing.
    bool commit();
    // Removes the new file, the target staying as it was, for a writer that could not write all
    // it meant to. Always false, with errno the reason of the creation or of a write that failed,
    // or 0 when neither did (the writer's own reason then says why).
    bool abandon();

private:
    // How the bytes reach the target: through a new file beside it, or written into it.
    enum class Way { beside, inPlace, direct };

    // Whether the path can name a file; false, with errno EINVAL, for one holding a zero byte.
    static bool namesAFile(const std::string& path);
    // Waits, up to a stall's length, until the descriptor takes bytes; false, with errno, when not.
    static bool writable(int descriptor);
    void create();
    // Truncates the target and writes into it.
    void openInPlace(Way kind);
    // The stream over the sink's descriptor.
    void openStream();
    void discard();
    void syncFolderOfRenamed() const;

    // The descriptor the stream writes to, with the errno of its first failed write.
    struct Sink {
        int descriptor = -1;
        int failure = 0;
    };
    // The stream's writes into a Sink: all the bytes, or as many as went before the one that
    // failed, whose errno the sink keeps.
    static ssize_t writeToSink(void* sink, const char* bytes, size_t count);

    // The file replaced: the given path, or the file its links name.
    std::string target;
    std::string temporary;
    Way way = Way::beside;
    Sink sink;
    OSFILE handle;
    // errno of a failed creation, for commit().
    int failure = 0;
};

} // namespace Korvid
