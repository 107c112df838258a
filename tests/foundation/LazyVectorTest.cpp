#include "KorvLazyVector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using namespace Korvid;

namespace {

// Every allocation through operator new in this test program, counted by the replacements below.
std::atomic<std::size_t> heapAllocations{0};

void* allocate(std::size_t size) noexcept
{
    ++heapAllocations;
    return std::malloc(size ? size : 1);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

} // namespace

// The program's operator new and delete (all but the aligned ones, which stay a pair of their
// own): they count, and take and give back through malloc and free.
void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace {

TEST(LazyVector, TakesOnePointerAndAllocatesNothingUntilTheFirstAdd)
{
    using Items = LazyVector<std::unique_ptr<int>>;
    EXPECT_EQ(sizeof(Items), sizeof(void*));
    auto item = std::make_unique<int>(7);
    // Nothing between the counts but the vectors' own work.
    const std::size_t before = heapAllocations;
    bool readAsEmpty = false;
    {
        Items none;
        const Items& readOnly = none;
        std::size_t reached = 0;
        for ([[maybe_unused]] const auto& each : readOnly)
            ++reached;
        readAsEmpty = none.size() == 0 && none.empty() && none.begin() == none.end()
            && readOnly.begin() == readOnly.end() && reached == 0;
        Items moved(std::move(none));
        readAsEmpty = readAsEmpty && moved.empty();
    }
    const std::size_t whileEmpty = heapAllocations - before;
    Items items;
    items.push_back(std::move(item));
    const std::size_t withFirst = heapAllocations - before;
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

    LazyVector<std::unique_ptr<int>> moved(std::move(items));
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_EQ(*moved[2], 20);
}

} // namespace
