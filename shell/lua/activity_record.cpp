#include "activity_record.h"

#include <atomic>
#include <initializer_list>

namespace {

// Guards nested deeper than this are counted but not recorded: the innermost recorded one is kept.
constexpr int kDepth = 8;
constexpr std::size_t kRoom = 160;
// Attempts to read the text while the main thread rewrites it meanwhile.
constexpr int kReadAttempts = 8;

// The main thread's stack of activities, also read by the quit signals' handler on that thread:
// lock-free atomics written with plain stores, ordered against the handler by signal fences.
struct activity {
    std::atomic<const char*> doing{nullptr};
    std::atomic<const char*> what{nullptr};
};

activity activities[kDepth];
std::atomic<int> depth{0};
std::atomic<bool> publishing{false};

// The innermost activity as text, for other threads; `sequence` is odd while it is written. Only
// the main thread writes it, and never from a handler while it writes it itself: the handler
// writes it only before publishing starts.
struct published_text {
    std::atomic<unsigned> sequence{0};
    std::atomic<char> text[kRoom];
};

published_text published;

void writeInnermost()
{
    const int at = depth.load(std::memory_order_relaxed);
    published.sequence.fetch_add(1, std::memory_order_acq_rel);
    std::size_t length = 0;
    if (at > 0) {
        const activity& innermost = activities[(at < kDepth ? at : kDepth) - 1];
        for (const char* part :
            {innermost.doing.load(std::memory_order_relaxed), " ", innermost.what.load(std::memory_order_relaxed)}) {
            for (; *part && length + 1 < kRoom; ++part)
                published.text[length++].store(*part, std::memory_order_relaxed);
        }
    }
    published.text[length].store('\0', std::memory_order_relaxed);
    published.sequence.fetch_add(1, std::memory_order_release);
}

void changed()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (publishing.load(std::memory_order_relaxed))
        writeInnermost();
}

bool copy(char* text, std::size_t size)
{
    const unsigned before = published.sequence.load(std::memory_order_acquire);
    if (before % 2)
        return false;
    for (std::size_t at = 0; at < size; ++at) {
        text[at] = at + 1 < size && at < kRoom ? published.text[at].load(std::memory_order_relaxed) : '\0';
        if (!text[at])
            break;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    return published.sequence.load(std::memory_order_relaxed) == before;
}

} // namespace

activity_guard::activity_guard(const char* doing, const char* what)
{
    const int at = depth.load(std::memory_order_relaxed);
    if (at < kDepth) {
        activities[at].doing.store(doing, std::memory_order_relaxed);
        activities[at].what.store(what, std::memory_order_relaxed);
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    depth.store(at + 1, std::memory_order_relaxed);
    changed();
}

activity_guard::~activity_guard()
{
    depth.store(depth.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    changed();
}

void publish_activity()
{
    if (publishing.load(std::memory_order_relaxed))
        return;
    writeInnermost();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    publishing.store(true, std::memory_order_relaxed);
}

bool read_activity(char* text, std::size_t size)
{
    if (size == 0)
        return false;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (copy(text, size))
            return text[0] != '\0';
    }
    text[0] = '\0';
    return false;
}
