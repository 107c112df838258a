#include "KorvLifeWatch.h"
#include "KorvWatched.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

struct Thing : ObjectLife {};

// Records the ends it hears; on the first it may follow a replacement, as a screen mesh takes a
// mesh of its own when its mesh is deleted.
class Owner {
public:
    void forget()
    {
        ++ends;
        if (replacement)
            watch.watch(std::exchange(replacement, nullptr));
    }

    int ends = 0;
    Thing* replacement = nullptr;
    LifeWatch<Owner, &Owner::forget> watch{this};
};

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

TEST(LifeWatch, TheOwnerHearsOnlyTheEndOfTheObjectItFollows)
{
    Owner owner;
    auto first = std::make_unique<Thing>();
    auto second = std::make_unique<Thing>();
    owner.watch.watch(first.get());
    owner.watch.watch(second.get());
    first.reset();
    EXPECT_EQ(owner.ends, 0);
    second.reset();
    EXPECT_EQ(owner.ends, 1);

    auto cleared = std::make_unique<Thing>();
    owner.watch.watch(cleared.get());
    owner.watch.clear();
    cleared.reset();
    EXPECT_EQ(owner.ends, 1);
}

TEST(LifeWatch, TheOwnerMayFollowAnotherObjectFromTheEnd)
{
    Owner owner;
    auto replacement = std::make_unique<Thing>();
    owner.replacement = replacement.get();
    auto first = std::make_unique<Thing>();
    owner.watch.watch(first.get());
    first.reset();
    EXPECT_EQ(owner.ends, 1);
    replacement.reset();
    EXPECT_EQ(owner.ends, 2);
}

TEST(LifeWatch, AnObjectOutlivingItsOwnerTellsNobody)
{
    auto thing = std::make_unique<Thing>();
    auto owner = std::make_unique<Owner>();
    owner->watch.watch(thing.get());
    owner.reset();
    thing.reset();
    SUCCEED();
}
