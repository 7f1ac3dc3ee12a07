#include "engine/core/EndedEntries.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

// Members 1..4 (0 is none) end in any order, each twice, between ends of a member that no
// entry holds: the list empties with the last one alone.
TEST(EndedEntries, TheListEmptiesWithItsLastMemberInAnyOrder) {
    const std::vector<int> orders[] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<int> entries{1, 2, 3, 4};
        for (std::size_t k = 0; k < order.size(); ++k) {
            for (std::size_t other = 0; other < 4; ++other) EXPECT_FALSE(EndEntry(entries, other, 9));
            const std::size_t at = std::size_t(order[k]);
            const bool last = k + 1 == order.size();
            EXPECT_EQ(EndEntry(entries, at, int(at) + 1), last);
            EXPECT_EQ(EndEntry(entries, at, int(at) + 1), last);
        }
        EXPECT_TRUE(entries.empty());
    }
}

}  // namespace
}  // namespace Engine
