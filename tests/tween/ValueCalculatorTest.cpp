/*
 * Checks the tween calculators and the registry that hands them out. Most tests feed tables of
 * cases through the static Calculate, which turns a mode and a progress into a value between start
 * and end, blends it with a source and adds the offsets of punch, shake or jump. Others call the
 * steps directly: jump division, Bezier weights, random range and snapping. The formula is then
 * repeated for the types with several components.
 */
#include "tween/ValueCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/core/Console.h"
#include "tween/CalculatorRegistry.h"

namespace LumoTween {
namespace {

using Engine::Color;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;
using Calc = ValueCalculator<float>;

// Owns the points, because Calculate takes the buffer by pointer: a Path has to outlive the case
// table that holds its address.
struct Path {
    ArrayBuffer<float> buf;
    explicit Path(std::vector<float> pts) { buf.Read(pts); }
};

// Tweens from 0 to 10, so a plain lerp gives ten times the progress. The default srcPercent of 1
// leaves src out of the result. Strength comes before snap here, but after it in Calculate.
float Calc10(TweenType mode, float percent, const ArrayBuffer<float>* pts = nullptr, float src = 0, float srcPercent = 1,
          float strength = 0, bool snap = false) {
    return Calc::Calculate(mode, 0, 10, percent, src, srcPercent, snap, strength, 10, 1, 4, 2, pts);
}

TEST(ValueCalculator, ModesOnFloats) {
    Path bez({0, 10, 0}), arr({0, 10, 20});
    // The Bezier middle weighs {0, 10, 0} by 0.25, 0.5 and 0.25, which gives 5. Progress 0.75 over
    // the two segments of {0, 10, 20} is 1.5, halfway through the second, so 15. With four jumps
    // 0.375 is the middle of the second one and adds 4 to 3.75, while 0.25 lies between two jumps
    // and adds nothing.
    struct Case {
        const char* what;
        TweenType mode;
        float percent;
        const ArrayBuffer<float>* pts;
        float expected;
    } cases[] = {
        {"bezier middle", TweenType::Bezier, 0.5f, &bez.buf, 5},
        {"bezier end is the last point", TweenType::Bezier, 1, &bez.buf, 0},
        {"array inside a segment", TweenType::Array, 0.75f, &arr.buf, 15},
        {"array end", TweenType::Array, 1, &arr.buf, 20},
        {"lerp clamps above", TweenType::Normal, 1.2f, nullptr, 10},
        {"lerp clamps below", TweenType::Normal, -0.1f, nullptr, 0},
        {"punch adds nothing at 0", TweenType::Punch, 0, nullptr, 0},
        {"punch adds nothing at 1", TweenType::Punch, 1, nullptr, 10},
        {"shake adds nothing at 1", TweenType::Shake, 1, nullptr, 10},
        {"jump: second jump at its peak", TweenType::Jump, 0.375f, nullptr, 3.75f + 4},
        {"jump: between jumps", TweenType::Jump, 0.25f, nullptr, 2.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Calc::Calculate(c.mode, 0, 10, c.percent, 0, 1, false, 8, 10, 1, 4, 2, c.pts), c.expected) << c.what;
    EXPECT_EQ(Calc::EvaluateJump(4, 0.25f).count, 1);
    const std::vector<float>& w = Calc::EvaluateBezier(0.5f, 3);
    EXPECT_EQ(w[0], 0.25f);
    EXPECT_EQ(w[1], 0.5f);
    EXPECT_EQ(w[2], 0.25f);
    // With no blend the result is the source plus the offsets.
    EXPECT_FLOAT_EQ(Calc::Calculate(TweenType::Jump, 0, 10, 0.375f, 7, 0, false, 8, 10, 1, 4, 2, nullptr), 7 + 4);
    // srcPercent 0 drops the lerped 5 and leaves the source, 100.
    EXPECT_EQ(Calc10(TweenType::Normal, 0.5f, nullptr, 100, 0), 100.f);
}

// Progress outside 0 to 1 ends at the nearer end point and NaN at the first one, while a lone
// point is returned at any progress. A path without points gives 0, which is also the start value
// here.
TEST(ValueCalculator, PathsNeverReadOutsideThePoints) {
    Path none({}), one({7}), arr({0, 10, 20});
    struct Case {
        const char* what;
        TweenType mode;
        float percent;
        const ArrayBuffer<float>* pts;
        float expected;
    } cases[] = {
        {"no buffer, bezier", TweenType::Bezier, 0.5f, nullptr, 0},
        {"no points, bezier at 1", TweenType::Bezier, 1, &none.buf, 0},
        {"no points, array", TweenType::Array, 0.5f, &none.buf, 0},
        {"one point, bezier", TweenType::Bezier, 0.3f, &one.buf, 7},
        {"one point, array", TweenType::Array, 0.3f, &one.buf, 7},
        {"array below 0", TweenType::Array, -0.2f, &arr.buf, 0},
        {"array above 1", TweenType::Array, 1.5f, &arr.buf, 20},
        {"array NaN", TweenType::Array, std::nanf(""), &arr.buf, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Calc10(c.mode, c.percent, c.pts), c.expected) << c.what;
}

// A progress whose jump count no int32 holds (NaN, infinities, huge values, as a game's
// evaluator may give) counts no division and is never converted to an integer.
TEST(ValueCalculator, JumpsOfProgressesNoIntHolds) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    // The count is progress times jumps, rounded down: 0.375 * 4 = 1.5 gives 1. It is not capped
    // at the jump count, so 1.3 * 4 = 5.2 gives 5.
    struct Case {
        float percent;
        int32_t jumpCount, count;
    } cases[] = {{nan, 4, 0}, {inf, 4, 0}, {-inf, 4, 0}, {1e30f, 4, 0}, {-1e30f, 4, 0}, {nan, 0, 0}, {0.375f, 4, 1}, {1.3f, 4, 5}};
    for (const Case& c : cases) EXPECT_EQ(Calc::EvaluateJump(c.jumpCount, c.percent).count, c.count) << c.percent;
    // Only the count falls back to 0; the value itself becomes NaN, for an infinite progress too.
    EXPECT_TRUE(std::isnan(Calc::Calculate(TweenType::Jump, 0, 10, nan, 0, 1, false, 8, 10, 1, 4, 2, nullptr)));
    EXPECT_TRUE(std::isnan(Calc::Calculate(TweenType::Jump, 0, 10, inf, 0, 1, false, 8, 10, 1, 4, 2, nullptr)));
}

// The first weight is (1 - e)^(n - 1). For e = 0.99999 and 20 points that is about 1e-95, far
// below what a float holds, and a recurrence multiplying up from it would give only zeros. A sum
// near 1 rules that out.
TEST(ValueCalculator, BezierWeightsOfManyPointsNearTheEnd) {
    for (int n : {10, 16, 20, 40}) {
        for (float e : {0.999f, 0.99999f, 0.3f}) {
            const std::vector<float>& w = Calc::EvaluateBezier(e, n);
            // Sums n entries rather than the whole vector, so nothing here depends on its size
            // being n.
            float sum = std::accumulate(w.begin(), w.begin() + n, 0.0f);
            EXPECT_NEAR(sum, 1, 1e-4f) << n << " points at " << e;
        }
    }
    // A path of equal points stays on them.
    Path flat(std::vector<float>(16, 3.f));
    EXPECT_NEAR(Calc10(TweenType::Bezier, 0.999f, &flat.buf), 3, 1e-4f);
    // Weights whose first term is a normal float come from the forward recurrence as before.
    const std::vector<float>& w = Calc::EvaluateBezier(0.25f, 4);
    // w0 is 0.421875 and r about a third, so the second weight is about 0.421875 as well. The
    // brackets fix the order of operations, since another rounding could break the exact
    // comparison.
    float w0 = std::pow(0.75f, 3.f), r = 0.25f / 0.75f;
    EXPECT_EQ(w[0], w0);
    EXPECT_EQ(w[1], ((w0 * r) * 3) / 1);
}

TEST(ValueCalculator, SnapRoundsHalfToEvenAndKeepsWhatNoIntHolds) {
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483520 is the largest float below 2^31, the upper edge of what converts to int32; 3e9
    // and infinity lie beyond it and come back unchanged.
    struct Case {
        float in, out;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {-1.5f, -2}, {2.5f, 2}, {-2.5f, -2}, {3.5f, 4}, {0.49f, 0},
                 {3e9f, 3e9f}, {-3e9f, -3e9f}, {inf, inf}, {2147483520.f, 2147483520.f}};
    for (const Case& c : cases) EXPECT_EQ(ValueCalculator_Float::Snap(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(ValueCalculator_Float::Snap(std::nanf(""))));
    EXPECT_EQ(Calc10(TweenType::Normal, 0.25f, nullptr, 0, 1, 0, true), 2.f);  // 2.5 snaps to 2
}

TEST(ValueCalculator, RangeAndShakeOffsetsAreMinusOneOrZero) {
    // A fixed seed makes the 200 draws repeatable, so seeing both values does not hang on luck.
    Engine::Random::InitState(5);
    bool sawMinus = false, sawZero = false;
    for (int i = 0; i < 200; ++i) {
        float r = Calc::Range();
        ASSERT_TRUE(r == -1 || r == 0) << r;
        (r == -1 ? sawMinus : sawZero) = true;
    }
    EXPECT_TRUE(sawMinus && sawZero);
    // The shake offset is the punch offset times the progress, negated or dropped.
    const float k = Calc::EvaluateStrength(10, 1, 0.3f);
    const float base = 3, offset = 8 * k * 0.3f;
    for (int i = 0; i < 50; ++i) {
        float v = Calc10(TweenType::Shake, 0.3f, nullptr, 0, 1, 8);
        ASSERT_TRUE(v == base || v == base - offset) << v;
    }
}

// Every type: the same formula component by component, exact equality for the tests.
TEST(ValueCalculator, EveryTypeComponentWise) {
    // start doubles as the source, and srcPercent 1 drops it out. strength is set in a single
    // component, and jumpedMid, the value at 0.375, gains 4 in that one alone: Vector2 gives 3.75
    // + 4 and 3.5.
    auto check = [](auto start, auto end, auto mid, auto strength, auto jumpedMid) {
        using T = decltype(start);
        using C = typename CalculatorOf<T>::type;
        EXPECT_TRUE(ExactlyEqual(C::Calculate(TweenType::Normal, start, end, 0.5f, start, 1, false, strength, 10, 1, 4, 2, nullptr), mid));
        EXPECT_TRUE(ExactlyEqual(C::Calculate(TweenType::Jump, start, end, 0.375f, start, 1, false, strength, 10, 1, 4, 2, nullptr),
                                 jumpedMid));
        EXPECT_TRUE(ExactlyEqual(C::Minus(end, start), C::Add(end, C::Multi(start, -1))));
        EXPECT_TRUE(ExactlyEqual(C::Dev(C::Multi(end, 4), 4), end));
        // Each end value times 0.25 has a fraction in some component, as 10 * 0.25 = 2.5, so Snap
        // has to change it.
        EXPECT_TRUE(ExactlyEqual(C::Snap(C::Multi(end, 0.25f)), C::Multi(end, 0.25f)) == false);
    };
    check(Vector2(0, 2), Vector2(10, 6), Vector2(5, 4), Vector2(8, 0), Vector2(3.75f + 4, 3.5f));
    check(Vector3(0, 2, 4), Vector3(10, 6, 4), Vector3(5, 4, 4), Vector3(0, 8, 0), Vector3(3.75f, 3.5f + 4, 4));
    check(Vector4(0, 0, 0, 2), Vector4(10, 6, 2, 2), Vector4(5, 3, 1, 2), Vector4(0, 0, 0, 8), Vector4(3.75f, 2.25f, 0.75f, 6));
    check(Color(0, 0, 0, 1), Color(1, 0.5f, 2, 3), Color(0.5f, 0.25f, 1, 2), Color(0, 0, 8, 0),
          Color(0.375f, 0.1875f, 0.75f + 4, 1.75f));
    check(Rect(0, 0, 10, 10), Rect(10, 6, 14, 2), Rect(5, 3, 12, 6), Rect(8, 0, 0, 0), Rect(3.75f + 4, 2.25f, 11.5f, 7));
    // The vectors' == is approximate; the calculators' equality is exact.
    EXPECT_TRUE(Vector2(0, 0) == Vector2(1e-6f, 0));
    EXPECT_FALSE(ExactlyEqual(Vector2(0, 0), Vector2(1e-6f, 0)));
}

TEST(CalculatorRegistry, SixTypesInOrderAndUnsupportedTypesReported) {
    std::vector<std::type_index> want{typeid(float), typeid(Vector2), typeid(Vector3), typeid(Vector4), typeid(Color), typeid(Rect)};
    EXPECT_EQ(CalculatorRegistry::SupportTypes(), want);
    EXPECT_NE(CalculatorRegistry::Get<Rect>(), nullptr);
    Engine::ConsoleCapture capture;
    EXPECT_EQ(CalculatorRegistry::Get<double>(), nullptr);
    // The second lookup reports again: an earlier miss does not silence it.
    EXPECT_EQ(CalculatorRegistry::Get<double>(), nullptr);
    EXPECT_EQ(capture.Texts(Engine::ConsoleChannel::Error), (std::vector<std::string>{"Tween Not support Type: double", "Tween Not support Type: double"}));
}

}  // namespace
}  // namespace LumoTween
