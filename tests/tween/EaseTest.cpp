/*
 * Checks the easing curves against fixed values and against a second implementation, then probes
 * inputs outside the normal range. E calls the evaluator with a curve, a time and a duration. The
 * sweep feeds the same arguments to Reference, which also reports whether its result must match
 * bit for bit, and Ordered measures the distance where it need not.
 */
#include "tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using LumoTween::AnimationCurveEvaluator;
using LumoTween::Ease;
using LumoTween::EaseEvaluator;
using LumoTween::Evaluator;

float E(Ease e, float t, float d) { return EaseEvaluator::Evaluate(e, t, d); }

// Every curve at 0, d/2 and d of a 4 s loop.
TEST(Ease, EveryCurveAtStartMiddleAndEnd) {
    struct Case {
        Ease ease;
        float half;
    } cases[] = {
        {Ease::Linear, 0.5f},        {Ease::InSine, 0.29289323f},  {Ease::OutSine, 0.70710677f},
        {Ease::InOutSine, 0.5f},     {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},    {Ease::InQuart, 0.0625f},     {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},    {Ease::InQuint, 0.03125f},    {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},    {Ease::InExpo, 0.03125f},     {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},     {Ease::InCirc, 0.13397461f},  {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},
    };
    // Guards against a curve being dropped from the table.
    ASSERT_EQ(std::size(cases), 22u);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ease));
        EXPECT_EQ(E(c.ease, 0, 4), 0.f);  // -0 counts as 0
        EXPECT_FLOAT_EQ(E(c.ease, 2, 4), c.half);
        EXPECT_FLOAT_EQ(E(c.ease, 4, 4), 1.f);
    }
}

// An independent double-precision reference that rounds to single precision after every
// step the curves define in single precision.
double Reference(Ease e, float t, float d, bool& exact) {
    auto f = [](double x) { return double(float(x)); };
    // a is the raw progress, p the same clamped to 0..1, and c counts half durations, with u and v
    // as its distance from 1 and 2. For t = 3 and d = 4, a and p are 0.75, c is 1.5, u is 0.5 and
    // v is -0.5.
    const double a = f(double(t) / d), p = a < 0 ? 0 : std::min(a, 1.0), c = f(double(t) / f(d * 0.5));
    const double u = f(c - 1), v = f(c - 2);
    // Multiplies one factor at a time and rounds after each, since a different grouping could
    // change the last bit and break the exact comparison.
    auto pw = [&](double x, int n) { double r = x; for (int i = 1; i < n; ++i) r = f(x * r); return r; };
    exact = true;
    switch (e) {
    case Ease::Linear: return p;
    case Ease::InQuad: return f(p * p);
    case Ease::OutQuad: return f(a * f(2 - a));
    // With c = 1.5 the second half gives 0.5 * -1.5 = -0.75, then -1.75, then 0.875.
    case Ease::InOutQuad: return c < 1 ? f(c * f(c * 0.5)) : f(f(f(u * f(u - 2)) - 1) * -0.5);
    case Ease::InCubic: return pw(a, 3);
    case Ease::OutCubic: return f(pw(f(p - 1), 3) + 1);
    case Ease::InOutCubic: return c < 1 ? f(0.5 * pw(c, 3)) : f(f(pw(v, 3) + 2) * 0.5);
    case Ease::InQuart: return pw(a, 4);
    case Ease::OutQuart: return f(1 - pw(f(p - 1), 4));
    case Ease::InOutQuart: return c < 1 ? f(0.5 * pw(c, 4)) : f(f(pw(v, 4) - 2) * -0.5);
    case Ease::InQuint: return pw(a, 5);
    case Ease::OutQuint: return f(pw(f(p - 1), 5) + 1);
    case Ease::InOutQuint: return c < 1 ? f(0.5 * pw(c, 5)) : f(f(pw(v, 5) + 2) * 0.5);
    default: break;
    }
    // The others round where the curves are defined to: the argument in single precision,
    // the function in double, the rest in single precision again.
    exact = false;
    const float hp = 1.5707964f, pi = 3.1415927f;
    auto cosf = [&](double x) { return f(std::cos(f(x))); };
    auto pow2 = [&](double x) { return f(std::pow(2.0, f(x))); };
    // The clamp keeps a slightly or wholly negative argument from turning into NaN.
    auto root = [&](double x) { return f(std::sqrt(std::max(f(x), 0.0))); };
    switch (e) {
    case Ease::InSine: return f(1 - cosf(p * hp));
    case Ease::OutSine: return f(std::sin(f(p * hp)));
    case Ease::InOutSine: return f(f(cosf(p * pi) - 1) * -0.5);
    // Without this case the start would be 2 to the power -10, about 0.00098, and not 0. The end
    // of OutExpo needs the same help to reach 1.
    case Ease::InExpo: return t == 0 ? 0 : pow2(10 * f(p - 1));
    case Ease::OutExpo: return t == d ? 1 : f(1 - pow2(-10 * p));
    case Ease::InOutExpo:
        if (t == 0) return 0;
        if (t == d) return 1;
        return c < 1 ? f(pow2(10 * u) * 0.5) : f(f(2 - pow2(-10 * u)) * 0.5);
    case Ease::InCirc: return f(1 - root(1 - f(a * a)));
    case Ease::OutCirc: return root(1 - f(f(p - 1) * f(p - 1)));
    default: return c < 1 ? f(f(root(1 - f(c * c)) - 1) * -0.5) : f(f(root(1 - f(v * v)) + 1) * 0.5);
    }
}

// Maps a float to an integer so that neighbouring floats differ by 1, also across zero. Negative
// bit patterns run the other way and are mirrored: -0 becomes 0 like +0, and the smallest negative
// value becomes -1.
int32_t Ordered(float x) {
    int32_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? int32_t(0x80000000u - uint32_t(i)) : i;
}

TEST(Ease, SweepMatchesDoublePrecision) {
    const float d = 1.7f;
    // Relies on the enumerators running from 0 to 21 without a gap.
    for (int e = 0; e < 22; ++e) {
        for (int i = 0; i <= 1000; ++i) {
            const float t = d * float(i) / 1000.f;
            bool exact = false;
            const float want = float(Reference(Ease(e), t, d, exact));
            const float got = E(Ease(e), t, d);
            if (exact) {
                // Curves built from products and sums must agree exactly; those that use library
                // functions may be 2 float steps off.
                ASSERT_EQ(got, want) << "ease " << e << " t " << t;
            } else if (std::fabs(want) > 1e-6f) {  // ulps mean nothing next to zero
                ASSERT_LE(std::abs(Ordered(got) - Ordered(want)), 2) << "ease " << e << " t " << t << " " << got << " " << want;
            } else {
                ASSERT_NEAR(got, want, 1e-7f) << "ease " << e << " t " << t;
            }
        }
    }
}

TEST(Ease, InputsEachCurveUsesAndOtherValues) {
    EXPECT_EQ(E(Ease::Linear, -1, 2), 0.f);
    EXPECT_EQ(E(Ease::Linear, 3, 2), 1.f);
    EXPECT_EQ(E(Ease::OutQuad, 3, 2), 0.75f);  // a = 1.5, unclamped
    // Progress is 1.5 here, and its cube 3.375 shows that InCubic does not clamp either.
    EXPECT_EQ(E(Ease::InCubic, 3, 2), 3.375f);
    EXPECT_EQ(E(Ease::InExpo, 0, 1), 0.f);
    EXPECT_NEAR(E(Ease::InExpo, 1e-6f, 1), 0.0009765625f, 1e-7f);
    // Just before the end the curve is near 1 - 1/1024, so it jumps to 1 at t == d.
    EXPECT_LT(E(Ease::OutExpo, 0.9999999f, 1), 1.f);
    EXPECT_EQ(E(Ease::OutExpo, 1, 1), 1.f);
    // Values outside the enumeration act as OutQuad: 1.5 * 0.5 and 0.5 * 1.5 both give 0.75.
    EXPECT_EQ(E(Ease(22), 3, 2), 0.75f);
    EXPECT_EQ(E(Ease(-1), 1, 2), 0.75f);
    // The built-in evaluator works from the time, a curve from the percent.
    EXPECT_EQ(EaseEvaluator(Ease::Linear).Evaluate(0.3f, 2, 4), 0.5f);
    // The curve runs from (0, 0) to (1, 10), so percent 0.3 gives 3, while time 2 of 4 would give
    // 5.
    AnimationCurveEvaluator curve(Engine::AnimationCurve::Linear(0, 0, 1, 10));
    EXPECT_FLOAT_EQ(curve.Evaluate(0.3f, 2, 4), 3.f);
    EXPECT_FLOAT_EQ(Evaluator(curve).Evaluate(0.3f, 2, 4), 3.f);
    EXPECT_EQ(Evaluator(Ease::InQuad).Evaluate(0.3f, 2, 4), 0.25f);
}

// At time 0 and duration 0 the division would give NaN, and the start case of InExpo would answer
// 0, so a zero duration has to be settled before either.
TEST(Ease, RootsOfNegativesAndZeroDurations) {
    // Under a negative time scale the circle curves see negative times: no NaN.
    EXPECT_EQ(E(Ease::InCirc, -2, 1), 1.f);
    // Here c is -4, so the root of 1 - 16 is taken as 0 and (0 - 1) * -0.5 leaves 0.5.
    EXPECT_EQ(E(Ease::InOutCirc, -2, 1), 0.5f);
    EXPECT_EQ(E(Ease::InCirc, 2, 1), 1.f);
    EXPECT_FLOAT_EQ(E(Ease::InCirc, 0.5f, 1), 0.13397461f);  // finite results unchanged
    // A loop of length 0 is at its end.
    for (int e = 0; e < 22; ++e) EXPECT_EQ(E(Ease(e), 0, 0), 1.f) << e;
}

}  // namespace
