/*
 * Drives sequence and parallel groups through a manual clock and compares what they log, frame by
 * frame. The factories given to a group run once it is run, and the timers they make append
 * frame-numbered lines to the fixture's log, so an expected list fixes both the order and the
 * frame of each event. Some tests end members by hand instead of stepping. The last two force a
 * pooled context to serve a second timer or group, so there the order of stops and starts decides
 * which context is reused.
 */
#include "timer/TimerGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/timer/TimerFixture.h"
#include "timer/TimeEx.h"

namespace LumoTimer {
namespace {

using Lines = std::vector<std::string>;

class TimerGroupsTest : public Testing::TimerTest {
public:
    // A factory for a delay that notes its own call and end.
    TimerFactory DelayOf(float seconds, std::string name) {
        // The name is captured by value because the group calls this factory after DelayOf has
        // returned.
        return [this, seconds, name] {
            return TimeEx::OnCancel(TimeEx::OnComplete(TimeEx::Delay(seconds, Noting(name)), NotingEnd(name + " done")),
                                    NotingEnd(name + " cancel"));
        };
    }
    // Returns the group in its own handle type, so NewContext can be chained on the result.
    template <class H>
    H Watch(H group, const std::string& name) {
        TimeEx::OnComplete(group, NotingEnd(name + " done"));
        return TimeEx::OnCancel(group, NotingEnd(name + " cancel"));
    }
};

TEST_F(TimerGroupsTest, SequenceStartsTheNextMemberInTheCallThatEndsThePrevious) {
    Watch(TimeEx::Sequence(), "seq").NewContext(DelayOf(1, "a")).NewContext(DelayOf(2, "b")).Run();
    Steps(4);
    // b starts inside frame 1 but first ticks in frame 2, so its 2 seconds are up in frame 3. The
    // fourth step shows that nothing follows.
    EXPECT_EQ(log, (Lines{"1 a@1", "1 a done", "3 b@2", "3 b done", "3 seq done"}));
}

TEST_F(TimerGroupsTest, EmptyGroupsAndGroupsOfNoneCompleteOnceWhenRun) {
    for (bool parallel : {false, true}) {
        for (bool factoriesOfNone : {false, true}) {
            SCOPED_TRACE(std::string(parallel ? "parallel" : "sequence") + (factoriesOfNone ? " of none" : " empty"));
            // The four cases share one engine and fixture, so what the previous case logged and
            // counted has to go.
            log.clear();
            recycled = 0;
            ITimerGroup g = Watch(parallel ? TimeEx::Parallel() : TimeEx::Sequence(), "g");
            if (factoriesOfNone) g.NewContext([] { return ITimerContext(); }).NewContext([] { return TimeEx::Delay(0); });
            console.Clear();
            g.Run();
            // Frame 0 means the group completed inside Run, before any step.
            EXPECT_EQ(log, Lines{"0 g done"});
            EXPECT_EQ(recycled, factoriesOfNone ? 2 : 1);  // the refused delay, then the group
            EXPECT_FALSE(g);
        }
    }
}

TEST_F(TimerGroupsTest, ParallelTicksOncePerFrameAndCompletesWithItsLastMember) {
    ITimerGroup p = Watch(TimeEx::Parallel(), "par").NewContext(DelayOf(1, "a")).NewContext(DelayOf(2, "b"));
    TimeEx::OnTick(p, Noting("par tick"));
    p.Run();
    Steps(3);
    // The group's tick comes before its members' in each frame, even in the frame that ends it.
    EXPECT_EQ(log, (Lines{"1 par tick@1", "1 a@1", "1 a done", "2 par tick@2", "2 b@2", "2 b done", "2 par done"}));
}

// Members that end in any order, by completion or cancel: the parallel completes with the last.
TEST_F(TimerGroupsTest, ParallelCompletesWhenItsLastMemberEndsInAnyOrder) {
    const std::vector<int> orders[] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<ITimerContext> members;
        ITimerGroup p = TimeEx::Parallel();
        // emplace_back yields a reference to the stored handle, but the lambda returns a copy, so
        // later growth of the vector does no harm.
        for (int i = 0; i < 3; ++i) p.NewContext([&members] { return members.emplace_back(TimeEx::Delay(10)); });
        int completes = 0;
        TimeEx::OnComplete(p, [&](ITimerContext) { ++completes; });
        p.Run();
        for (int i : order) {
            EXPECT_EQ(completes, 0);
            TimeEx::Cancel(members[size_t(i)]);
        }
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(p);
    }
}

TEST_F(TimerGroupsTest, EndingAGroup) {
    // A cancelled or stopped sequence cancels its running member with callbacks; a parallel
    // stops its members without.
    struct Case {
        const char* name;
        bool parallel;
        bool cancel;
        Lines expected;
    };
    const std::vector<Case> table = {
        {"cancel sequence", false, true, {"0 g cancel", "0 a cancel"}},
        {"stop sequence", false, false, {"0 a cancel"}},
        {"cancel parallel", true, true, {"0 g cancel"}},
        {"stop parallel", true, false, {}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Restart();
        ITimerGroup g = Watch(c.parallel ? TimeEx::Parallel() : TimeEx::Sequence(), "g")
                            .NewContext(DelayOf(1, "a"))
                            .NewContext(DelayOf(1, "b"))
                            .Run();
        if (c.cancel) TimeEx::Cancel(g);
        else TimeEx::Stop(g);
        // Both delays last 1 second, so a member that outlived the group, or a b started by
        // mistake, would log within these frames.
        Steps(2);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TimerGroupsTest, PausingASequencePausesOnlyItsRunningMember) {
    ITimerContext a;
    ITimerGroup s = TimeEx::Sequence()
                        .NewContext([&] { return a = DelayOf(1, "a")(); })
                        .NewContext(DelayOf(1, "b"))
                        .Run();
    TimeEx::Pause(s);
    Steps(2);
    // Two frames would have finished the 1-second delay, so the empty log shows that the pause
    // reached a.
    EXPECT_EQ(log, Lines{});
    TimeEx::Cancel(a);  // the next member starts, not paused
    Step();
    EXPECT_EQ(log, (Lines{"2 a cancel", "3 b@1", "3 b done"}));
}

TEST_F(TimerGroupsTest, TimeScaleIsPassedToMembersStartedLater) {
    // The scale is set before either member exists. Each 1-second frame then counts as 2, so each
    // 2-second delay ends in a single frame.
    ITimerGroup s = TimeEx::SetTimeScale(TimeEx::Sequence(), 2).NewContext(DelayOf(2, "a")).NewContext(DelayOf(2, "b")).Run();
    Steps(2);
    EXPECT_EQ(log, (Lines{"1 a@2", "1 a done", "2 b@2", "2 b done"}));
    EXPECT_FALSE(s);
}

// ---- a group holds its members by hand-out ----

TEST_F(TimerGroupsTest, AGroupLeavesAMemberAloneOnceThatContextServesAnotherTimer) {
    ITimerContext member;
    ITimerGroup s = TimeEx::Sequence().NewContext([&] { return member = TimeEx::Delay(1, Noting("member")); }).Run();
    // Run has already taken the member's context, so draining leaves no idle one. Stopping the
    // member then makes its context the next handed out.
    DrainTickPool();
    TimeEx::Stop(member);  // silently: the sequence waits
    ITimerContext other = TimeEx::OnCancel(TimeEx::Delay(1, Noting("other")), NotingEnd("other cancel"));
    ASSERT_EQ(other.Get(), member.object());  // the member's context, handed out again
    TimeEx::Cancel(s);
    Step();
    EXPECT_EQ(log, Lines{"1 other@1"});
}

TEST_F(TimerGroupsTest, CallbacksAGroupLeftOnAMemberDoNothingOnceTheGroupIsRecycled) {
    ITimerGroup p, q;
    // This callback is attached inside the factory, before the group receives the delay and adds
    // its own, so p is already stopped and its context reused when p's callback runs.
    p = TimeEx::Parallel().NewContext([&] {
        return TimeEx::OnComplete(TimeEx::Delay(1), [&](ITimerContext) {
            TimeEx::Stop(p);         // the member is done: only the group ends
            q = Watch(TimeEx::Parallel(), "q").NewContext(DelayOf(2, "q member")).Run();
        });
    });
    p.Run();
    Step();  // the member's end callback from p runs after q took p's context
    ASSERT_EQ(q.Get(), p.object());
    // Had p's leftover callback counted against q, q would have completed here, with its member
    // still running.
    EXPECT_EQ(log, Lines{});
    Steps(2);
    EXPECT_EQ(log, (Lines{"3 q member@2", "3 q member done", "3 q done"}));
}

}  // namespace
}  // namespace LumoTimer
