#pragma once

#include <cstddef>

namespace Korvid {

// The storage of walks over lists too long to be held inside the walk (KorvListWalks.h), kept
// for the next walks of the same thread: a walk each frame over a long list allocates nothing
// once a list as long was walked. A few are kept, for walks nested in others.
class ListWalkBuffers {
public:
    // Room for `capacity` pointers.
    struct Buffer {
        void** entries = nullptr;
        std::size_t capacity = 0;
    };

    // Room for at least `count` pointers.
    static Buffer take(std::size_t count);
    // Gives back what take answered, for the next walks.
    static void giveBack(Buffer buffer);
};

} // namespace Korvid
