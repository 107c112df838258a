#include "KorvLazyVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvid;

TEST(LazyVector, AnEmptyOneReadsAsEmpty)
{
    LazyVector<std::unique_ptr<int>> none;
    const LazyVector<std::unique_ptr<int>>& readOnly = none;
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_EQ(readOnly.begin(), readOnly.end());
    for (const auto& item : readOnly)
        ADD_FAILURE() << "an empty vector reached " << *item;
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
