#pragma once

#include <linux/capability.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace KorvTest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dirPath; }
    std::string file(const std::string& name) const { return dirPath + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string dirPath;
};

using Bytes = std::string;

// The whole file's bytes as they are on disk; empty when it cannot be read.
Bytes readFile(const std::string& path);

// The names of what a folder holds.
std::set<std::string> namesIn(const std::string& folder);

// How many times `part` occurs in `text`, counting occurrences that do not overlap.
int occurrences(const std::string& text, const std::string& part);

// The piece `count` times over.
std::string repeated(const std::string& piece, int count);

// The words as the name of a parameterised test's case: each word capitalised, all but letters
// and digits left out ("the game's loop in onUpdate, SIGTERM" gives "TheGamesLoopInOnUpdateSIGTERM").
std::string caseNameOf(const std::string& words);

// An empty element of `count` attributes whose names are `length` bytes long and differ
// only in their last bytes: the XML parser compares each name with every earlier one.
std::string elementOfLongNames(const std::string& element, int count, int length);

// The low `bytes` bytes of the value, least significant first.
Bytes littleEndian(uint32_t value, int bytes);

// Feeds `parse` every truncation of `valid` and `mutations` copies with a few bytes
// changed, drawn from a fixed seed, so corrupt input is exercised the same way each run.
void forEachCorruption(const Bytes& valid, int mutations, const std::function<void(const Bytes&)>& parse);

// While one lives, no file of the process grows beyond `bytes`: a write past the limit raises
// SIGXFSZ, whose action this sets (SIG_IGN: the write fails, as on a full disk).
class FileSizeLimit {
public:
    FileSizeLimit(uint64_t bytes, void (*onExceeding)(int));
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t previousLimit;
};

// While one lives, the calling thread meets the permissions of files and folders as any user
// but root does: root's override of them is dropped. A process not run as root has none.
class WithoutFileOverride {
public:
    WithoutFileOverride();
    ~WithoutFileOverride();
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

    // The capabilities a process run as root overrides file permissions with.
    static const int CAPABILITIES[2];

private:
    // The thread's capability sets before, as the system reads and writes them.
    __user_cap_data_struct previous[2]{};
};

} // namespace KorvTest
