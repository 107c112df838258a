/*
 * Keeps up to four used pointer arrays per thread, so take can hand one out again instead of
 * allocating.
 */
#include "KorvListWalkBuffers.h"

#include <utility>

namespace Korvid {

namespace {

// The buffers kept; the largest ones stay when there are more.
constexpr std::size_t KEPT = 4;
thread_local ListWalkBuffers::Buffer kept[KEPT];

} // namespace

ListWalkBuffers::Buffer ListWalkBuffers::take(std::size_t count)
{
    for (Buffer& spare : kept) {
        // Emptying the slot keeps a nested walk from getting the same storage.
        if (spare.entries && spare.capacity >= count)
            return std::exchange(spare, Buffer{});
    }
    return {new void*[count], count};
}

void ListWalkBuffers::giveBack(Buffer buffer)
{
    Buffer* smallest = &kept[0];
    for (Buffer& spare : kept) {
        if (!spare.entries) {
            spare = buffer;
            return;
        }
        if (spare.capacity < smallest->capacity)
            smallest = &spare;
    }
    // With 20, 40, 64 and 100 kept, a returned 50 displaces the 20, which is then freed.
    if (smallest->capacity < buffer.capacity)
        std::swap(*smallest, buffer);
    delete[] buffer.entries;
}

} // namespace Korvid
