#include "KorvFollowed.h"
#include "KorvWatched.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

struct Thing : ObjectLife {};

// Counts the ends it hears in `ends`, which outlives it; on the first it may follow a
// replacement, as a screen mesh takes a mesh of its own when its mesh is deleted.
class Owner {
public:
    explicit Owner(int& ends)
        : ends(ends)
    {
    }

    void forget()
    {
        ++ends;
        if (replacement)
            watch.watch(std::exchange(replacement, nullptr));
    }

    int& ends;
    Thing* replacement = nullptr;
    Followed<&Owner::forget> watch{this};
};

// Following one object costs one link and the owner: no allocation.
static_assert(sizeof(Followed<&Owner::forget>) == sizeof(LifeLink) + sizeof(Owner*));

} // namespace

TEST(Watched, EachPointerTurnsNullWithItsOwnObject)
{
    auto first = std::make_unique<Thing>();
    auto second = std::make_unique<Thing>();
    Watched<Thing> a(first.get());
    Watched<Thing> copy(a);
    Watched<Thing> moved(first.get());
    moved = second.get();
    std::vector<Watched<Thing>> many(3, Watched<Thing>(second.get()));

    first.reset();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(moved.get(), second.get());
    for (const Watched<Thing>& watched : many)
        EXPECT_EQ(watched.get(), second.get());

    many.pop_back();
    second.reset();
    EXPECT_EQ(moved.get(), nullptr);
    for (const Watched<Thing>& watched : many)
        EXPECT_EQ(watched.get(), nullptr);
}

TEST(Followed, TheOwnerHearsOnlyTheEndOfTheObjectItFollows)
{
    int ends = 0;
    Owner owner(ends);
    auto first = std::make_unique<Thing>();
    auto second = std::make_unique<Thing>();
    owner.watch.watch(first.get());
    owner.watch.watch(second.get());
    first.reset();
    EXPECT_EQ(ends, 0);
    second.reset();
    EXPECT_EQ(ends, 1);

    auto cleared = std::make_unique<Thing>();
    owner.watch.watch(cleared.get());
    owner.watch.clear();
    cleared.reset();
    EXPECT_EQ(ends, 1);
}

TEST(Followed, TheOwnerMayFollowAnotherObjectFromTheEnd)
{
    int ends = 0;
    Owner owner(ends);
    auto replacement = std::make_unique<Thing>();
    owner.replacement = replacement.get();
    auto first = std::make_unique<Thing>();
    owner.watch.watch(first.get());
    first.reset();
    EXPECT_EQ(ends, 1);
    replacement.reset();
    EXPECT_EQ(ends, 2);
}

// The owner ends in storage that stays, so a watch left linked would still reach its forget,
// which counts outside: a wrong call shows in every build.
TEST(Followed, AnObjectOutlivingItsOwnerTellsNobody)
{
    int ends = 0;
    auto thing = std::make_unique<Thing>();
    std::optional<Owner> owner(std::in_place, ends);
    owner->watch.watch(thing.get());
    owner.reset();
    thing.reset();
    EXPECT_EQ(ends, 0);
}

namespace {

// A link that records, in `heard`, its number when it hears an end.
struct NumberedLink {
    static void ended(LifeLink* link) { heard->push_back(reinterpret_cast<NumberedLink*>(link)->number); }

    LifeLink link{ended};
    int number;
    static inline std::vector<int>* heard = nullptr;
};

// The numbers of the links of the list starting at `first`, front to back.
std::vector<int> numbersOf(LifeLink* first)
{
    std::vector<int> numbers;
    for (LifeLink* link = first; link; link = link->next)
        numbers.push_back(reinterpret_cast<NumberedLink*>(link)->number);
    return numbers;
}

} // namespace

TEST(ObjectLife, LinksMovedWithinTheirListHearTheEndOnceInListOrder)
{
    std::vector<int> heard;
    NumberedLink::heard = &heard;
    NumberedLink links[5] = {{{NumberedLink::ended}, 0}, {{NumberedLink::ended}, 1}, {{NumberedLink::ended}, 2},
        {{NumberedLink::ended}, 3}, {{NumberedLink::ended}, 4}};
    auto thing = std::make_unique<Thing>();
    for (int i = 0; i < 4; ++i)
        thing->watchLife(&links[i].link);
    EXPECT_EQ(numbersOf(thing->watcherList()), (std::vector<int>{3, 2, 1, 0}));

    ObjectLife::linkAt(&links[0].link, links[3].link.next); // from the back to right after the front
    ObjectLife::linkAt(&links[2].link, links[0].link.next); // from right after a link to right after it
    ObjectLife::linkAt(&links[1].link, thing->watcherList()); // to the front
    EXPECT_EQ(numbersOf(thing->watcherList()), (std::vector<int>{1, 3, 0, 2}));

    // An unlinked link's `next` can start a list of its own, as a value's views do.
    ObjectLife::unwatchLife(&links[3].link);
    ObjectLife::linkAt(&links[3].link, links[4].link.next);
    EXPECT_EQ(numbersOf(links[4].link.next), (std::vector<int>{3}));

    thing.reset();
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 2}));
    ObjectLife::endList(links[4].link.next);
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 2, 3}));
    for (const NumberedLink& link : links)
        EXPECT_FALSE(link.link.isLinked());
}
