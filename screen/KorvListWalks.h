#pragma once

#include "KorvWatched.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace Korvid {

// Walks over lists of pointers to ObjectLife entries that the visits may change: delete entries,
// remove, add or move them, or end the list's owner. A walk visits the entries listed when it
// begins, in their order then, each entry of the list once: an entry that ended or left the
// list before its turn is skipped, one moved meanwhile keeps its turn, and an entry made where
// one ended is never taken for it. Every visit returns whether the walk goes on; it returns
// false once the owner of the list ended, as the walk reads the list between visits.

// What a walk in order does with entries a visit listed: visits them after those it began
// with (and so on, while visits add entries), or leaves them to the next walk.
enum class Appended { Visited, Waiting };

namespace listwalk {

template <class List>
using Entry = std::remove_pointer_t<typename List::value_type>;

template <class List>
using Watches = std::vector<Watched<Entry<List>>>;

// Visits each watched entry from `first` to `last` that lives and is still listed. It looks for
// the entry at `expected` (where it lies when nothing moved), then `step` further, and only
// searches the list when it is not there.
template <class List, class Watch, class Visit>
bool visitListed(List& list, Watch first, Watch last, std::size_t expected, std::ptrdiff_t step, Visit& visit)
{
    for (Watch watch = first; watch != last; ++watch) {
        Entry<List>* const entry = watch->get();
        if (!entry)
            continue;
        if (expected >= list.size() || list[expected] != entry) {
            const auto found = std::find(list.begin(), list.end(), entry);
            if (found == list.end())
                continue;
            expected = static_cast<std::size_t>(found - list.begin());
        }
        expected += static_cast<std::size_t>(step);
        if (!visit(entry))
            return false;
    }
    return true;
}

// Watches the listed entries that are not watched yet (an ended entry's address is not known).
template <class List>
void watchUnwalked(const List& list, Watches<List>& walked)
{
    std::vector<const void*> known;
    for (const auto& watch : walked) {
        if (watch)
            known.push_back(watch.get());
    }
    std::sort(known.begin(), known.end());
    for (Entry<List>* entry : list) {
        if (!std::binary_search(known.begin(), known.end(), entry))
            walked.emplace_back(entry);
    }
}

} // namespace listwalk

// Calls visit(entry) in list order.
template <class List, class Visit>
void eachInOrder(List& list, Appended appended, Visit visit)
{
    listwalk::Watches<List> walked(list.begin(), list.end());
    std::size_t from = 0;
    while (listwalk::visitListed(list, walked.cbegin() + from, walked.cend(), 0, 1, visit)) {
        if (appended == Appended::Waiting)
            return;
        from = walked.size();
        listwalk::watchUnwalked(list, walked);
        if (walked.size() == from)
            return;
    }
}

// Calls visit(entry) last first; entries a visit lists wait for the next walk.
template <class List, class Visit>
void eachLastFirst(List& list, Visit visit)
{
    const listwalk::Watches<List> walked(list.begin(), list.end());
    listwalk::visitListed(list, walked.crbegin(), walked.crend(), list.size() - 1, -1, visit);
}

} // namespace Korvid
