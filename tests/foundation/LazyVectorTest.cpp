/*
 * Checks that an empty vector is one pointer wide and costs no allocation, and that elements keep
 * their order and survive a move. The first test gives the vector an allocator that bumps one
 * global counter, and takes differences of that counter around each stage. The second uses the
 * default allocator and looks only at contents. The elements are unique_ptrs, so both tests also
 * need the vector to work with types that can be moved but not copied.
 */
#include "KorvLazyVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvid;

namespace {

// What every CountingAllocator handed out, whatever its type.
std::size_t countedAllocations = 0;

// An allocator that counts what it hands out, for the vectors under test only.
template <class T>
struct CountingAllocator {
    using value_type = T;

    CountingAllocator() = default;
    template <class U>
    CountingAllocator(const CountingAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        // Counts calls, not elements: one call for eight elements adds 1.
        ++countedAllocations;
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, std::size_t count) noexcept { std::allocator<T>().deallocate(block, count); }

    template <class U>
    bool operator==(const CountingAllocator<U>&) const noexcept
    {
        // The allocator holds no state, so a block from one instance may be freed through another.
        return true;
    }
    template <class U>
    bool operator!=(const CountingAllocator<U>&) const noexcept
    {
        return false;
    }
};

TEST(LazyVector, TakesOnePointerAndAllocatesNothingUntilTheFirstAdd)
{
    using Items = LazyVector<std::unique_ptr<int>, CountingAllocator<std::unique_ptr<int>>>;
    EXPECT_EQ(sizeof(Items), sizeof(void*));
    auto item = std::make_unique<int>(7);
    // Nothing between the counts but the vectors' own work.
    const std::size_t before = countedAllocations;
    bool readAsEmpty = false;
    {
        Items none;
        const Items& readOnly = none;
        // Stays 0 only if iterating over an empty const vector never enters the loop body.
        std::size_t reached = 0;
        for ([[maybe_unused]] const auto& each : readOnly)
            ++reached;
        readAsEmpty = none.size() == 0 && none.empty() && none.begin() == none.end()
            && readOnly.begin() == readOnly.end() && reached == 0;
        Items moved(std::move(none));
        readAsEmpty = readAsEmpty && moved.empty();
    }
    const std::size_t whileEmpty = countedAllocations - before;
    Items items;
    // The int was allocated before the first count, so only the vector's storage can add to the
    // difference.
    items.push_back(std::move(item));
    const std::size_t withFirst = countedAllocations - before;
    EXPECT_TRUE(readAsEmpty);
    EXPECT_EQ(whileEmpty, 0u) << "allocations by empty vectors";
    EXPECT_GT(withFirst, 0u) << "the first add allocates its storage";
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(*items[0], 7);
}

TEST(LazyVector, KeepsWhatIsAddedInOrder)
{
    LazyVector<std::unique_ptr<int>> items;
    for (int value : {3, 1, 2})
        items.push_back(std::make_unique<int>(value));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items.empty());
    EXPECT_EQ(*items[1], 1);
    for (auto& item : items)
        *item *= 10;
    std::vector<int> seen;
    for (const auto& item : items)
        seen.push_back(*item);
    EXPECT_EQ(seen, (std::vector<int>{30, 10, 20}));

    // The pointers change hands, so the values multiplied above are still there: 2 became 20.
    LazyVector<std::unique_ptr<int>> moved(std::move(items));
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_EQ(*moved[2], 20);
}

} // namespace
