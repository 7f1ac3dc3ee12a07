/*
 * Evaluates keyframe curves at chosen times and compares the results with values worked out by
 * hand. The cases move from curves with no segment, through interpolation between keys, to times
 * outside the key range. There the wrap mode first maps the time back into the range.
 */
#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

namespace {

using Engine::AnimationCurve;
using Engine::Keyframe;
using Engine::WrapMode;

TEST(AnimationCurve, EmptyIsZeroAndOneKeyIsItsValueEverywhere) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.f);
    // A key is time, value and two tangents; the tangents of 5 must not tilt a curve that has no
    // second key.
    AnimationCurve one({{2, 7, 5, 5}});
    for (float t : {-10.f, 2.f, 3.f, 100.f}) EXPECT_EQ(one.Evaluate(t), 7.f) << t;
}

TEST(AnimationCurve, HermiteSegmentsFollowTheTangents) {
    // Straight line through matching tangents; a flat-tangent ease gives the smoothstep.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 3.f);
    AnimationCurve smooth({{0, 0}, {1, 1}});
    // With both tangents zero the segment is 3t² - 2t³, which is 0.15625 at t = 0.25.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    // Keys given out of order are sorted; values at the keys are exact.
    AnimationCurve three({{2, 5}, {0, 1}, {1, 3, 1, -1}});
    EXPECT_EQ(three.keys()[1].time, 1.f);
    EXPECT_EQ(three.Evaluate(1), 3.f);
    EXPECT_EQ(three.Evaluate(2), 5.f);
    // AddKey returns the sorted position: 1.5 falls after 0 and 1 and before 2, so index 2.
    EXPECT_EQ(three.AddKey({1.5f, 0}), 2);
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
    AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);  // value = time - 1 on [1, 3]
    struct Case {
        WrapMode mode;
        float time, expected;
    } cases[] = {
        {WrapMode::Clamp, 0, 0},     {WrapMode::Clamp, 5, 2},     {WrapMode::Loop, 3.5f, 0.5f},
        {WrapMode::Loop, 0.5f, 1.5f}, {WrapMode::Loop, 7, 0},     {WrapMode::PingPong, 4, 1},
        {WrapMode::PingPong, 5.5f, 0.5f}, {WrapMode::PingPong, 0, 1}, {WrapMode::PingPong, -1.5f, 1.5f},
    };
    // The range is 2 long. Loop at 3.5 is 2.5 past the start, which wraps to 0.5. PingPong repeats
    // every 4: at -1.5 the offset is -2.5, which wraps to 1.5.
    for (const Case& k : cases) {
        c.preWrapMode = c.postWrapMode = k.mode;
        EXPECT_NEAR(c.Evaluate(k.time), k.expected, 1e-5f) << int(k.mode) << " at " << k.time;
    }
}

}  // namespace
