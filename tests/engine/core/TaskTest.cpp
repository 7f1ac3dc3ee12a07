#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/core/Host.h"
#include "engine/core/Task.h"
#include "tests/common/EngineFixture.h"

namespace {

using namespace Engine;
using Testing::EngineTest;
using Testing::StepFrame;

// A minimal awaiter: completes when told, hands out its value, throws when read early.
class Signal : public Awaitable<Signal> {
public:
    bool IsCompleted() const { return done_; }
    void OnCompleted(std::function<void()> continuation) {
        if (completeWhileRegistering) {
            done_ = true;
            continuation();
            return;
        }
        continuations_.push_back(std::move(continuation));
    }
    int GetResult() const {
        if (!done_) ThrowTaskNotFinished();
        return value_;
    }
    void Complete(int value) {
        value_ = value;
        done_ = true;
        auto pending = std::move(continuations_);
        for (auto& c : pending) c();
    }
    size_t waiting() const { return continuations_.size(); }
    void Fire() {  // calls the continuations without completing
        for (auto& c : continuations_) c();
    }

    bool completeWhileRegistering = false;

private:
    bool done_ = false;
    int value_ = 0;
    std::vector<std::function<void()>> continuations_;
};

class TaskTest : public EngineTest {};

std::vector<std::string> trace;

Task Waiter(Signal& s) {
    trace.push_back("begin");
    int v = co_await s;
    trace.push_back("got " + std::to_string(v));
}

TEST_F(TaskTest, StartsEagerlyAndResumesOnCompletion) {
    trace.clear();
    Signal s;
    Waiter(s);
    EXPECT_EQ(trace, std::vector<std::string>{"begin"});
    EXPECT_EQ(Task::liveCount(), 1u);
    StepFrame();
    EXPECT_EQ(trace.size(), 1u);

    s.Complete(7);
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "got 7"}));
    EXPECT_EQ(Task::liveCount(), 0u);  // the frame is freed on completion
}

TEST_F(TaskTest, AlreadyCompletedOrCompletingInlineDoesNotSuspend) {
    trace.clear();
    Signal done;
    done.Complete(1);
    Waiter(done);
    Signal inlineDone;
    inlineDone.completeWhileRegistering = true;
    Waiter(inlineDone);
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "got 1", "begin", "got 0"}));
    EXPECT_EQ(Task::liveCount(), 0u);
}

// An awaiter that keeps its continuation, so a test can call it at will.
struct Loose : Awaitable<Loose> {
    bool done = false;
    std::function<void()> continuation;
    bool IsCompleted() const { return done; }
    void OnCompleted(std::function<void()> c) { continuation = std::move(c); }
    int GetResult() const { return done ? 1 : (ThrowTaskNotFinished(), 0); }
};

Task TwoSteps(Loose& a, Loose& b) {
    co_await a;
    trace.push_back("a");
    co_await b;
    trace.push_back("b");
}

TEST_F(TaskTest, StrayContinuationCallsDoNothing) {
    trace.clear();
    Loose a, b;
    TwoSteps(a, b);
    a.continuation();  // premature: a is not completed
    EXPECT_TRUE(trace.empty());

    a.done = true;
    std::function<void()> first = a.continuation;
    first();
    EXPECT_EQ(trace, std::vector<std::string>{"a"});
    b.done = true;
    first();  // repeated while the task waits on b: ignored
    EXPECT_EQ(trace, std::vector<std::string>{"a"});

    std::function<void()> second = b.continuation;
    second();
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
    second();  // after the task finished and was freed
    first();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(TaskTest, EarlyReadThrowsTheSystemMessage) {
    Signal s;
    try {
        s.GetResult();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The task is not finished yet");
    }
}

Task Thrower(Signal& s, bool& after) {
    co_await s;
    throw std::runtime_error("task failed");
    after = true;
}

TEST_F(TaskTest, ExceptionEndsTheTaskAndFreesIt) {
    ConsoleCapture console;
    Signal s;
    bool after = false;
    Thrower(s, after);
    s.Complete(0);
    EXPECT_FALSE(after);
    EXPECT_EQ(console.Texts(ConsoleChannel::Exception), std::vector<std::string>{"task failed"});
    EXPECT_EQ(Task::liveCount(), 0u);
}

TEST_F(TaskTest, ResetFreesSuspendedTasksAndLateContinuationsDoNothing) {
    trace.clear();
    Signal s;
    Waiter(s);
    Host::Reset();
    EXPECT_EQ(Task::liveCount(), 0u);
    s.Complete(5);  // its task is gone: must not resume freed memory
    EXPECT_EQ(trace, std::vector<std::string>{"begin"});
}

Task Nested(Signal& a, Signal& b) {
    int x = co_await a;
    int y = co_await Await(b);
    trace.push_back(std::to_string(x + y));
}

TEST_F(TaskTest, SequentialAwaitsInOneTask) {
    trace.clear();
    Signal a, b;
    Nested(a, b);
    b.Complete(2);  // completing the second first does not resume the first await
    EXPECT_TRUE(trace.empty());
    a.Complete(1);
    EXPECT_EQ(trace, std::vector<std::string>{"3"});
}

// A frame with a local whose destructor is seen, to tell a freed frame from a leaked one.
struct Witness {
    bool* freed;
    ~Witness() { *freed = true; }
};

Task Abandoned(Loose& a, Loose& b, bool& freed) {
    Witness w{&freed};
    co_await a;
    co_await b;
    trace.push_back("never");
}

TEST_F(TaskTest, AbandonedAwaitIsFreedLaterAndOnlyWhileStillWaitingOnIt) {
    trace.clear();
    Loose a, b;
    bool freed = false;
    const size_t before = Task::liveCount();
    Abandoned(a, b, freed);
    auto* first = a.continuation.target<AwaitAdapter<Loose>::Resume>();
    ASSERT_NE(first, nullptr);
    first->Abandon();
    EXPECT_EQ(Task::liveCount(), before + 1);  // not from inside the call that gave it up
    a.done = true;
    a.continuation();  // it moves on to b: the abandoned token no longer matches
    Task::FreeAbandoned();
    EXPECT_FALSE(freed);

    b.continuation.target<AwaitAdapter<Loose>::Resume>()->Abandon();
    Task::FreeAbandoned();
    EXPECT_TRUE(freed);
    EXPECT_EQ(Task::liveCount(), before);
    b.done = true;
    b.continuation();  // late: its task is gone
    EXPECT_TRUE(trace.empty());
}

}  // namespace
