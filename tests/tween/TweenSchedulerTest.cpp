#include "tween/TweenScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "tests/common/EngineFixture.h"
#include "tests/tween/TweenFixture.h"
#include "tween/Tween.h"

namespace {

using namespace LumoTween;
using TweenTest::Box;

class TweenSchedulerTest : public Testing::EngineTest {
protected:
    void TearDown() override {
        Tween::ResetSamples();
        Tween::onContextAllocate.Clear();
        Tween::onContextRecycle.Clear();
        EngineTest::TearDown();
    }
    // 0 -> 10 over duration, linear, auto-run.
    static ITweenContext<float, Box*> Go(Box& b, float duration = 1, bool autoRun = true) {
        return Tween::DoGoto<float, Box*>(&b, 0, 10, duration, TweenTest::GetV, TweenTest::SetV, false, autoRun);
    }
    static TweenScheduler& S() { return *Tween::GetScheduler(); }
    void Step(float seconds = 0.25f) { Testing::StepFrame(seconds); }
    Engine::ConsoleCapture console;
    std::vector<std::string> log;
};

TEST_F(TweenSchedulerTest, AutoRunTweensStartInTheNextPassAndMoveTheFrameAfter) {
    Box a, b, c;
    auto ta = Go(a);
    Go(b);
    auto tc = Go(c);
    EXPECT_EQ(S().waitCount(), 3u);
    EXPECT_EQ(ta.state(), TweenContextState::Allocate);
    Step();
    EXPECT_EQ(S().waitCount(), 0u);
    EXPECT_EQ(S().runCount(), 3u);
    EXPECT_EQ(tc.state(), TweenContextState::Run);
    EXPECT_EQ(a.sets + b.sets + c.sets, 0);
    Step();  // the delay and the start value
    Step();
    for (Box* x : {&a, &b, &c}) EXPECT_FLOAT_EQ(x->v, 2.5f);
}

TEST_F(TweenSchedulerTest, PassMutations) {
    // The first of three completes and recycles in its own advance: the others still move.
    Box a, b, c;
    auto ta = Go(a, 0.25f);
    Go(b);
    auto tc = Go(c);
    Step();
    Step();
    Step();
    EXPECT_FALSE(ta);
    EXPECT_FLOAT_EQ(b.v, 2.5f);
    EXPECT_FLOAT_EQ(c.v, 2.5f);

    // A completion that starts a context: advanced in the same pass, after the listed ones. A
    // completion that stops a later context: that one is not advanced.
    Box d{-1}, e;
    auto late = Go(d, 1, false);
    auto victim = tc;
    Tween::OnComplete(Go(e, 0.25f), [&](ITweenContext<>) {
        log.push_back("complete");
        Tween::Run(late);
        Tween::Stop(victim);
    });
    Step();  // e starts
    Step();  // e: delay
    const float cBefore = c.v;
    Step();  // e completes: late runs and takes its first step, c is stopped before its turn
    EXPECT_EQ(log, std::vector<std::string>{"complete"});
    EXPECT_FALSE(victim);
    EXPECT_EQ(c.v, cBefore + 2.5f) << "c comes before e, so it moved once more";
    EXPECT_EQ(d.v, 0.f);  // late's first step: the start value
    EXPECT_EQ(late.state(), TweenContextState::Run);
}

TEST_F(TweenSchedulerTest, RunListsOnceAndManualContextsStayUntilRecycled) {
    Box a;
    auto t = Go(a, 0.25f);
    Tween::Run(t);  // before its pass: started at once, out of the waiting list
    EXPECT_EQ(S().waitCount(), 0u);
    EXPECT_EQ(S().runCount(), 1u);
    Tween::Run(t);
    EXPECT_EQ(S().runCount(), 1u);
    Tween::SetAutoCycle(t, false);
    Step();
    Step();
    EXPECT_TRUE(t.isDone());
    EXPECT_EQ(S().runCount(), 1u);
    const int sets = a.sets;
    Step();
    EXPECT_EQ(a.sets, sets);
    Tween::Recycle(t);
    EXPECT_EQ(S().runCount(), 0u);

    auto g = Tween::Sequence();
    Tween::SetAutoCycle(g, false);
    Tween::NewContext(g, [] { return ITweenContext<>(Tween::DoWait(10)); });
    Tween::Run(g);
    Tween::Run(g);
    EXPECT_EQ(S().groupCount(), 1u);
}

TEST_F(TweenSchedulerTest, KillTweensByOwnerNoneAndAll) {
    int viewA = 0, viewB = 0;
    Box a, b, n;
    int callbacks = 0;
    auto ta = Tween::AddTo(Go(a), &viewA);
    auto tb = Tween::AddTo(Go(b), &viewB);
    auto tn = Go(n);
    for (auto t : {ta, tb, tn}) {
        Tween::OnCancel(t, [&](ITweenContext<>) { ++callbacks; });
        Tween::OnComplete(t, [&](ITweenContext<>) { ++callbacks; });
    }
    // Nested groups: the inner one is listed before its parent.
    auto outer = Tween::AddTo(Tween::Sequence(), &viewA);
    auto inner = Tween::AddTo(Tween::Sequence(), &viewA);
    Tween::NewContext(inner, [] { return ITweenContext<>(Tween::DoWait(5)); });
    Tween::NewContext(outer, [inner] { return ITweenContext<>(Tween::Run(inner)); });
    Tween::Run(outer);
    Step();
    Tween::KillTweens(&viewA);
    EXPECT_FALSE(ta);
    EXPECT_FALSE(outer);
    EXPECT_FALSE(inner);
    EXPECT_TRUE(tb);
    EXPECT_TRUE(tn);
    EXPECT_EQ(callbacks, 0);
    Tween::KillTweens(nullptr);  // those with no owner
    EXPECT_FALSE(tn);
    EXPECT_TRUE(tb);
    Tween::KillTweens();
    EXPECT_FALSE(tb);
    EXPECT_EQ(S().runCount() + S().waitCount() + S().groupCount(), 0u);
}

// Kinds are interned: the same step and accessors give the same id, in any order of asking.
TEST(StepKinds, SameTripleSameIdOthersApart) {
    using Fn = void (*)();
    static int calls[3];
    auto f = [](int i) -> Fn {
        static constexpr Fn fns[] = {[] { ++calls[0]; }, [] { ++calls[1]; }, [] { ++calls[2]; }};
        return fns[i];
    };
    const StepFn step = [](TweenScheduler&, std::size_t i, float) { return i + 1; };
    const StepKind kinds[] = {{step, f(0), f(1)}, {step, f(1), f(0)}, {step, f(0), f(2)}, {nullptr, f(0), f(1)}};
    uint32_t ids[4];
    for (int i = 0; i < 4; ++i) ids[i] = KindOf(kinds[i]);
    for (int round = 0; round < 2; ++round)
        for (int i : {2, 0, 3, 0, 1, 1}) EXPECT_EQ(KindOf(kinds[i]), ids[i]) << i;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_EQ(StepKindAt(ids[i]), kinds[i]);
        for (int j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
    }
    EXPECT_EQ(StepKindAt(0), StepKind{});
}

// Runs of records split by accessors, ease and time scale: every tween writes, frame by frame
// and through its loop ends, what the full step of a twin outside the scheduler writes.
TEST_F(TweenSchedulerTest, RunsOfRecordsStepLikeTheFullStep) {
    struct Case {
        Ease ease;
        bool lambdas;
        float timeScale;
    };
    const Case cases[] = {{Ease::OutQuad, true, 1},   {Ease::OutQuad, false, 1}, {Ease::InOutSine, true, 1},
                          {Ease::InOutSine, false, 1}, {Ease::OutQuad, true, 2},  {Ease::OutQuad, true, 1}};
    constexpr size_t n = std::size(cases);
    Box boxes[n], twins[n];
    TweenTest::FloatTween<>* refs[n];
    for (size_t i = 0; i < n; ++i) {
        const Case& k = cases[i];
        auto h = k.lambdas ? Tween::DoGoto<float, Box*>(&boxes[i], -3, 7, 0.5f, [](Box* b) { return TweenTest::GetV(b); },
                                                        [](Box* b, float v) { TweenTest::SetV(b, v); }, false, false)
                           : Tween::DoGoto<float, Box*>(&boxes[i], -3, 7, 0.5f, TweenTest::GetV, TweenTest::SetV, false, false);
        Tween::SetTimeScale(Tween::SetLoop(Tween::SetEase(h, k.ease), LoopType::PingPong, 3), k.timeScale);
        Tween::Run(h);
        refs[i] = TweenTest::NewFloatTween(twins[i], -3, 7, 0.5f);
        refs[i]->SetEvaluator(k.ease);
        refs[i]->SetLoop(LoopType::PingPong, 3);
        refs[i]->SetTimeScale(k.timeScale);
        refs[i]->SetAutoCycle(false);
        refs[i]->Run();
    }
    for (int frame = 0; frame < 110; ++frame) {
        Step(0.016f);
        for (size_t i = 0; i < n; ++i) {
            if (!refs[i]->isDone()) refs[i]->Update(Engine::Time::deltaTime());
            ASSERT_EQ(boxes[i].v, twins[i].v) << "tween " << i << ", frame " << frame;
            ASSERT_EQ(boxes[i].sets, twins[i].sets) << "tween " << i << ", frame " << frame;
        }
    }
    for (auto* r : refs) {
        EXPECT_TRUE(r->isDone());
        r->Recycle();
    }
    EXPECT_EQ(S().runCount(), 0u);
}

// A getter that changes a setting of its own tween that the step reads after it (the loops
// above all): the tween stepped from its record writes, ticks and completes as its twin
// stepped in full does.
TEST_F(TweenSchedulerTest, AGetterThatChangesItsOwnTweenStepsLikeTheFullStep) {
    struct SelfBox : Box {
        TweenTest::FloatTween<SelfBox>* self = nullptr;
        int reads = 0, at = 0, ticks = 0;
        void (*change)(SelfBox&) = nullptr;
    };
    using Tw = TweenTest::FloatTween<SelfBox>;
    struct Case {
        const char* what;
        int at;  // the read that changes the tween
        void (*change)(SelfBox&);
    };
    const Case cases[] = {
        {"ends its loops in the first", 10, [](SelfBox& b) { b.self->SetLoop(LoopType::PingPong, b.self->loopCount()); }},
        {"ends its loops in the second", 45, [](SelfBox& b) { b.self->SetLoop(LoopType::PingPong, b.self->loopCount()); }},
        {"source delta", 10, [](SelfBox& b) { b.self->SetSourceDelta(0.5f); }},
        {"snap", 10, [](SelfBox& b) { b.self->SetSnap(true); }},
        {"tick", 10, [](SelfBox& b) { b.self->OnTick([&b](ITweenContext<>, float, float) { ++b.ticks; }); }},
    };
    auto getter = [](SelfBox* b) {
        if (++b->reads == b->at) b->change(*b);
        return b->v;
    };
    auto setter = [](SelfBox* b, float v) { TweenTest::SetV(b, v); };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SelfBox box, twin;
        auto h = Tween::DoGoto<float, SelfBox*>(&box, -3, 7, 0.5f, getter, setter, false, false);
        box.self = static_cast<Tw*>(h.Get());
        twin.self = TweenTest::NewFloatTween(twin, -3, 7, 0.5f);
        twin.self->Config(&twin, -3, 7, 0.5f, getter, setter, false);
        for (SelfBox* b : {&box, &twin}) {
            b->at = k.at;
            b->change = k.change;
            b->self->SetEvaluator(Ease::OutQuad);
            b->self->SetLoop(LoopType::PingPong, 3);
        }
        twin.self->SetAutoCycle(false);
        twin.self->Run();
        Tween::Run(h);
        [&] {
            for (int frame = 0; frame < 110; ++frame) {
                Step(0.016f);
                if (!twin.self->isDone()) twin.self->Update(Engine::Time::deltaTime());
                ASSERT_EQ(box.v, twin.v) << "frame " << frame;
                ASSERT_EQ(box.sets, twin.sets) << "frame " << frame;
                ASSERT_EQ(box.ticks, twin.ticks) << "frame " << frame;
                ASSERT_EQ(bool(h), !twin.self->isDone()) << "frame " << frame;
            }
        }();
        twin.self->Recycle();
        Tween::KillTweens();
    }
}

// ---- await

Engine::Task AwaitNote(ITweenContext<> c, std::vector<std::string>& log, std::string name) {
    co_await Tween::GetAwaiter(c);
    log.push_back(name);
}

TEST_F(TweenSchedulerTest, AwaitResumesInsideTheCompletionInOrder) {
    Box a;
    auto t = Go(a, 0.25f);
    Tween::OnComplete(t, [&](ITweenContext<>) { log.push_back("handler"); });
    AwaitNote(t, log, "first");
    AwaitNote(t, log, "second");
    Tween::OnComplete(t, [&](ITweenContext<>) { log.push_back("after"); });
    Step();
    Step();
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"handler", "first", "second", "after"}));
    EXPECT_THROW(Tween::GetAwaiter(t), std::invalid_argument);
}

// Completion handlers that come before the awaiter and recycle, restart or kill the awaited
// tween, and a sequence that stops its awaited last child inside that child's completion: the
// routine resumes once, in that completion, and nothing is left waiting.
TEST_F(TweenSchedulerTest, AwaitResumesOnceWhateverTheHandlersBeforeItDo) {
    int owner = 0;
    Box box;
    ITweenContext<> child;
    auto withHandler = [&](TweenAction handler) {
        auto t = Tween::AddTo(Go(box, 0.25f), &owner);
        Tween::OnComplete(t, std::move(handler));
        return ITweenContext<>(t);
    };
    struct Case {
        const char* what;
        std::function<ITweenContext<>()> awaited;
    };
    const Case cases[] = {
        {"recycle", [&] { return withHandler([](ITweenContext<> c) { Tween::Recycle(c); }); }},
        {"restart once", [&] { return withHandler([n = 0](ITweenContext<> c) mutable { if (n++ == 0) Tween::ReStart(c); }); }},
        {"kill by owner", [&] { return withHandler([&owner](ITweenContext<>) { Tween::KillTweens(&owner); }); }},
        {"manual, recycled",
         [&] { return ITweenContext<>(Tween::SetAutoCycle(withHandler([](ITweenContext<> c) { Tween::Recycle(c); }), false)); }},
        {"last child of a sequence",
         [&] {
             auto s = Tween::Sequence();
             Tween::NewContext(s, [&] { return child = Go(box, 0.25f); });
             Tween::Run(s);  // the sequence's handler is on the child before the awaiter
             return child;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log.clear();
        const size_t tasks = Engine::Task::liveCount();
        ITweenContext<> t = k.awaited();
        AwaitNote(t, log, "resumed");
        for (int i = 0; i < 8; ++i) Step();
        EXPECT_EQ(log, std::vector<std::string>{"resumed"});
        EXPECT_EQ(Engine::Task::liveCount(), tasks);
        Tween::KillTweens();
    }
}

TEST_F(TweenSchedulerTest, DeadAwaitsLeaveNothingAndSpentHandlersRunOnce) {
    const size_t tasks = Engine::Task::liveCount();
    Box a;
    auto t = Go(a);
    AwaitNote(t, log, "never");
    Step();
    Tween::Cancel(t);  // recycled without completing
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Engine::Task::liveCount(), tasks);

    // A manual context rerun after its await: the spent handler must not drain the queue the
    // pool has since given to another await.
    Box b, c;
    auto manual = Tween::SetAutoCycle(Go(b, 0.25f), false);
    AwaitNote(manual, log, "manual");
    Step();
    Step();
    Step();
    EXPECT_EQ(log, std::vector<std::string>{"manual"});
    auto other = Go(c, 0.5f);
    AwaitNote(other, log, "other");
    Tween::ReStart(manual);
    Step();
    Step();
    EXPECT_TRUE(manual.isDone());
    EXPECT_EQ(log, std::vector<std::string>{"manual"});
    Step();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"manual", "other"}));
    EXPECT_EQ(Engine::Task::liveCount(), tasks);
}

// ---- stale handles, restarts, exceptions, play mode

TEST_F(TweenSchedulerTest, StaleHandlesDoNothingAndReStart) {
    Box a;
    auto t = Go(a);
    Step();
    Tween::Recycle(t);
    Tween::Run(t);
    Tween::Stop(t);
    EXPECT_EQ(S().runCount(), 0u);
    Tween::ReStart(t);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error),
              std::vector<std::string>{"The LumoTween::TweenContext<float, TweenTest::Box*> have be in pool,autoCycle:True"});

    // A running auto-cycling tween restarts from 0 without its end callbacks: stopped, not recycled.
    Box b;
    auto r = Go(b);
    int begins = 0, ends = 0;
    Tween::OnBegin(r, [&](ITweenContext<>) { ++begins; });
    Tween::OnComplete(r, [&](ITweenContext<>) { ++ends; });
    Tween::OnCancel(r, [&](ITweenContext<>) { ++ends; });
    Step();
    Step();
    Step();
    EXPECT_FLOAT_EQ(b.v, 2.5f);
    Tween::ReStart(r);
    EXPECT_TRUE(r);
    EXPECT_TRUE(r.autoCycle());
    EXPECT_EQ(begins, 2);
    Step();
    Step();
    EXPECT_FLOAT_EQ(b.v, 2.5f);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(S().runCount(), 1u);
}

TEST_F(TweenSchedulerTest, AThrowingCallbackDoesNotEndThePass) {
    Box a, b;
    auto ta = Go(a, 0.25f);
    Go(b);
    Tween::OnComplete(ta, [](ITweenContext<>) { throw std::runtime_error("boom"); });
    Step();
    Step();
    Step();
    EXPECT_FALSE(ta);  // the interrupted ending recycled it
    EXPECT_FLOAT_EQ(b.v, 2.5f);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Exception).size(), 1u);
}

// A throwing onBegin, in the waiting pass or in a run by hand: every begin callback runs once
// per start, the start goes on (the tween is listed and moves), and the exception comes after.
TEST_F(TweenSchedulerTest, AThrowingOnBeginRunsOncePerStart) {
    struct Case {
        const char* what;
        bool byHand;
        std::function<ITweenContext<>(Box&)> make;
    };
    const Case cases[] = {
        {"waiting pass", false, [](Box& b) { return ITweenContext<>(Go(b, 0.5f)); }},
        {"run by hand", true, [](Box& b) { return ITweenContext<>(Go(b, 0.5f, false)); }},
        {"sequence run by hand", true, [](Box& b) {
             auto s = Tween::Sequence();
             Tween::NewContext(s, [&b] { return Go(b, 0.5f); });
             return ITweenContext<>(s);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine::ConsoleCapture exceptions;
        Box box;
        int counted = 0, thrown = 0;
        ITweenContext<> t = k.make(box);
        Tween::OnBegin(t, [&](ITweenContext<>) { ++counted; });
        Tween::OnBegin(t, [&](ITweenContext<>) {
            ++thrown;
            throw std::runtime_error("begin failed");
        });
        if (k.byHand) {
            EXPECT_THROW(Tween::Run(t), std::runtime_error);
        }
        for (int i = 0; i < 5; ++i) Step();
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(thrown, 1);
        EXPECT_EQ(exceptions.Texts(Engine::ConsoleChannel::Exception).size(), k.byHand ? 0u : 1u);
        EXPECT_EQ(box.v, 10.f);
        EXPECT_FALSE(t);
        Tween::KillTweens();
    }
}

TEST_F(TweenSchedulerTest, OutsidePlayModeFactoriesReturnNone) {
    Engine::Application::isPlaying(false);
    Box a;
    EXPECT_FALSE(Go(a));
    EXPECT_FALSE(Tween::Sequence());
    EXPECT_FALSE(Tween::DoWait(1));
    Tween::Sample<float, Box*>(&a, 0, 10, 1, TweenTest::GetV, TweenTest::SetV, false, 1);
    EXPECT_EQ(a.sets, 0);
    Engine::Application::isPlaying(true);
}

}  // namespace
