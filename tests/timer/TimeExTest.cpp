/*
 * Starts timers through the TimeEx facade, runs whole frames with Step or Steps, and checks when
 * callbacks come, in what order, and how timers end. A log line such as "2 first@2" gives the
 * frame, the name and the timer's own time. Timers started later are updated earlier within a
 * frame, and the expected lines depend on that order. The pools outlive a test, so the queue
 * counts taken from one are compared as differences.
 */
#include "timer/TimeEx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Task.h"
#include "tests/timer/TimerFixture.h"
#include "timer/TimerScheduler.h"

namespace LumoTimer {
namespace {

using Lines = std::vector<std::string>;

class TimeExTest : public Testing::TimerTest {};

// ---- the pass ----

TEST_F(TimeExTest, TimersUpdateInReverseOrderAndOneStartedMidPassWaitsAFrame) {
    TimeEx::Tick(1, -1, Noting("first"));
    TimeEx::Tick(1, 2, [this](float time, float) {
        Note("second", time);
        // A Frame timer completes on its first update. Had the running pass picked it up, the log
        // would show "2 frame"; it shows "3 frame", ahead of "3 second@3" because the newer timer
        // is updated earlier.
        TimeEx::OnComplete(TimeEx::Frame(), NotingEnd("frame"));
    });
    Steps(4);
    EXPECT_EQ(log, (Lines{"2 second@2", "2 first@2", "3 frame", "3 second@3", "3 first@3", "4 frame", "4 first@4"}));
    ASSERT_NE(TimerScheduler_Runtime::Existing(), nullptr);
    EXPECT_EQ(TimerScheduler_Runtime::Existing()->node()->name(), "Timer");
}

TEST_F(TimeExTest, ATimerEndedByAnotherIsNotUpdatedAgainAndNoneIsSkipped) {
    // Started in this order, so updated d, c, b, a. c's tick stops d (already updated) and b.
    TimeEx::Tick(1, -1, Noting("a"));
    ITimerContext b = TimeEx::Tick(1, -1, Noting("b"));
    ITimerContext d;
    TimeEx::Tick(1, -1, [&](float time, float) {
        Note("c", time);
        TimeEx::Stop(d);
        TimeEx::Stop(b);
    });
    d = TimeEx::Tick(1, -1, Noting("d"));
    Steps(2);
    EXPECT_EQ(log, (Lines{"2 d@2", "2 c@2", "2 a@2"}));
    log.clear();
    Step();
    EXPECT_EQ(log, (Lines{"3 c@3", "3 a@3"}));

    // In KillTimers, a member's cancel callback ending a timer still to be stopped changes nothing.
    ITimerContext victim = TimeEx::OnCancel(TimeEx::Delay(5), NotingEnd("victim cancel"));
    TimeEx::Sequence().NewContext([&] {
        return TimeEx::OnCancel(TimeEx::Delay(5), [&](ITimerContext) { TimeEx::Cancel(victim); });
    }).Run();
    log.clear();
    TimeEx::KillTimers();
    // KillTimers runs no cancel callbacks on the timers it stops itself, but the sequence's member
    // is cancelled along with its group. That member's callback cancels victim, which gives this
    // single line.
    EXPECT_EQ(log, Lines{"3 victim cancel"});
    EXPECT_EQ(TimerScheduler_Runtime::Existing()->scheduler.timerCount(), 0u);
    EXPECT_EQ(TimerScheduler_Runtime::Existing()->scheduler.groupCount(), 0u);
}

TEST_F(TimeExTest, StartedTwiceUpdatesTwicePerFrameAndRecyclingTakesBothEntries) {
    ITimerContext t = TimeEx::Delay(3, Noting("twice"));
    Step();  // now steady: its time is kept in the dense record
    // The second run adds another entry for the same context, so frame 2 moves its time from 1 to
    // 2 and then to 3, and the delay of 3 fires there.
    TimeEx::RunTimerContext(t);
    Step();  // 1 + 2 updates
    EXPECT_EQ(log, Lines{"2 twice@3"});
    Steps(3);  // no entry is left to run the old call again
    EXPECT_EQ(log, Lines{"2 twice@3"});
    EXPECT_EQ(TimerScheduler_Runtime::Existing()->scheduler.timerCount(), 0u);
}

TEST_F(TimeExTest, ChangesToASteadyTimerTakeEffectExactly) {
    ITimerContext t = TimeEx::Tick(1, -1, Noting("tick"));
    Steps(2);
    TimeEx::SetTimeScale(t, 0.5f);
    Steps(2);  // 2.5, 3: the tick due at 3
    TimeEx::Pause(t);
    Step();
    TimeEx::UnPause(t);
    // Added to a running timer, the callback is first called in frame 6. Its time of 3.5 is 3 plus
    // one second at half speed, so the paused frame 5 added nothing.
    TimeEx::OnTick(t, Noting("on tick"));
    Step();
    EXPECT_EQ(log, (Lines{"2 tick@2", "4 tick@3", "6 on tick@3.5"}));
}

struct Counter : TimerContext {
    int updates = 0;
    void OnUpdate(float time, float) override {
        if (++updates == 3) Complete();
    }
};

TEST_F(TimeExTest, AUserTypeGetsEveryUpdate) {
    TimerHandle<Counter> c = TimeEx::NewContext<Counter>();
    ASSERT_TRUE(c);
    Step();
    EXPECT_EQ(c->updates, 0);  // not running until started
    // Started after frame 1, the counter gets its three updates in frames 2, 3 and 4 and completes
    // itself in the last one.
    TimeEx::OnComplete(TimeEx::RunTimerContext(c), NotingEnd("counted"));
    Steps(3);
    EXPECT_EQ(log, Lines{"4 counted"});
    EXPECT_FALSE(c);
}

// ---- ending by owner ----

TEST_F(TimeExTest, KillTimersByOwner) {
    struct Case {
        const char* name;
        int kill;  // 0: the view, 1: the other view, 2: none, 3: all
        // Written newest timer first. No row has a "cancel" line, because KillTimers stops these
        // timers without running their cancel callbacks.
        Lines expected;
    };
    const std::vector<Case> table = {
        {"view", 0, {"1 other@1", "1 nobody@1"}},
        {"other", 1, {"1 nobody@1", "1 view@1"}},
        {"none", 2, {"1 other@1", "1 view@1"}},
        {"all", 3, {}},
    };
    int view = 0, other = 0;
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Restart();
        auto watch = [this](ITimerContext t) { return TimeEx::OnCancel(t, NotingEnd("cancel")); };
        watch(TimeEx::AddTo(TimeEx::Delay(1, Noting("view")), &view));
        ITimerGroup g = TimeEx::AddTo(TimeEx::Sequence(), &view);
        watch(g);
        watch(TimeEx::Delay(1, Noting("nobody")));
        watch(TimeEx::AddTo(TimeEx::Delay(1, Noting("other")), &other));
        if (c.kill == 0) TimeEx::KillTimers(&view);
        if (c.kill == 1) TimeEx::KillTimers(&other);
        // A null owner selects the timers that have no owner, here "nobody" alone, while the call
        // without an argument ends everything.
        if (c.kill == 2) TimeEx::KillTimers(nullptr);
        if (c.kill == 3) TimeEx::KillTimers();
        EXPECT_EQ(bool(g), c.kill == 1 || c.kill == 2);
        Step();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TimeExTest, DestroyingTheNodeStopsEverythingWithoutCallbacks) {
    ITimerContext t = TimeEx::OnCancel(TimeEx::Delay(1, Noting("call")), NotingEnd("cancel"));
    Engine::Node::Destroy(TimerScheduler_Runtime::Existing()->node());
    EXPECT_FALSE(t);
    Steps(2);
    EXPECT_EQ(log, Lines{});
    EXPECT_TRUE(TimeEx::Delay(1, Noting("new node")));  // a new node on the next use
    Step();
    EXPECT_EQ(log, Lines{"3 new node@1"});
}

// ---- handles ----

TEST_F(TimeExTest, StaleAndNoneHandlesChangeNothing) {
    DrainTickPool();
    ITimerContext stale = TimeEx::Delay(1);
    TimeEx::Stop(stale);
    ITimerContext live = TimeEx::Delay(2, Noting("live"));
    ASSERT_EQ(live.Get(), stale.object());
    for (ITimerContext h : {stale, ITimerContext()}) {
        TimeEx::OnComplete(TimeEx::OnTick(h, Noting("stale tick")), NotingEnd("stale done"));
        // The stale handle and live share one context object. If this line reached it, a scale of
        // 10 would fire live in frame 1, and the owner set here would let KillTimers(this) below
        // end it.
        TimeEx::SetTimeScale(TimeEx::AddTo(TimeEx::SetId(h, "x"), this), 10);
        TimeEx::Pause(h);
        TimeEx::RunTimerContext(h);
        TimeEx::Cancel(h);
        h.Bind(1);
    }
    TimeEx::KillTimers(this);
    Steps(2);
    EXPECT_EQ(log, Lines{"2 live@2"});
    EXPECT_THROW(
        {
            try {
                // A none handle is refused with an exception. The message is checked here, and the
                // rethrow lets EXPECT_THROW check the type.
                TimeEx::GetAwaiter(ITimerContext());
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "context");
                throw;
            }
        },
        std::invalid_argument);
}

TEST_F(TimeExTest, AnEmptyEventHandlerIsNeverCalled) {
    TimeEx::onContextAllocate.Add(TimeEx::ContextEvent());
    TimeEx::onContextRecycle.Add(TimeEx::ContextEvent());
    TimeEx::Delay(0);  // allocated and recycled at once
    EXPECT_EQ(allocated, 1);
    EXPECT_EQ(recycled, 1);
}

TEST_F(TimeExTest, OutsidePlayModeFactoriesGiveNoneAndTheRestDoesNothing) {
    ITimerContext running = TimeEx::Delay(2, Noting("running"));
    Engine::Application::isPlaying(false);
    EXPECT_TRUE(TimeEx::Delay(1).none());
    EXPECT_TRUE(TimeEx::Tick(1, 1).none());
    EXPECT_TRUE(TimeEx::Until([](float, float) { return true; }).none());
    EXPECT_TRUE(TimeEx::Sequence().none());
    EXPECT_TRUE(TimeEx::NewContext<Counter>().none());
    TimeEx::Stop(running);
    TimeEx::KillTimers();
    TimeEx::SetTimeScale(running, 0);
    Engine::Application::isPlaying(true);
    Steps(2);
    EXPECT_EQ(log, Lines{"2 running@2"});
    EXPECT_EQ(allocated, 1);
}

// ---- awaiting ----

std::vector<std::string>* awaitLog;

// The parameters are taken by value so that they live in the coroutine's frame until it resumes,
// after the caller's arguments are gone. Its lines go to awaitLog, which a test must set first,
// and carry no frame number.
Engine::Task AwaitDelay(ITimerContext t, std::string name) {
    ITimerContext got = co_await TimeEx::GetAwaiter(t);
    awaitLog->push_back(name + (got == t ? " resumed" : " resumed with another"));
}

TEST_F(TimeExTest, AwaitResumesAfterTheCallbacksRegisteredBeforeIt) {
    awaitLog = &log;
    ITimerContext t = TimeEx::OnComplete(TimeEx::Delay(1), NotingEnd("before"));
    // The call runs up to its co_await at once, which places its resumption between "before" and
    // "after" in the completion order.
    AwaitDelay(t, "first");
    AwaitDelay(t, "second");
    TimeEx::OnComplete(t, NotingEnd("after"));
    EXPECT_EQ(log, Lines{});
    Step();
    EXPECT_EQ(log, (Lines{"1 before", "first resumed", "second resumed", "1 after"}));
    EXPECT_EQ(Engine::Task::liveCount(), 0u);
}

TEST_F(TimeExTest, AnAwaitThatCanNoLongerCompleteLeavesNothingBehind) {
    awaitLog = &log;
    const size_t tasks = Engine::Task::liveCount();
    auto& queues = ContinuationQueuePool::s_Pool();
    ITimerContext byPass = TimeEx::Delay(5);
    // The tick comes at time 2. Being newer than byPass, this timer is updated first, so byPass is
    // cancelled before the pass reaches it in frame 2.
    TimeEx::Tick(1, 1, [&](float, float) { TimeEx::Cancel(byPass); });
    AwaitDelay(byPass, "cancelled in the pass");
    ITimerContext stopped = TimeEx::Delay(5);
    AwaitDelay(stopped, "stopped");
    // Read after both awaits, when their queues are already out of the pool. Stop returns one at
    // once and the cancel in frame 2 returns the other, so the count rises by 1 and then by 2; the
    // stale await adds none.
    const int idleBefore = queues.count();
    TimeEx::Stop(stopped);
    EXPECT_EQ(queues.count(), idleBefore + 1);  // its queue is back
    EXPECT_EQ(Engine::Task::liveCount(), tasks + 1);
    AwaitDelay(stopped, "awaiting a stale handle");  // never completes either
    Steps(3);
    EXPECT_EQ(Engine::Task::liveCount(), tasks);
    EXPECT_EQ(log, Lines{});
    EXPECT_EQ(queues.count(), idleBefore + 2);
}

}  // namespace
}  // namespace LumoTimer
