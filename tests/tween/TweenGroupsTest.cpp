#include "tween/TweenGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/EngineFixture.h"
#include "tests/tween/TweenFixture.h"
#include "tween/Tween.h"

namespace {

using namespace LumoTween;
using TweenTest::Box;

class TweenGroupsTest : public Testing::EngineTest {
protected:
    // A factory of a linear 0 -> 10 tween of duration on box that notes its name when called.
    TweenFactory Child(const char* name, Box& box, float duration = 0.5f) {
        return [this, name, &box, duration] {
            log.push_back(name);
            return ITweenContext<>(Tween::DoGoto<float, Box*>(&box, 0, 10, duration, TweenTest::GetV, TweenTest::SetV, false));
        };
    }
    void Step(float seconds = 0.25f) { Testing::StepFrame(seconds); }
    void Steps(int n, float seconds = 0.25f) { Testing::StepFrames(n, seconds); }
    std::vector<std::string> log;
};

TEST_F(TweenGroupsTest, SequenceLoopsPercentAndTicks) {
    Box a, b, c;
    auto s = Tween::Sequence();
    Tween::NewContext(s, Child("A", a));
    Tween::NewContext(s, Child("B", b));
    Tween::NewContext(s, Child("C", c, 1));
    Tween::SetLoops(s, 2);
    int ticks = 0, completes = 0;
    Tween::OnTick(s, [&](ITweenContext<> g, float, float) { ticks += g == ITweenContext<>(s); });
    Tween::OnComplete(s, [&](ITweenContext<>) { ++completes; });
    EXPECT_EQ(s.GetPercent(), 0.f);  // no current child yet
    Tween::Run(s);
    Steps(1 + 3);  // A: start, delay, then half and end
    Steps(3);      // B
    Steps(3);      // C starts and reaches its half-way point
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FLOAT_EQ(s.GetPercent(), (0.5f + 2) / 3);
    Steps(40);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "A", "B", "C"}));
    EXPECT_EQ(completes, 1);
    EXPECT_GT(ticks, 6);
    EXPECT_FALSE(s);
}

TEST_F(TweenGroupsTest, CanceledChildGoesOnStoppedChildLeavesTheSequenceWaiting) {
    Box a, b;
    std::vector<ITweenContext<>> made;
    auto s = Tween::SetAutoCycle(Tween::Sequence(), false);
    auto keep = [&](TweenFactory f) {
        return TweenFactory([&made, f = std::move(f)] { made.push_back(f()); return made.back(); });
    };
    Tween::NewContext(s, keep(Child("A", a, 5)));
    Tween::NewContext(s, keep(Child("B", b, 5)));
    Tween::Run(s);
    Step();
    Tween::Cancel(made[0]);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
    Step();
    Tween::Stop(made[1]);
    Steps(5);
    EXPECT_FALSE(s.isDone());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TweenGroupsTest, ParallelLoopsTicksAndPercent) {
    Box a, b, c;
    auto p = Tween::Parallel();
    Tween::NewContext(p, Child("A", a, 0.5f));
    Tween::NewContext(p, Child("B", b, 0.5f));
    Tween::NewContext(p, Child("C", c, 1));
    Tween::SetLoops(p, 3);
    std::vector<float> ticks;
    Tween::OnTick(p, [&](ITweenContext<>, float time, float) { ticks.push_back(time); });
    Tween::Run(p);
    Step();  // the children start
    Step();  // delays
    Step();
    EXPECT_FLOAT_EQ(p.GetPercent(), 0.25f);  // the least of 0.5, 0.5, 0.25
    EXPECT_EQ(ticks.size(), 2u) << "children in step tick once per frame (the delay frame included)";
    Step();
    Step();  // A and B end; C at 0.75
    EXPECT_FLOAT_EQ(p.GetPercent(), 0.75f);
    EXPECT_EQ(log.size(), 3u);
    Step();  // C ends: the second pass starts with the longest child's end
    EXPECT_EQ(log.size(), 6u);
    Steps(20);
    EXPECT_EQ(log.size(), 9u);
    EXPECT_FALSE(p);
}

// Children that end in any order: each pass ends with its last child.
TEST_F(TweenGroupsTest, ParallelPassesEndWithTheirLastChildInAnyOrder) {
    const std::vector<int> orders[] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<ITweenContext<>> children;
        auto p = Tween::Parallel();
        for (int i = 0; i < 3; ++i) Tween::NewContext(p, [&children] { return children.emplace_back(Tween::DoWait(10)); });
        Tween::SetLoops(p, 2);
        int completes = 0;
        Tween::OnComplete(p, [&](ITweenContext<>) { ++completes; });
        Tween::Run(p);
        for (int pass = 0; pass < 2; ++pass) {
            for (int i : order) {
                EXPECT_EQ(children.size(), size_t(3 * (pass + 1)));
                EXPECT_EQ(completes, 0);
                Tween::Cancel(children[size_t(3 * pass + i)]);
            }
        }
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(p);
    }
}

TEST_F(TweenGroupsTest, EmptyGroupsCompleteAtOnce) {
    for (bool parallel : {false, true}) {
        auto g = parallel ? Tween::Parallel() : Tween::Sequence();
        Tween::SetLoops(g, -1);
        Tween::NewContext(g, [] { return ITweenContext<>(); });
        int completes = 0;
        Tween::OnComplete(g, [&](ITweenContext<>) { ++completes; });
        Tween::Run(g);
        EXPECT_EQ(completes, 1) << parallel;
        EXPECT_FALSE(g);
    }
}

// A group that ends inside its own Run is back in its pool and stays unlisted, so a kill never
// reaches the never-run group that the pool hands that context to next.
TEST_F(TweenGroupsTest, GroupsThatEndInTheirRunAreNotListed) {
    TweenScheduler& s = *Tween::GetScheduler();
    for (int i = 0; i < 1000; ++i) {
        Tween::Run(i % 2 ? Tween::Sequence() : Tween::Parallel());
        auto allNone = Tween::Parallel();  // every member already back in its pool
        Tween::NewContext(allNone, [] { return Tween::Recycle(Tween::DoWait(1)); });
        Tween::Run(allNone);
    }
    EXPECT_EQ(s.groupCount(), 0u);
    const ITweenGroup never[] = {Tween::Sequence(), Tween::Parallel()};
    Tween::KillTweens(nullptr);
    Tween::KillTweens();
    for (const ITweenGroup& g : never) EXPECT_TRUE(g);
}

TEST_F(TweenGroupsTest, TimeScaleAndPausePassToTheChildren) {
    Box a, b;
    auto s = Tween::Sequence();
    Tween::NewContext(s, Child("A", a, 1));
    Tween::NewContext(s, Child("B", b, 1));
    Tween::Run(s);
    Step();
    Step();
    Tween::SetTimeScale(s, 2);
    Step();
    EXPECT_FLOAT_EQ(a.v, 5);
    Tween::Pause(s);
    Steps(4);
    EXPECT_FLOAT_EQ(a.v, 5);
    Tween::UnPause(s);
    Step();  // A ends; B starts with the group's scale
    Step();
    Step();
    EXPECT_FLOAT_EQ(b.v, 5);
}

// A factory that stops its own group, kills it by owner inside the scheduler's pass, adds
// factories to it or restarts it, while it runs: the factory itself stays alive until it
// returns (a restart finds it running and counts it as nothing made).
TEST_F(TweenGroupsTest, FactoriesThatChangeTheirOwnGroupWhileTheyRun) {
    enum Action { StopGroup, KillOwner, AddFactories, Restart };
    struct State {
        ITweenGroup g;
        Action action;
        bool running = false, diedRunning = false;
        int calls = 0, added = 0;
    };
    // Small enough to live inside the factory's callback, so a move of the list moves it too.
    struct Watch {
        State* s;
        ~Watch() {
            if (s->running) s->diedRunning = true;
        }
    };
    for (bool parallel : {false, true}) {
        for (Action action : {StopGroup, KillOwner, AddFactories, Restart}) {
            SCOPED_TRACE(std::to_string(action) + (parallel ? " parallel" : " sequence"));
            State st{parallel ? Tween::Parallel() : Tween::Sequence(), action};
            int completes = 0;
            Tween::AddTo(st.g, &st);
            Tween::SetLoops(st.g, 2);
            Tween::OnComplete(st.g, [&](ITweenContext<>) { ++completes; });
            // Its second call comes from the first child's completion, inside the pass.
            Tween::NewContext(st.g, [w = Watch{&st}] {
                State& s = *w.s;
                s.running = true;
                if (++s.calls == 2) {
                    if (s.action == StopGroup) Tween::Stop(s.g);
                    if (s.action == KillOwner) Tween::KillTweens(&s);  // the group's owner
                    if (s.action == AddFactories)
                        for (int i = 0; i < 8; ++i) Tween::NewContext(s.g, [&s] { ++s.added; return Tween::DoWait(0.25f); });
                    if (s.action == Restart) Tween::ReStart(s.g);
                }
                auto child = Tween::DoWait(0.25f);
                w.s->running = false;  // through its own capture
                return child;
            });
            Tween::Run(st.g);
            Steps(30);
            EXPECT_FALSE(st.diedRunning);
            EXPECT_EQ(st.calls, 2);
            EXPECT_EQ(st.added, action == AddFactories ? 8 : 0);
            EXPECT_EQ(completes, action == AddFactories || action == Restart ? 1 : 0);
            EXPECT_FALSE(st.g);
            Tween::KillTweens();
        }
    }
}

// The mends: children handed out again, children back in their pool, callbacks of a recycled group.
TEST_F(TweenGroupsTest, GroupsActOnlyOnTheirOwnHandOuts) {
    // A factory result already back in its pool counts as nothing returned.
    Box a;
    auto s = Tween::Sequence();
    Tween::NewContext(s, [&] {
        auto t = Tween::DoGoto<float, Box*>(&a, 0, 10, 1, TweenTest::GetV, TweenTest::SetV, false);
        Tween::Recycle(t);
        return ITweenContext<>(t);
    });
    Tween::Run(s);
    EXPECT_FALSE(s);  // a pass that started no child

    // A recycled group: the callbacks it put on a child do nothing, even after the group's
    // context is handed out again.
    Box b;
    ITweenContext<> child;
    auto g = Tween::Sequence();
    Tween::NewContext(g, [&] { return child = ITweenContext<>(Tween::DoGoto<float, Box*>(&b, 0, 10, 0.5f, TweenTest::GetV, TweenTest::SetV, false)); });
    Tween::NewContext(g, Child("never", b));
    Tween::Run(g);
    Tween::Recycle(g);
    auto reuse = Tween::Sequence();
    int completes = 0;
    Tween::OnComplete(reuse, [&](ITweenContext<>) { ++completes; });
    Steps(6);
    EXPECT_FALSE(child);  // it ran to its end
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(completes, 0);

    // A manual group's rewind puts its recycled, still idle children back to their start.
    Box c{3};
    auto m = Tween::SetAutoCycle(Tween::Sequence(), false);
    Tween::NewContext(m, Child("C", c, 0.5f));
    Tween::Run(m);
    Steps(5);
    EXPECT_TRUE(m.isDone());
    EXPECT_EQ(c.v, 10.f);
    Tween::Rewind(m);
    EXPECT_EQ(c.v, 0.f);
}

}  // namespace
