#pragma once

#include <chrono>
#include <string>

namespace Korvid {

// Pushes files to the disk on a thread of its own, after they are in place, and frees the space
// of the files they replaced, so that a save waits for no disk: a burst of files once it ends,
// at most about a second after its first. The thread touches nothing but the descriptors and
// folders it is given. The process's exit syncs what waits at once and waits for it, at most
// EXIT_LIMIT; a forked child leaves the parent's files to the parent.
class BackgroundSync {
public:
    BackgroundSync() = delete;

    // Takes over the descriptors (-1 for none): syncs the file of `descriptor`, then the folder
    // when one is named, and closes it; closes `replaced`, the file it took the place of, whose
    // space is freed as its last descriptor closes. A file added again before its turn is
    // synced once, as added last. While many files wait, each holding a descriptor open, waits
    // for the thread to take them.
    static void add(int descriptor, int replaced, const std::string& file, const std::string& folder);

    static constexpr std::chrono::milliseconds EXIT_LIMIT{1000};
};

} // namespace Korvid
