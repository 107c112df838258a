#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Counts by 64-bit key, in one open-addressed table never more than half full. Keys come from
// bytes a file chooses: once a lookup probes past PROBE_LIMIT slots, which no honest mix of keys
// makes it do, the table counts as overwhelmed and answers as if every key were counted often.
class FlatCounts {
public:
    // The times the key was added.
    uint32_t count(uint64_t key);
    void add(uint64_t key);

    bool overwhelmed() const { return probesExceeded; }
    // The slots probed so far, for a bound on the table's own work.
    size_t probes() const { return probed; }

    static constexpr size_t PROBE_LIMIT = 256;

private:
    struct Slot {
        uint64_t key;
        // 0 for an empty slot.
        uint32_t count;
    };

    // The slot holding the key, or the empty slot where it goes; where the probes stopped once
    // they pass the limit.
    size_t slotOf(uint64_t key);
    size_t home(uint64_t key) const;
    void grow();

    std::vector<Slot> slots = std::vector<Slot>(64, Slot{0, 0});
    // log2 of the slots.
    unsigned bits = 6;
    size_t used = 0;
    size_t probed = 0;
    bool probesExceeded = false;
};
