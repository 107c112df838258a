#pragma once

#include "KorvListWalkBuffers.h"
#include "KorvWatchOnFirstEnd.h"
#include "KorvWatched.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Korvid {

// Walks over lists of pointers to ObjectLife entries that the visits may change: delete entries,
// remove, add or move them, or end the list's owner. A walk visits the entries listed when it
// begins, in their order then, each entry of the list once: an entry that ended or left the
// list before its turn is skipped, one moved meanwhile keeps its turn, and an entry made where
// one ended is never taken for it. Every visit returns whether the walk goes on; it returns
// false once the owner of the list ended, as the walk reads the list between visits.
// A walk holds plain pointers and watches them only once one of its entries ends during it, or
// any object after the first few ends while walks nest (see WatchOnFirstEnd): walks whose visits
// end none of them make no links, and allocate nothing once a list as long was walked (see
// ListWalkBuffers); one of those few ends costs a walk that does not hold it a look through its
// entries.

// What a walk in order does with entries a visit listed: visits them after those it began
// with (and so on, while visits add entries), or leaves them to the next walk.
enum class Appended { Visited, Waiting };

namespace listwalk {

template <class List>
using Entry = std::remove_pointer_t<typename List::value_type>;

template <class List>
using Watches = std::vector<Watched<Entry<List>>>;

// Visits `entry` if it lives and is still listed. It looks for the entry at `expected` (where it
// lies when nothing moved), which then moves `step` on, and only searches the list when it is
// not there. Answers whether the walk goes on.
template <class List, class Visit>
bool visitIfListed(List& list, Entry<List>* entry, std::size_t& expected, std::ptrdiff_t step, Visit& visit)
{
    if (!entry)
        return true;
    if (expected >= list.size() || list[expected] != entry) {
        const auto found = std::find(list.begin(), list.end(), entry);
        if (found == list.end())
            return true;
        expected = static_cast<std::size_t>(found - list.begin());
    }
    expected += static_cast<std::size_t>(step);
    return visit(entry);
}

// Visits each watched entry from `first` to `last` (visitIfListed), looking for the first at
// `expected`.
template <class List, class Watch, class Visit>
bool visitListed(List& list, Watch first, Watch last, std::size_t expected, std::ptrdiff_t step, Visit& visit)
{
    for (Watch watch = first; watch != last; ++watch) {
        if (!visitIfListed(list, watch->get(), expected, step, visit))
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

// The entries listed when a walk began, as plain pointers until an end makes it watch them.
template <class List>
class Walk final : public WatchOnFirstEnd {
public:
    using Listed = Entry<List>*;

    explicit Walk(List& list)
        : list(list)
        , count(list.size())
        , kept(count <= IN_PLACE ? ListWalkBuffers::Buffer{inPlace, IN_PLACE} : ListWalkBuffers::take(count))
    {
        std::copy(list.begin(), list.end(), kept.entries);
    }
    ~Walk()
    {
        if (kept.entries != inPlace)
            ListWalkBuffers::giveBack(kept);
    }

    std::size_t size() const { return count; }

    // Visits the entry that was listed at `index` (visitIfListed). Answers whether the walk goes on.
    template <class Visit>
    bool visitAt(std::size_t index, std::size_t& expected, std::ptrdiff_t step, Visit& visit)
    {
        return visitIfListed(list, watching() ? watches[index].get() : listed(index), expected, step, visit);
    }

    // After the entries listed at the start: the entries visits listed, in order, until they
    // list no more.
    template <class Visit>
    void visitAppended(Visit& visit)
    {
        if (!watching() && std::equal(list.begin(), list.end(), kept.entries, kept.entries + count))
            return;
        watchNow();
        std::size_t from = watches.size();
        watchUnwalked(list, watches);
        while (watches.size() > from) {
            const std::size_t appended = watches.size();
            if (!visitListed(list, watches.cbegin() + from, watches.cend(), 0, 1, visit))
                return;
            from = appended;
            watchUnwalked(list, watches);
        }
    }

private:
    // Lists up to this long are held inside the walk.
    static constexpr std::size_t IN_PLACE = 16;

    Listed listed(std::size_t index) const { return static_cast<Listed>(kept.entries[index]); }
    static std::uintptr_t address(const void* object) { return reinterpret_cast<std::uintptr_t>(object); }

    bool holds(const ObjectLife* object) const override
    {
        // Where an entry whose ObjectLife is `object` would lie: entries keep it at one offset.
        const std::uintptr_t offset = address(static_cast<const ObjectLife*>(listed(0))) - address(listed(0));
        const auto entry = reinterpret_cast<void*>(address(object) - offset);
        return std::find(kept.entries, kept.entries + count, entry) != kept.entries + count;
    }
    void watch() override
    {
        watches.reserve(count);
        for (std::size_t index = 0; index < count; ++index)
            watches.emplace_back(listed(index));
    }

    List& list;
    const std::size_t count;
    // The entries listed at the start: in place, or in a kept buffer.
    const ListWalkBuffers::Buffer kept;
    void* inPlace[IN_PLACE];
    Watches<List> watches;
};

} // namespace listwalk

// Calls visit(entry) in list order.
template <class List, class Visit>
void eachInOrder(List& list, Appended appended, Visit visit)
{
    if (list.empty())
        return;
    listwalk::Walk<List> walk(list);
    std::size_t expected = 0;
    for (std::size_t index = 0; index < walk.size(); ++index) {
        if (!walk.visitAt(index, expected, 1, visit))
            return;
    }
    if (appended == Appended::Visited)
        walk.visitAppended(visit);
}

// Calls visit(entry) last first; entries a visit lists wait for the next walk.
template <class List, class Visit>
void eachLastFirst(List& list, Visit visit)
{
    if (list.empty())
        return;
    listwalk::Walk<List> walk(list);
    std::size_t expected = list.size() - 1;
    for (std::size_t index = walk.size(); index-- > 0;) {
        if (!walk.visitAt(index, expected, -1, visit))
            return;
    }
}

} // namespace Korvid
