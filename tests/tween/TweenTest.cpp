/*
 * Drives the static Tween facade from outside: one-shot samplers, factory defaults, the supported
 * type list and settings made through handles. The fixture counts contexts through the allocation
 * event, which shows when a sampler takes a new one instead of its cached one. Auto-run tweens
 * move only as a test steps frames, so the expected values depend on the number and length of
 * those frames.
 */
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "tests/common/EngineFixture.h"
#include "tests/tween/TweenFixture.h"

namespace {

using namespace LumoTween;
using TweenTest::Box;

class TweenFacadeTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Tween::onContextAllocate.Add(Tween::ContextEvent::Bind<&TweenFacadeTest::Allocated>(this));
    }
    void TearDown() override {
        // The event is static and holds a pointer to this fixture, so it is emptied before the
        // fixture goes away. A handler left behind would be called on a dead object.
        Tween::onContextAllocate.Clear();
        Tween::ResetSamples();
        EngineTest::TearDown();
    }
    void Allocated(ITweenContext<>) { ++allocated; }
    int allocated = 0;
};

struct Other {
    float v = 0;
};

TEST_F(TweenFacadeTest, SamplersUseOneCachedContextPerPair) {
    Box box{1};
    // The last argument is a fraction of the duration, not seconds: 0.5 of 0 to 10 gives 5, where
    // 0.5 seconds out of 2 would give 2.5.
    Tween::Sample<float, Box*>(&box, 0, 10, 2, TweenTest::GetV, TweenTest::SetV, false, 0.5f);
    EXPECT_EQ(box.v, 5.f);
    Tween::Sample<float, Box*>(&box, 0, 10, 2, TweenTest::GetV, TweenTest::SetV, false, 0.5f);
    EXPECT_EQ(box.sets, 1);  // already 5: no setter
    const std::vector<float> pts{0, 10, 20};
    Tween::SampleArray<float, Box*>(&box, 1, TweenTest::GetV, TweenTest::SetV, pts, false, 0.5f);
    EXPECT_EQ(box.v, 10.f);
    // Without the trailing arguments the path is sampled at its end. The count stays 1 because
    // both samplers share the context for float and Box*.
    Tween::SampleArray<float, Box*>(&box, 1, TweenTest::GetV, TweenTest::SetV, pts);
    EXPECT_EQ(box.v, 20.f);
    EXPECT_EQ(allocated, 1);
    Other o;
    Tween::Sample<float, Other*>(&o, 0, 4, 1, [](Other* x) { return x->v; }, [](Other* x, float v) { x->v = v; }, false, 1);
    EXPECT_EQ(o.v, 4.f);
    EXPECT_EQ(allocated, 2);
    Tween::SampleWait(1, 0.5f);
    EXPECT_EQ(allocated, 3);

    // Too few points: the error, and nothing read outside the points.
    Engine::ConsoleCapture console;
    const std::vector<float> one{7};
    Tween::SampleBezier<float, Box*>(&box, 1, TweenTest::GetV, TweenTest::SetV, one, false, 0.3f);
    EXPECT_EQ(box.v, 7.f);
    Tween::SampleArray<float, Box*>(&box, 1, TweenTest::GetV, TweenTest::SetV, std::span<const float>(), false, 0.3f);
    EXPECT_EQ(box.v, 0.f);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error), (std::vector<std::string>{"At Least 3 point", "At Least 3 point"}));
}

TEST_F(TweenFacadeTest, FactoryDefaultsAndSupportTypes) {
    // Shake and jump with their defaults give what the explicit defaults give.
    Box a, b;
    Engine::Random::InitState(3);
    Tween::DoShake<float, Box*>(&a, 0, 0, 1, TweenTest::GetV, TweenTest::SetV, 2.f);
    Tween::DoJump<float, Box*>(&b, 0, 0, 1, TweenTest::GetV, TweenTest::SetV, 2.f);
    std::vector<float> got;
    for (int i = 0; i < 6; ++i) {
        Testing::StepFrame(0.1f);
        got.push_back(a.v);
        got.push_back(b.v);
    }
    // Only 0.6 of 1 second has passed, so the first pair would go on writing to a and b during the
    // second pass.
    Tween::KillTweens();
    Engine::Random::InitState(3);
    a = {}, b = {};
    Tween::DoShake<float, Box*>(&a, 0, 0, 1, TweenTest::GetV, TweenTest::SetV, 2.f, 10, 1, false);
    Tween::DoJump<float, Box*>(&b, 0, 0, 1, TweenTest::GetV, TweenTest::SetV, 2.f, 5, 2, false);
    std::vector<float> want;
    for (int i = 0; i < 6; ++i) {
        Testing::StepFrame(0.1f);
        want.push_back(a.v);
        want.push_back(b.v);
    }
    EXPECT_EQ(got, want);
    // Start and end are both 0, so this rules out two runs that match only because nothing moved.
    EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](float v) { return v != 0; }));

    const std::vector<std::type_index> types{typeid(float), typeid(Engine::Vector2), typeid(Engine::Vector3),
                                             typeid(Engine::Vector4), typeid(Engine::Color), typeid(Engine::Rect)};
    EXPECT_EQ(Tween::GetSupportTypes(), types);
    EXPECT_EQ(Tween::GetDeltaTime(), 0.1f);
}

TEST_F(TweenFacadeTest, WaitsAndValueSettingsThroughHandles) {
    auto wait = Tween::DoWait(0.5f);
    int done = 0;
    Tween::OnComplete(wait, [&](ITweenContext<>) { ++done; });
    Testing::StepFrames(4, 0.25f);
    EXPECT_EQ(done, 1);

    Box box;
    auto t = Tween::DoGoto<float, Box*>(&box, 0, 10, 1, TweenTest::GetV, TweenTest::SetV, false);
    Tween::SetEase(Tween::SetDelay(Tween::SetLoop(t, LoopType::PingPong, 2), 0.5f), Ease::InQuad);
    Testing::StepFrame(0.25f);  // started
    Testing::StepFrame(0.25f);  // delay clock 0.25
    Testing::StepFrame(0.25f);  // delay over
    Testing::StepFrame(0.5f);
    EXPECT_FLOAT_EQ(box.v, 2.5f);  // InQuad at half
    Tween::SetSnap(t, true);
    // Time 0.75 gives 0.75 * 0.75 = 0.5625 of 10. The first ping-pong leg ends at 1, so the value
    // is still rising.
    Testing::StepFrame(0.25f);
    EXPECT_EQ(box.v, 6.f);  // 5.625 snapped
}

}  // namespace
