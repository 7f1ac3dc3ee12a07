#include "tween/TweenValueContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "tests/tween/TweenFixture.h"

namespace {

using namespace LumoTween;
using TweenTest::Box;
using TweenTest::FloatTween;
using TweenTest::NewFloatTween;

// A path through 0, 5 and 10 gives the same values as a linear tween from 0 to 10.
FloatTween<>* Make(Box& box, bool arrayMode) {
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    if (arrayMode) {
        std::vector<float> pts{0, 5, 10};
        c->ArrayConfig(&box, 1, TweenTest::GetV, TweenTest::SetV, false, pts);
    }  // pts dies here: the context keeps its own copy
    return c;
}

struct StepCase {
    const char* what;
    LoopType loopType;
    int loops;
    std::vector<float> deltas;
    std::vector<float> values;  // the box after each step
    int doneAtStep;             // 1-based; 0: still running
};

TEST(TweenValueContext, StepTableInNormalAndArrayMode) {
    const StepCase cases[] = {
        {"quarter steps", LoopType::Restart, 1, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {0, 2.5f, 5, 7.5f, 10}, 5},
        {"overshoot to 1.3 ends the loop on the end value", LoopType::Restart, 2, {0.25f, 1.3f, 0.5f}, {0, 10, 5}, 0},
        {"loops 0 ends after the first sample", LoopType::Restart, 0, {0.25f}, {0}, 1},
        {"ping-pong twice", LoopType::PingPong, 2, {0.1f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 5, 10, 5, 0}, 5},
        {"add three times", LoopType::Add, 3, {0.1f, 1, 0.5f, 0.5f, 1}, {0, 10, 15, 20, 30}, 5},
    };
    for (bool arrayMode : {false, true}) {
        for (const StepCase& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (arrayMode ? " (array)" : " (normal)"));
            Box box{-1};
            FloatTween<>* c = Make(box, arrayMode);
            c->SetLoop(k.loopType, k.loops);
            c->SetAutoCycle(false);
            c->Run();
            int done = 0;
            for (size_t i = 0; i < k.deltas.size(); ++i) {
                c->Update(k.deltas[i]);
                EXPECT_FLOAT_EQ(box.v, k.values[i]) << "step " << i + 1;
                if (c->isDone() && !done) done = int(i + 1);
            }
            EXPECT_EQ(done, k.doneAtStep);
            if (k.loopType == LoopType::PingPong && !arrayMode) {
                EXPECT_EQ(c->workingStart(), 0.f);
                EXPECT_EQ(c->workingEnd(), 10.f);
            }
            c->Recycle();
        }
    }
}

TEST(TweenValueContext, DelayFirstSampleAndSourceDelta) {
    // SetDelay floors tiny values.
    Box box;
    FloatTween<>* c = NewFloatTween(box, 3, 10, 1);
    for (auto [in, out] : {std::pair{0.f, 0.0002f}, {0.00001f, 0.0002f}, {0.0001f, 0.0001f}, {2.f, 2.f}}) {
        c->SetDelay(in);
        EXPECT_EQ(c->delayTime(), out) << in;
    }
    // A long delay still shows the start value from the first step, then waits.
    c->Run();
    c->Update(0.5f);
    EXPECT_EQ(box.v, 3.f);
    EXPECT_FLOAT_EQ(c->GetPercent(), 0.5f);  // the delay clock
    c->Update(1.6f);                          // the delay is over; its remainder is dropped
    EXPECT_EQ(box.v, 3.f);
    c->Update(0.5f);
    EXPECT_FLOAT_EQ(box.v, 6.5f);
    c->Recycle();

    // With sourceDelta 1 each sample moves from the box's value toward the tween's by p.
    Box moving{100};
    c = NewFloatTween(moving, 0, 10, 1);
    c->SetSourceDelta(1);
    c->Run();
    c->Update(0.25f);  // samples time 0: srcPercent 0 keeps the value
    EXPECT_EQ(moving.v, 100.f);
    c->Update(0.5f);  // p 0.5: halfway from 100 to 5
    EXPECT_FLOAT_EQ(moving.v, 52.5f);
    c->Recycle();
}

TEST(TweenValueContext, SampleWritesOnlyChangesAndRewindRestores) {
    Box box{5};
    FloatTween<>* c = NewFloatTween(box, 0, 10, 2);
    c->Sample(1);  // 5 already: no setter
    EXPECT_EQ(box.sets, 0);
    c->Sample(2);
    EXPECT_EQ(box.v, 10.f);
    EXPECT_EQ(box.sets, 1);
    // Completing early keeps the last sampled value.
    c->Run();
    c->Update(0.1f);
    c->Update(0.5f);
    int completes = 0;
    c->OnComplete([&](ITweenContext<>) { ++completes; });
    c->Complete(true);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(box.v, 2.5f);
    // Pooled contexts keep their target and accessors: a rewind after the recycle samples the start.
    EXPECT_FALSE(c->valid());
    box.v = 7;
    c->Rewind();
    EXPECT_EQ(box.v, 0.f);
}

// A zero duration is over at once: progress 1 everywhere.
TEST(TweenValueContext, ZeroDurationCountsAsTheEnd) {
    Box box;
    FloatTween<>* c = NewFloatTween(box, 0, 10, 0);
    EXPECT_EQ(c->GetPercent(), 1.f);
    c->Sample(0);
    EXPECT_EQ(box.v, 10.f);
    c->Run();
    c->Update(0.016f);
    EXPECT_TRUE(!c->valid());  // completed and recycled on its first step
}

TEST(TweenValueContext, WithoutGetterBlendsFromZeroAndWritesEveryValue) {
    Box box{4};
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    c->Config(&box, 2, 10, 1, nullptr, TweenTest::SetV, false);
    c->Sample(0);
    c->Sample(0);
    EXPECT_EQ(box.v, 2.f);
    EXPECT_EQ(box.sets, 2);
    c->Recycle();
}

TEST(TweenValueContext, TooFewOrNoPoints) {
    Engine::ConsoleCapture capture;
    Box box{4};
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    c->BezierConfig(&box, 1, TweenTest::GetV, TweenTest::SetV, false, {});
    EXPECT_EQ(capture.Texts(Engine::ConsoleChannel::Error), std::vector<std::string>{"At Least 3 point"});
    c->SetLoop(LoopType::Add, 2);
    c->Run();
    c->Update(0.1f);
    EXPECT_EQ(box.v, 0.f);  // the zero value
    c->Update(1);           // the Add loop end over no points does nothing
    c->Update(0.5f);
    EXPECT_EQ(box.v, 0.f);
    c->Recycle();
}

TEST(TweenValueContext, UnsupportedTypeNeverSamples) {
    struct Holder {
        double d = 1;
        int sets = 0;
    } h;
    Engine::ConsoleCapture capture;
    auto* c = ContextPool<TweenContext<double, Holder*>>::Shared().Get();
    c->Config(&h, 0.0, 2.0, 1, [](Holder* x) { return x->d; }, [](Holder* x, double v) { x->d = v, ++x->sets; }, false);
    c->Sample(0.5f);
    c->Sample(0.5f);
    EXPECT_EQ(h.sets, 0);
    EXPECT_EQ(capture.Texts(Engine::ConsoleChannel::Error),
              (std::vector<std::string>{"Tween Not support Type: double", "Tween Not support Type: double"}));
    c->Recycle();
}

}  // namespace

namespace {

using namespace LumoTween;
using TweenTest::Box;
using TweenTest::FloatTween;
using TweenTest::NewFloatTween;

// The accessors a step of the line's kind calls.
PointerAccess<float, Box*> Access(const FloatTween<>::Line& line) { return PointerAccess<float, Box*>(StepKindAt(line.head.kind)); }

// The rest of a step from the line, through the context, as the scheduler does it.
auto Rest(FloatTween<>* c, float delta) {
    return [c, delta](float duration, float e, float src) {
        c->FinishStep(duration, e, src, delta);
        c->RefreshFast();
    };
}

// The step from the line alone writes what the full step writes, frame by frame, and hands
// the loop end to the full step.
TEST(TweenValueContext, FastStepMatchesTheFullStep) {
    for (int e = 0; e < 22; ++e) {
        SCOPED_TRACE(e);
        Box full, fast;
        FloatTween<>* a = NewFloatTween(full, -3, 7, 0.5f);
        FloatTween<>* b = NewFloatTween(fast, -3, 7, 0.5f);
        for (FloatTween<>* c : {a, b}) {
            c->SetEvaluator(Ease(e));
            c->SetLoop(LoopType::PingPong, 3);
            c->SetAutoCycle(false);
            c->Run();
        }
        FloatTween<>::Line outside;
        b->MoveLine(&outside);
        int fastSteps = 0;
        for (int i = 0; i < 120; ++i) {
            a->Update(0.016f);
            const bool fastStep = VisitEase(Ease(e), [&](auto ease) {
                return FloatTween<>::FastStep<ease.value>([&]() -> FloatTween<>::Line& { return outside; }, 0.016f, Access(outside),
                                                         Rest(b, 0.016f));
            });
            if (fastStep) {
                ++fastSteps;
            } else {
                b->Update(0.016f);
                b->RefreshFast();
            }
            ASSERT_EQ(full.v, fast.v) << "frame " << i;
            ASSERT_EQ(a->isDone(), b->isDone());
        }
        EXPECT_GT(fastSteps, 80);
        EXPECT_TRUE(b->isDone());
        b->MoveLine(nullptr);
        EXPECT_EQ(b->workingStart(), 7.f);  // the line came home with the loop ends applied
        a->Recycle();
        b->Recycle();
    }
}

// A getter that recycles its own tween: the step writes nothing more.
TEST(TweenValueContext, FastStepStopsWhenTheGetterEndsItsTween) {
    Box box;
    static FloatTween<>* self = nullptr;
    self = NewFloatTween(box, 0, 10, 1);
    self->Config(&box, 0, 10, 1, [](Box* b) {
        if (b->v > 2) self->Recycle();
        return b->v;
    }, TweenTest::SetV, false);
    self->Run();
    self->Update(0.1f);
    self->Update(0.1f);
    self->RefreshFast();
    self->Update(0.2f);
    self->RefreshFast();
    ASSERT_FLOAT_EQ(box.v, 3);
    const int sets = box.sets;
    EXPECT_TRUE(FloatTween<>::FastStep<Ease::Linear>([&]() -> FloatTween<>::Line& { return self->L(); }, 0.1f, Access(self->L()),
                                                     Rest(self, 0.1f)));
    EXPECT_EQ(box.sets, sets);
    EXPECT_FALSE(self->valid());
}

// A getter that gives its own tween another setter: the step writes through the new one, as
// the full step does.
TEST(TweenValueContext, FastStepWritesThroughAccessorsTheGetterGave) {
    static FloatTween<>* self = nullptr;
    static bool swap = false;
    auto getter = [](Box* b) {
        if (swap) {
            swap = false;
            self->Config(b, 0, 10, 1, TweenTest::GetV, [](Box* x, float v) { TweenTest::SetV(x, -v); }, false);
        }
        return b->v;
    };
    float written[2] = {};
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        Box box;
        self = NewFloatTween(box, 0, 10, 1);
        self->Config(&box, 0, 10, 1, getter, TweenTest::SetV, false);
        self->Run();
        for (float d : {0.1f, 0.1f, 0.2f}) {
            self->Update(d);
            self->RefreshFast();
        }
        swap = true;
        if (fast) {
            EXPECT_TRUE(FloatTween<>::FastStep<Ease::Linear>([&]() -> FloatTween<>::Line& { return self->L(); }, 0.1f,
                                                             Access(self->L()), Rest(self, 0.1f)));
        } else {
            self->Update(0.1f);
        }
        written[fast] = box.v;
        self->Recycle();
    }
    EXPECT_FLOAT_EQ(written[0], -4);
    EXPECT_EQ(written[1], written[0]);
}

}  // namespace
