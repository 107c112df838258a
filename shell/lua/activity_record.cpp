#include "activity_record.h"

#include <atomic>
#include <initializer_list>

namespace {

// Guards nested deeper than this are counted but not recorded: the innermost recorded one is read.
constexpr int kDepth = 8;
constexpr std::size_t kRoom = 160;
// Attempts to read an entry the main thread is rewriting meanwhile.
constexpr int kReadAttempts = 8;

// One activity; `sequence` is odd while it is written.
struct entry {
    std::atomic<unsigned> sequence{0};
    std::atomic<char> text[kRoom];
};

entry entries[kDepth];
std::atomic<int> depth{0};

void write(entry& record, const char* doing, const char* what)
{
    record.sequence.fetch_add(1, std::memory_order_acq_rel);
    std::size_t at = 0;
    for (const char* part : {doing, " ", what}) {
        for (; *part && at + 1 < kRoom; ++part)
            record.text[at++].store(*part, std::memory_order_relaxed);
    }
    record.text[at].store('\0', std::memory_order_relaxed);
    record.sequence.fetch_add(1, std::memory_order_release);
}

bool copy(entry& record, char* text, std::size_t size)
{
    const unsigned before = record.sequence.load(std::memory_order_acquire);
    if (before % 2)
        return false;
    for (std::size_t at = 0; at < size; ++at) {
        text[at] = at + 1 < size && at < kRoom ? record.text[at].load(std::memory_order_relaxed) : '\0';
        if (!text[at])
            break;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    return record.sequence.load(std::memory_order_relaxed) == before;
}

} // namespace

activity_guard::activity_guard(const char* doing, const char* what)
{
    const int at = depth.load(std::memory_order_relaxed);
    if (at < kDepth)
        write(entries[at], doing, what);
    depth.store(at + 1, std::memory_order_release);
}

activity_guard::~activity_guard()
{
    depth.fetch_sub(1, std::memory_order_release);
}

bool read_activity(char* text, std::size_t size)
{
    if (size == 0)
        return false;
    text[0] = '\0';
    const int at = depth.load(std::memory_order_acquire);
    if (at <= 0)
        return false;
    entry& innermost = entries[(at < kDepth ? at : kDepth) - 1];
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (copy(innermost, text, size))
            return text[0] != '\0';
    }
    text[0] = '\0';
    return false;
}
