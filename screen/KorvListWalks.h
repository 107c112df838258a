#pragma once

#include <algorithm>
#include <cstddef>

namespace Korvid {

// Walks over lists whose entries the visits may remove (an entry's own code deleting entries,
// or the owner). Both read the list afresh at every step, never through iterators.

// Calls visit(entry) last first: an entry a visit removed (its own, or others that went with
// it) is never visited, and none still listed is missed. An entry that moves behind the walk
// may be visited again. For owners that delete what they list, one at a time, from the live list.
template <class List, class Visit>
void eachLastFirst(List& list, Visit visit)
{
    std::size_t place = list.size();
    while (place > 0) {
        --place;
        const auto entry = list[place];
        visit(entry);
        place = std::min(place, list.size());
    }
}

// What a walk in order does with entries appended while it runs.
enum class Appended { Visited, Waiting };

// Calls visit(entry) in order while it returns true (false: the owner of the list ended). The
// walk stays in place when the visited entry left it, so the one that moved up is visited
// next, at most as many times as the list had entries (entries that move themselves to the
// end cannot keep it going). When a visit also removes entries before its own, one that moved
// up may be missed.
template <class List, class Visit>
void eachInPlace(List& list, Appended appended, Visit visit)
{
    std::size_t end = list.size();
    std::size_t stays = list.size();
    const auto limit = [&] { return appended == Appended::Visited ? list.size() : std::min(end, list.size()); };
    for (std::size_t place = 0; place < limit();) {
        const auto entry = list[place];
        if (!visit(entry))
            return;
        if (place < list.size() && list[place] == entry) {
            ++place;
        } else if (stays > 0) {
            --stays;
            --end;
        } else {
            ++place;
        }
    }
}

} // namespace Korvid
