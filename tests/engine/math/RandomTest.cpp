/*
 * Checks the shared random generator for repeatable sequences and for results within the requested
 * bounds. Its state is static, so each test seeds it before drawing and no result depends on which
 * test ran earlier.
 */
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math/Random.h"

namespace {

using Engine::Random;

// Reseeds on each call, so two calls with the same start must give equal lists.
std::vector<uint32_t> Draw(int start, int n) {
    Random::InitState(start);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
    EXPECT_EQ(Draw(42, 16), Draw(42, 16));
    EXPECT_NE(Draw(42, 16), Draw(43, 16));
    std::vector<uint32_t> zero = Draw(0, 16);
    // A set of size 1 would mean that all 16 draws were the same number.
    EXPECT_NE(std::set<uint32_t>(zero.begin(), zero.end()).size(), 1u);  // start value 0 does not stick
}

TEST(Random, RangesStayInBounds) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);  // upper bound excluded for integers
        seen.insert(v);
        float f = Random::Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // The fixed seed makes this repeatable: 2000 draws over five values must hit every one,
    // including both ends.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed integer range returns its lower argument.
    EXPECT_EQ(Random::Range(5, 1), 5);
    // The span is 4294967295, which fits in 32 unsigned bits but not in an int.
    int big = Random::Range(INT32_MIN, INT32_MAX);  // full span does not overflow
    EXPECT_LT(big, INT32_MAX);
}

}  // namespace
