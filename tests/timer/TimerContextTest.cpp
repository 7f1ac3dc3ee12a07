/*
 * Steps timers frame by frame through a fixture and compares what they log, what they write to the
 * console and how many contexts are recycled with exact expectations. A timer starts through
 * TimeEx, callbacks are chained onto the returned handle, and Step or Steps then moves time on.
 * Entries from the fixture's helpers open with the frame number, and Noting adds the timer's own
 * time after an @, so "4 tick@2" is frame 4 at timer time 2. Later tests stop, restart or throw
 * from inside a callback, in the middle of an update.
 */
#include "timer/TimerContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/timer/TimerFixture.h"
#include "timer/TickTimerContext.h"
#include "timer/TimeEx.h"

namespace LumoTimer {
namespace {

using Engine::ConsoleChannel;
using Lines = std::vector<std::string>;

class TimerContextTest : public Testing::TimerTest {};

// ---- timings ----

struct Timing {
    const char* name;
    double delta;
    // Set beyond the expected end where a timer completes, so a repeated call would show up:
    // "delay 2" ends in frame 2 but runs for 3.
    int frames;
    // Receives the fixture as an argument because the table's lambdas capture nothing, yet need
    // its Noting helpers.
    std::function<void(TimerContextTest&)> start;
    Lines expected;
};

// Ticks are counted from the first update, not from the start call, so an interval of 1 at delta 1
// first ticks in frame 2. Each further tick is due one interval after the update that ran the last
// one. At delta 0.7 the first update sets 0.7 + 1 = 1.7, reached at 2.1; the next is 2.1 + 1 =
// 3.1, reached at 3.5. A fixed grid would have given 2.7 and an extra tick at 2.8.
TEST_F(TimerContextTest, TimingsAtDeltaOneAndSevenTenths) {
    const std::vector<Timing> table = {
        {"delay 2", 1, 3,
         [](TimerContextTest& t) { TimeEx::OnComplete(TimeEx::Delay(2, t.Noting("call")), t.NotingEnd("done")); },
         {"2 call@2", "2 done"}},
        {"tick 1 x3", 1, 5,
         [](TimerContextTest& t) { TimeEx::OnComplete(TimeEx::Tick(1, 3, t.Noting("tick")), t.NotingEnd("done")); },
         {"2 tick@2", "3 tick@3", "4 tick@4", "4 done"}},
        {"tick at 0.7", 0.7, 5, [](TimerContextTest& t) { TimeEx::Tick(1, -1, t.Noting("tick")); },
         {"3 tick@2.1", "5 tick@3.5"}},
        {"delay then ticks", 1, 5,
         [](TimerContextTest& t) {
             // The tick part is scheduled in the update that makes the delay call, here at time 1,
             // so its two ticks fall at 2 and 3 and completion follows the second.
             TimeEx::OnComplete(TimeEx::DelayAndTick(1, t.Noting("delay"), 1, 2, t.Noting("tick")), t.NotingEnd("done"));
         },
         {"1 delay@1", "2 tick@2", "3 tick@3", "3 done"}},
        {"frame", 1, 2, [](TimerContextTest& t) { TimeEx::OnComplete(TimeEx::Frame(), t.NotingEnd("done")); },
         {"1 done"}},
        {"negative count other than -1", 1, 2,
         [](TimerContextTest& t) { TimeEx::OnComplete(TimeEx::Tick(1, -5, t.Noting("tick")), t.NotingEnd("done")); },
         {"1 done"}},  // completes at the first scheduling, without a tick afterwards
    };
    for (const Timing& c : table) {
        SCOPED_TRACE(c.name);
        Restart();
        c.start(*this);
        Steps(c.frames, c.delta);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TimerContextTest, ConditionsPollAtTheirIntervalAndCallFirstEvaluatesAtOnce) {
    struct Case {
        const char* name;
        // A plain function pointer carries no default arguments, so the interval has to be passed
        // explicitly in the loop.
        ITimerContext (*factory)(TimerFunc, float);
        bool answer;
        Lines expected;
    };
    const std::vector<Case> table = {
        {"Until", &TimeEx::Until, true, {"2 poll@2", "2 done"}},
        {"DoUntil", &TimeEx::DoUntil, true, {"1 poll@1", "1 done"}},
        {"While", &TimeEx::While, false, {"2 poll@2", "2 done"}},
        {"DoWhile", &TimeEx::DoWhile, false, {"1 poll@1", "1 done"}},
        {"Until, still false", &TimeEx::Until, false, {"2 poll@2", "3 poll@3"}},
    };
    // The Until and While forms wait one interval after the first update before they poll; the Do
    // forms poll in that first update. Until ends on true and While on false, and completion comes
    // in the same frame as the deciding poll.
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        log.clear();
        Restart();
        TimeEx::OnComplete(c.factory(
                                   [this, answer = c.answer](float time, float) {
                                       Note("poll", time);
                                       return answer;
                                   },
                                   1),
                               NotingEnd("done"));
        Steps(3);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TimerContextTest, PauseKeepsTimeAndTimeScaleScalesIt) {
    // Frames 2 and 3 pass while the timer is paused, adding no time and running no onTick. Frame 4
    // therefore brings it from 1 to 2, and onTick runs ahead of the delay call in that update.
    ITimerContext paused = TimeEx::OnTick(TimeEx::Delay(2, Noting("paused")), Noting("tick"));
    Step();
    TimeEx::Pause(paused);
    Steps(2);
    TimeEx::UnPause(paused);
    Step();
    // The parentheses around the list keep the preprocessor from splitting the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(log, (Lines{"1 tick@1", "4 tick@2", "4 paused@2"}));

    log.clear();
    // Scale 2 turns two frames of delta 1 into time 4, enough for the delay. Scale 0 differs from
    // a pause: the timer is still updated and its onTick runs, but with delta 0 and time 0, so its
    // delay is not reached.
    TimeEx::SetTimeScale(TimeEx::Delay(4, Noting("double")), 2);
    ITimerContext frozen = TimeEx::SetTimeScale(TimeEx::Delay(1, Noting("frozen")), 0);
    TimeEx::OnTick(frozen, [this](float time, float delta) { Note("frozen tick " + Engine::Format("{0}", delta), time); });
    Steps(2);
    EXPECT_EQ(log, (Lines{"5 frozen tick 0@0", "6 frozen tick 0@0", "6 double@4"}));
}

TEST_F(TimerContextTest, CancelRunsOnlyOnCancelStopRunsNeitherAndBothRecycle) {
    auto make = [this](const char* name) {
        return TimeEx::OnCancel(TimeEx::OnComplete(TimeEx::Delay(1), NotingEnd(std::string(name) + " complete")),
                                NotingEnd(std::string(name) + " cancel"));
    };
    ITimerContext canceled = make("a"), stopped = make("b");
    const int before = recycled;
    TimeEx::Cancel(canceled);
    TimeEx::Stop(stopped);
    Steps(2);
    // Frame 0 shows that the cancel callback runs inside Cancel itself, before any step. The two
    // frames that follow outlast both delays and add no completion.
    EXPECT_EQ(log, Lines{"0 a cancel"});
    EXPECT_FALSE(canceled);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(recycled - before, 2);
    TimeEx::Cancel(canceled);  // ended: nothing
    EXPECT_EQ(recycled - before, 2);
}

// ---- refused parameters ----

TEST_F(TimerContextTest, RefusedParametersWriteTheirLinesAndRecycleOnce) {
    struct Case {
        const char* name;
        std::function<ITimerContext()> make;
        Lines lines;
    };
    const std::vector<Case> table = {
        {"delay 0", [] { return TimeEx::Delay(0); }, {"Err Param delay:0"}},
        {"delay -1.5", [] { return TimeEx::Delay(-1.5f); }, {"Err Param delay:-1.5"}},
        {"times 0", [] { return TimeEx::Tick(1, 0); }, {"Err Param interval:1  times:0"}},
        {"interval 0", [] { return TimeEx::Tick(0, 3); }, {"Err Param interval:0  times:3"}},
        {"both parts", [] { return TimeEx::DelayAndTick(0, nullptr, -1, 0); },
         {"Err Param delay:0", "Err Param interval:-1  times:0"}},
        {"tick part", [] { return TimeEx::DelayAndTick(1, nullptr, 1, 0); }, {"Err Param interval:1  times:0"}},
        {"condition interval", [] { return TimeEx::Until([](float, float) { return true; }, 0); },
         {"Err Param interval:0"}},
        {"no condition", [] { return TimeEx::While(nullptr); }, {"Err Param condition:"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        console.Clear();
        // Reset for each row, since a refused timer still takes one context and must give back
        // exactly that one, even when two parameters are refused and two lines are written.
        allocated = recycled = 0;
        EXPECT_TRUE(c.make().none());
        EXPECT_EQ(console.Texts(ConsoleChannel::Error), c.lines);
        EXPECT_EQ(allocated, 1);
        EXPECT_EQ(recycled, 1);
    }
    Steps(2);  // nothing refused is running
    EXPECT_TRUE(console.Texts(ConsoleChannel::Exception).empty());
}

// ---- a context's own calls ending it ----

TEST_F(TimerContextTest, ACallThatEndsItsOwnTimerEndsThatUpdate) {
    // Only the addresses serve, as owners for AddTo and KillTimers; the values are not read.
    int view1 = 1, view2 = 2;
    ITimerContext next;
    DrainTickPool();  // so the next view's delay takes the context just recycled
    // The delay call clears its view, and the next view starts its own delay on the same context.
    TimeEx::AddTo(TimeEx::Delay(1,
                                [&](float, float) {
                                    TimeEx::KillTimers(&view1);
                                    next = TimeEx::OnComplete(TimeEx::AddTo(TimeEx::Delay(5, Noting("view2 call")), &view2),
                                                              NotingEnd("view2 done"));
                                }),
                  &view1);
    Step();
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(next);
    // The delay of 5 started during frame 1, so frames 2 to 6 supply its time. Had the interrupted
    // update carried on with the reused context, the new timer would have been advanced or ended
    // early.
    Steps(5);
    EXPECT_EQ(log, (Lines{"6 view2 call@5", "6 view2 done"}));  // first updated in the next frame

    log.clear();
    // An onTick that stops its timer: no tick or delay call in that update.
    ITimerContext self;
    // The handle is captured by reference because it is assigned only after the lambda is built.
    // That works since the callback first runs in a later step, when the handle is set.
    self = TimeEx::OnTick(TimeEx::Tick(1, 3, Noting("tick")), [&](float, float) { TimeEx::Stop(self); });
    ITimerContext begun;
    begun = TimeEx::OnBegin(TimeEx::Delay(1, Noting("begun call")), [&](ITimerContext) { TimeEx::Cancel(begun); });
    // A tick call and a condition that stop their own timer: no completion, one recycle each.
    ITimerContext ticking, polled;
    ticking = TimeEx::OnComplete(TimeEx::Tick(1, 1, [&](float, float) { TimeEx::Stop(ticking); }), NotingEnd("tick done"));
    polled = TimeEx::OnComplete(TimeEx::DoUntil([&](float, float) {
                                    TimeEx::Stop(polled);
                                    return true;
                                }),
                                NotingEnd("condition done"));
    const int before = recycled;
    // The single-tick timer needs its second update to reach its callback, so one step would not
    // be enough to see all four timers end.
    Steps(3);
    EXPECT_EQ(log, Lines{});
    EXPECT_EQ(recycled - before, 4);
}

// An onTick that stops its timer and starts another with a tick callback: the new timer's
// callbacks may reuse what the stopped one gave back, and each timer runs only its own.
TEST_F(TimerContextTest, CallbacksGivenBackMidCallServeTheNextTimerAlone) {
    ITimerContext first, second;
    first = TimeEx::OnTick(TimeEx::Tick(1, -1), [&](float, float) {
        log.push_back("first tick");
        // The lambda goes on using its captures after this call, so the callback being run has to
        // stay alive until it returns, even though its timer has ended.
        TimeEx::Stop(first);
        second = TimeEx::OnTick(TimeEx::Tick(1, -1), [&](float, float) { log.push_back("second tick"); });
        TimeEx::SetId(second, "second");
    });
    TimeEx::OnTick(first, [&](float, float) { log.push_back("first, after its stop"); });
    Step();
    EXPECT_EQ(log, Lines{"first tick"});
    EXPECT_FALSE(first);
    EXPECT_EQ(second.id(), "second");
    // The second timer was started within frame 1 and gets its first update in the next one, so
    // two steps give exactly two entries.
    Steps(2);
    EXPECT_EQ(log, (Lines{"first tick", "second tick", "second tick"}));
    TimeEx::Stop(second);
}

// ---- exceptions ----

TEST_F(TimerContextTest, AThrowingCallbackDoesNotEndThePass) {
    TimeEx::Tick(1, -1, Noting("first"));
    ITimerContext thrower = TimeEx::OnTick(TimeEx::Tick(1, -1), [](float time, float) {
        if (time < 2.5f) throw std::runtime_error("tick failed");
    });
    ITimerContext ending = TimeEx::OnComplete(TimeEx::Delay(2), [](ITimerContext) { throw std::runtime_error("complete failed"); });
    TimeEx::Tick(1, -1, Noting("last"));
    // Timers started later are updated first, so "last" logs ahead of "first". In frame 1 only the
    // onTick throws. In frame 2 the completion throws before it, so "complete failed" is the line
    // reported for that pass. In frame 3 the time is past 2.5 and nothing throws. "first" comes
    // after both throwing timers and still ticks.
    Steps(3);
    EXPECT_EQ(log, (Lines{"2 last@2", "2 first@2", "3 last@3", "3 first@3"}));
    // One line per pass that threw: its first exception. The throwing completion still recycled.
    EXPECT_EQ(console.Texts(ConsoleChannel::Exception), (Lines{"tick failed", "complete failed"}));
    EXPECT_FALSE(ending);
    // A throw from onTick leaves its timer running, while the one that threw on completion has
    // ended.
    EXPECT_TRUE(thrower);
}

// A throwing onBegin runs, with every begin callback before it, once: the exception ends that
// first update and reaches the end of the pass; the timer goes on from the next one.
TEST_F(TimerContextTest, AThrowingOnBeginRunsOncePerStart) {
    int counted = 0, thrown = 0;
    ITimerContext t = TimeEx::Tick(1, 3, Noting("tick"));
    TimeEx::OnBegin(t, [&](ITimerContext) { ++counted; });
    TimeEx::OnBegin(t, [&](ITimerContext) {
        ++thrown;
        throw std::runtime_error("begin failed");
    });
    Steps(6);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(console.Texts(ConsoleChannel::Exception), Lines{"begin failed"});
    // The update cut short in frame 1 adds no time. Frame 2 is time 1 and schedules the first
    // tick, which comes in frame 3 at time 2, one frame later than without the throw. All three
    // ticks still run before the timer ends.
    EXPECT_EQ(log, (Lines{"3 tick@2", "4 tick@3", "5 tick@4"}));
    EXPECT_FALSE(t);
}

// ---- handles ----

TEST_F(TimerContextTest, BindIdAndOwnerLastOnlyWhileTheContextDoes) {
    // Needed for the pointer comparison below: the next delay must be given the context this one
    // returns.
    DrainTickPool();
    ITimerContext t = TimeEx::SetId(TimeEx::Delay(1), "first").Bind(42);
    EXPECT_EQ(t.id(), "first");
    EXPECT_EQ(t.GetBind<int>(), 42);
    // Asking for a type other than the bound one yields that type's default value, as does asking
    // after the timer has ended.
    EXPECT_EQ(t.GetBind<std::string>(), "");  // not a string
    Step();
    EXPECT_FALSE(t);
    EXPECT_EQ(t.id(), "");
    EXPECT_EQ(t.GetBind<int>(), 0);
    ITimerContext reissued = TimeEx::Delay(1);
    EXPECT_EQ(reissued.Get(), t.object());  // the same context, reset on hand-out
    EXPECT_EQ(reissued.id(), "");
    EXPECT_EQ(reissued.GetBind<int>(), 0);
}

}  // namespace
}  // namespace LumoTimer
