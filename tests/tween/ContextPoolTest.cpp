#include "tween/ContextPool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Host.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "tests/common/EngineFixture.h"
#include "tests/tween/TweenFixture.h"
#include "tween/Tween.h"

namespace {

using namespace LumoTween;
using TweenTest::Box;

Engine::Task Await(ITweenContext<> c) { co_await Tween::GetAwaiter(c); }

ITweenContext<> Go(Box& b, bool autoRun) {
    return Tween::DoGoto<float, Box*>(&b, 0, 10, 5, TweenTest::GetV, TweenTest::SetV, false, autoRun);
}

// Awaited tweens that never ran, that run, that wait to run and that sit in a group, left live
// through an engine reset as the player makes on its way out: the process ends with its status.
TEST(ContextPool, AProcessWithLiveAwaitedTweensExitsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process runs just this
    EXPECT_EXIT(
        {
            Engine::Host::Reset();
            Engine::Time::UseManualClock(true);
            static Box boxes[4];
            Await(Go(boxes[0], false));
            Await(Go(boxes[1], true));
            auto s = Tween::Sequence();
            Tween::NewContext(s, [] { return Go(boxes[2], true); });
            Tween::Run(s);
            Await(s);
            Testing::StepFrames(2);
            Await(Go(boxes[3], true));
            Engine::Host::Reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("Sanitizer")));
}

}  // namespace
