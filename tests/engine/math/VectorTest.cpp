/*
 * Checks the small value types for vectors, colours and rectangles against results that can be
 * worked out by hand. Two kinds of equality run through the tests: == allows a small difference,
 * while Equals compares exactly. Exact comparison is used where the inputs give exact floats, and
 * the approximate one where rounding is expected.
 */
#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace {

using namespace Engine;

TEST(Vector, ArithmeticAndProducts) {
    // Being static_asserts, these four also require the operations to stay constexpr; a break
    // shows up when compiling, not when running.
    static_assert(Vector2(1, 2) + Vector2(3, 4) == Vector2(4, 6));
    static_assert(Vector3::Cross({1, 0, 0}, {0, 1, 0}).Equals({0, 0, 1}));
    static_assert(Vector3::Dot({1, 2, 3}, {4, 5, 6}) == 32);
    static_assert((2.0f * Vector4(1, 2, 3, 4)).Equals({2, 4, 6, 8}));
    EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5);
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5);
    // 0.6 and 0.8 have no exact float form, hence the tolerant ==.
    EXPECT_TRUE(Vector2(3, 4).normalized() == Vector2(0.6f, 0.8f));
    EXPECT_TRUE(Vector3(1e-7f, 0, 0).normalized().Equals(Vector3::zero()));  // too short to normalise
}

TEST(Vector, LerpClampsAndUnclampedExtrapolates) {
    struct Case {
        float t;
        Vector2 clamped, unclamped;
    } cases[] = {
        {0.5f, {5, 10}, {5, 10}}, {-1, {0, 0}, {-10, -20}}, {2, {10, 20}, {20, 40}}, {1, {10, 20}, {10, 20}},
    };
    // With t = 2 the plain form stops at the end point (10, 20), while the unclamped one goes on
    // to (20, 40); t = -1 does the same below the start.
    for (const Case& c : cases) {
        EXPECT_TRUE(Vector2::Lerp({0, 0}, {10, 20}, c.t).Equals(c.clamped)) << c.t;
        EXPECT_TRUE(Vector2::LerpUnclamped({0, 0}, {10, 20}, c.t).Equals(c.unclamped)) << c.t;
    }
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 3).Equals(Color::white()));
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f).Equals({1, 2, 3}));
}

TEST(Vector, EqualityIsApproximateEqualsIsExact) {
    // 1e-6 is larger than the float step at 1, so the two x values really differ and only the
    // tolerance makes them equal.
    Vector2 a(1, 1), b(1 + 1e-6f, 1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_FALSE(a == Vector2(1.001f, 1));
    EXPECT_TRUE(Color(1, 0, 0) == Color(1, 0, 0, 1));
    EXPECT_FALSE(Color(1, 0, 0) == Color::clear());
}

TEST(Rect, EdgesContainmentAndOverlap) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.xMax(), 40);
    EXPECT_EQ(r.yMax(), 60);
    EXPECT_TRUE(r.center() == Vector2(25, 40));

    // The lower edges belong to the rectangle and the upper ones do not, so rectangles placed side
    // by side never both contain a point on their shared edge.
    struct Case {
        Vector2 p;
        bool inside;
    } points[] = {{{10, 20}, true}, {{39.9f, 59.9f}, true}, {{40, 30}, false}, {{25, 60}, false}, {{9.9f, 30}, false}};
    for (const Case& c : points) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;

    Rect flipped(40, 60, -30, -40);  // same area given from the other corner
    // xMin is the smaller of the two sides, 40 - 30 = 10, even though the width is negative.
    EXPECT_EQ(flipped.xMin(), 10);
    EXPECT_TRUE(flipped.Contains({20, 30}));
    // The two share only the square from (39, 59) to (40, 60).
    EXPECT_TRUE(r.Overlaps(Rect(39, 59, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(40, 20, 5, 5)));  // touching edges do not overlap
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

}  // namespace
