#pragma once

#include <chrono>
#include <string>

namespace Korvid {

// Puts written files in place of their targets once the disk has taken their bytes, on a thread of
// its own: each file handed over is synced and closed, then renamed over its target (a file
// written in place of its target is only synced), and then the folders of a batch are synced. A
// file the disk does not take is removed, its target left as it was.
//
// Who hands a file over waits until it is in place, and learns whether it is, unless the disk is
// slow: the time the disk takes while saves wait stays within WAIT_BUDGET, which time refills at a
// quarter of the rate it passes, and while a file whose save stopped waiting is still on its way no
// save waits. The time the thread waits for a processor on a busy machine is not the disk's. A save
// that stopped waiting goes on as if its file were in place; the file takes its target's place as
// soon as the disk has it, and a failure then is written to the game's log, as is a folder the disk
// would not sync. A read of a target through the file layer reads the newest file on its way to it
// (fileToRead), a write waits for it (awaitFile), and the process's end waits for every file
// (finish), however long the disk takes. At most MOST_HELD files on their way hold a descriptor
// open; the others are opened again for their sync. A forked child leaves the parent's files to the
// parent.
class BackgroundSync {
public:
    BackgroundSync() = delete;

    // Takes over `descriptor`, open on a file whose bytes are all written: `temporary` names it when
    // it is to be renamed over `target`, and is empty when it is the target itself. True when the
    // file is in place, or on its way once the save stopped waiting; false, with errno the reason
    // and the target as it was, when it failed. Paths are taken from the working folder.
    static bool put(int descriptor, const std::string& temporary, const std::string& target);

    // Waits until no file handed over for `path` (any path of the target) is on its way.
    static void awaitFile(const std::string& path);
    // The file that holds what `path` (any path of a target) will hold: the newest file on its way
    // to it, or `path` itself. The file on its way may be in place by the time it is opened; then
    // `path` holds it.
    static std::string fileToRead(const std::string& path);

    // Waits until every file handed over is in place or has failed; the process's end calls it.
    static void finish();

    static constexpr std::chrono::milliseconds WAIT_BUDGET{250};
    static constexpr size_t MOST_HELD = 64;
};

} // namespace Korvid
