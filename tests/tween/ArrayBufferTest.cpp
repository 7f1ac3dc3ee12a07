/*
 * Checks how a reusable array buffer grows, copies forwards or backwards, compares itself with an
 * array and survives a trip through its pool. A read sets the length but keeps the storage, so the
 * tests look at length, capacity and old contents separately.
 */
#include "tween/ArrayBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Vector2.h"

namespace LumoTween {

// Stands outside the unnamed namespace, where a friend declaration in the header can name it.
struct ArrayBufferTestAccess {
    template <class T>
    static int32_t Capacity(const ArrayBuffer<T>& b) { return b.capcity(); }
};

namespace {

std::vector<float> Iota(int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = float(i);
    return v;
}

TEST(ArrayBuffer, CapacityDoublesAndNeverShrinks) {
    ArrayBuffer<float> b;
    struct Case {
        int points, capacity;
    } cases[] = {{3, 16}, {17, 32}, {100, 128}, {3, 128}, {0, 128}};
    // The cases share one buffer and depend on their order: 100 points take it from 32 through 64
    // to 128, and the later short reads stay there.
    for (const Case& c : cases) {
        std::vector<float> pts = Iota(c.points);
        b.Read(pts);
        EXPECT_EQ(b.Length(), c.points);
        EXPECT_EQ(ArrayBufferTestAccess::Capacity(b), c.capacity) << c.points;
        for (int i = 0; i < c.points; ++i) ASSERT_EQ(b[i], float(i));
    }
    // Elements beyond the length keep what the longer read left there.
    b.Read(Iota(3));
    // The value dates from the 100-point read, as later reads wrote the first three slots at most.
    EXPECT_EQ(b[50], 50.f);
}

TEST(ArrayBuffer, ReverseReadsAndSameArrayTest) {
    using Engine::Vector2;
    // Approximate == would call these equal; the buffer compares exactly.
    const std::vector<Vector2> abc{{0, 0}, {1e-7f, 0}, {2, 2}};
    ArrayBuffer<Vector2> b;
    b.Read(abc, true);
    EXPECT_TRUE(b[0].Equals(abc[2]));
    EXPECT_TRUE(b[2].Equals(abc[0]));
    EXPECT_FALSE(b.IsSameArray(abc));
    b.Read(abc);
    EXPECT_TRUE(b.IsSameArray(abc));
    // A palindrome equals its reversal.
    const std::vector<Vector2> aba{{1, 1}, {2, 2}, {1, 1}};
    b.Read(aba, true);
    EXPECT_TRUE(b.IsSameArray(aba));
    // Empty: every array matches; a shorter array never does.
    b.Read(std::vector<Vector2>{});
    EXPECT_TRUE(b.IsSameArray(abc));
    b.Read(abc);
    EXPECT_FALSE(b.IsSameArray(std::vector<Vector2>{abc[0]}));
}

TEST(ArrayBuffer, PooledBuffersKeepTheirCapacity) {
    auto b = ArrayBufferPool<float>::Get();
    b->Read(Iota(40));
    // Kept to compare identity after b has been moved away.
    ArrayBuffer<float>* raw = b.get();
    ArrayBufferPool<float>::Set(std::move(b));
    auto again = ArrayBufferPool<float>::Get();
    EXPECT_EQ(again.get(), raw);
    // 40 points need 64, from 16 by way of 32.
    EXPECT_EQ(ArrayBufferTestAccess::Capacity(*again), 64);
    ArrayBufferPool<float>::Set(std::move(again));
}

}  // namespace
}  // namespace LumoTween
