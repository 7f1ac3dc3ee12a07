/*
 * Checks what operations promise to code that waits on them: when handlers run, how errors and
 * reference counts travel, how groups sum up their members, and how coroutines resume. Where only
 * handler logic matters, a test completes an operation by hand with InvokeComplete; where the loop
 * drives it, StepFrame runs updates until it finishes. The yield, busy and empty operations, the
 * settings and the play flag are reached through statics, so a test that stops play turns it on
 * again before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assets/AssetOperation.h"
#include "assets/AssetsAsyncSupport.h"
#include "assets/AssetsInternal.h"
#include "assets/AssetsLoop.h"
#include "assets/GroupOperation.h"
#include "assets/Operation.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Task.h"
#include "tests/assets/AssetDataFixture.h"

using namespace LumoAsset;
using Testing::StepFrame;

namespace {

using Operations = AssetDataTesting::AssetDataTest;

// Nothing but the test's own InvokeComplete finishes this operation, so each test picks the
// moment. Its progress is either 0 or 1, which makes group averages easy to predict.
class Work : public Operation {
public:
    float progress() const override { return isDone() ? 1.f : 0.f; }
};

// Counts how often the public load and unload calls reach the protected hooks. It is also the one
// type here derived from AssetOperation, which matters when play stops.
class Handle : public AssetOperation {
public:
    float progress() const override { return 0; }
    bool async() const override { return true; }
    int loads = 0, unloads = 0;

protected:
    void OnLoad() override { ++loads; }
    void OnUnLoad() override { ++unloads; }
};

// The slice decides whether the loop calls itself busy: with 0 every update is busy, while 1000000
// is large enough for the updates here to stay under it.
struct SliceSetting : AssetsSetting {
    int64_t slice;
    explicit SliceSetting(int64_t s) : slice(s) {}
    int64_t GetLoadingMaxTimeSlice() override { return slice; }
};

// ---- base operation

TEST_F(Operations, ErrorIsDataAndCompletionFiresOnce) {
    Engine::ConsoleCapture console;
    auto op = std::make_shared<Work>();
    int calls = 0;
    // The handler captures op by reference; a shared_ptr copy would make the operation own itself
    // until its handlers are dropped.
    op->AddCompleted([&](Operation& o) {
        ++calls;
        EXPECT_EQ(&o, op.get());
        EXPECT_TRUE(o.isDone());
    });
    // Setting an error records and logs it but does not complete the operation, so whoever sets
    // one still has to call InvokeComplete.
    op->SetErr("broken");
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(op->isErr());
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error), std::vector<std::string>{"Assets : broken"});
    op->InvokeComplete();
    op->InvokeComplete();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(op->error(), "broken");

    int late = 0;
    // A handler added after completion is refused rather than queued: neither the repeated
    // InvokeComplete nor the real completion after the reset runs it.
    op->AddCompleted([&](Operation&) { ++late; });
    op->InvokeComplete();
    EXPECT_EQ(late, 0);

    op->ResetIsDone();  // drops handlers, keeps the error
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(op->isErr());
    op->InvokeComplete();
    EXPECT_EQ(late, 0);
}

// The set of handlers is fixed once completion starts, so changes made from inside a handler do
// not affect the run in progress.
TEST_F(Operations, HandlersPresentAtCompletionAllRun) {
    auto op = std::make_shared<Work>();
    std::vector<std::string> order;
    // Declared ahead of the first handler, which captures it by reference and reads it only at
    // completion, when it holds the real id.
    Operation::HandlerId second = 0;
    op->AddCompleted([&](Operation& o) {
        order.push_back("first");
        o.RemoveCompleted(second);                                       // still runs this time
        o.AddCompleted([&](Operation&) { order.push_back("added"); });  // never runs
    });
    second = op->AddCompleted([&](Operation&) { order.push_back("second"); });
    const Operation::HandlerId removed = op->AddCompleted([&](Operation&) { order.push_back("removed"); });
    // Removal before completion does take effect, unlike the removal made inside the first
    // handler.
    op->RemoveCompleted(removed);
    op->InvokeComplete();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

// InvokeComplete has to keep the operation alive by itself while handlers run. The test goes
// through a raw pointer so that owner is the only reference it holds; the first handler drops it,
// and the second must still run. The raw pointer must not be used after the call.
TEST_F(Operations, AHandlerMayDropTheLastOwner) {
    auto op = std::make_shared<Work>();
    std::shared_ptr<Work> owner = op;
    Work* raw = op.get();
    op.reset();
    bool after = false;
    raw->AddCompleted([&](Operation&) { owner.reset(); });
    raw->AddCompleted([&](Operation&) { after = true; });
    raw->InvokeComplete();
    EXPECT_TRUE(after);
    EXPECT_EQ(owner, nullptr);
}

// What a handler holds goes with it: at once when it is removed, after its run at completion,
// and when a reset drops it.
TEST_F(Operations, HandlersReleaseWhatTheyHold) {
    auto op = std::make_shared<Work>();
    auto token = std::make_shared<int>(0);
    int runs = 0;
    const Operation::HandlerId removed = op->AddCompleted([token, &runs](Operation&) { runs += 100; });
    op->AddCompleted([token, &runs](Operation&) { ++runs; });
    // Three owners: the local variable and one copy inside each of the two handlers.
    EXPECT_EQ(token.use_count(), 3);
    op->RemoveCompleted(removed);
    EXPECT_EQ(token.use_count(), 2);
    op->RemoveCompleted(removed);  // gone already
    op->RemoveCompleted(0);
    op->RemoveCompleted(removed + 1000);
    EXPECT_EQ(token.use_count(), 2);
    op->InvokeComplete();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(token.use_count(), 1);

    op->ResetIsDone();
    op->AddCompleted([token](Operation&) {});
    op->ResetIsDone();
    EXPECT_EQ(token.use_count(), 1);
}

// Subscribing and unsubscribing are lock-free: handlers added and removed by id from several
// threads at once all land, each once, and ids stay unique.
TEST_F(Operations, HandlersAddedAndRemovedFromSeveralThreads) {
    // Each thread adds 200 handlers and removes those with odd i, leaving 100, so four threads
    // leave 400 runs. A thread removes only ids it was given itself; if two threads ever got the
    // same id, one could remove the other's handler and the sum could still match.
    constexpr int kThreads = 4, kEach = 200;
    auto op = std::make_shared<Work>();
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                const Operation::HandlerId id = op->AddCompleted([&runs](Operation&) { ++runs; });
                if (i % 2 == 1) op->RemoveCompleted(id);
            }
        });
    // All threads must be joined before completion, because a handler added after it would be
    // refused and the count would depend on timing.
    for (auto& th : threads) th.join();
    op->InvokeComplete();
    EXPECT_EQ(runs, kThreads * kEach / 2);
}

TEST_F(Operations, EmptyIsAlwaysDone) {
    EXPECT_TRUE(Operation::empty()->isDone());
    EXPECT_EQ(Operation::empty()->progress(), 1.f);
}

// Release returns the count after the decrement, so two retains and three releases read 1, 0, -1.
// Reaching zero does not unload anything: the single unload counted comes from the explicit UnLoad
// call.
TEST_F(Operations, AssetOperationCountsAndForwards) {
    auto h = std::make_shared<Handle>();
    h->Retain();
    h->Retain();
    EXPECT_EQ(h->refCount(), 2);
    EXPECT_EQ(h->Release(), 1);
    EXPECT_EQ(h->Release(), 0);
    EXPECT_EQ(h->Release(), -1);  // no lower bound
    h->LoadAsync();
    h->UnLoad();
    EXPECT_EQ(h->loads, 1);
    EXPECT_EQ(h->unloads, 1);
    EXPECT_NE(h->time.time_since_epoch().count(), 0);
}

// ---- groups

TEST_F(Operations, EmptyGroupCompletesInsideDone) {
    // With no members there is no later completion that could finish the group, so Done must do
    // it, and progress must read 1 rather than divide by zero.
    auto g = std::make_shared<GroupOperation<Work>>();
    g->Done(std::vector<std::shared_ptr<Work>>{});
    EXPECT_TRUE(g->isDone());
    EXPECT_EQ(g->progress(), 1.f);
    EXPECT_FALSE(g->isErr());
}

TEST_F(Operations, GroupCompletesOnceWithTheLastMemberError) {
    std::vector<std::shared_ptr<Work>> members = {std::make_shared<Work>(), std::make_shared<Work>(),
                                                  std::make_shared<Work>()};
    auto g = std::make_shared<GroupOperation<Work>>();
    int completions = 0;
    // Subscribed before Done, since Done may complete the group at once and a handler added
    // afterwards would never run.
    g->AddCompleted([&](Operation&) { ++completions; });
    g->Done(members);
    EXPECT_EQ(g->count(), 3);
    EXPECT_EQ(g->progress(), 0.f);

    // A member's error is copied to the group when that member completes, without ending the
    // group. A later failure overwrites it, so only the last one is left at the end.
    members[0]->SetErr("first failed");
    members[0]->InvokeComplete();
    EXPECT_FLOAT_EQ(g->progress(), 1.f / 3);
    EXPECT_EQ(g->error(), "first failed");
    members[1]->InvokeComplete();
    EXPECT_FALSE(g->isDone());
    members[2]->SetErr("third failed");
    members[2]->InvokeComplete();
    EXPECT_TRUE(g->isDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(g->error(), "third failed");
}

// A member that is already done counts towards progress, here 1 of 2, but its error is not copied.
// Code that cares about such old failures has to look at the members itself.
TEST_F(Operations, MembersDoneBeforeTheGroupAreCountedUnlooked) {
    auto failed = std::make_shared<Work>();
    failed->SetErr("old failure");
    failed->InvokeComplete();
    auto pending = std::make_shared<Work>();
    auto g = std::make_shared<GroupOperation<Work>>();
    g->Done(std::vector<std::shared_ptr<Work>>{failed, pending});
    EXPECT_FALSE(g->isDone());
    EXPECT_FLOAT_EQ(g->progress(), 0.5f);
    pending->InvokeComplete();
    EXPECT_TRUE(g->isDone());
    EXPECT_FALSE(g->isErr());

    auto allDone = std::make_shared<GroupOperation<Work>>();
    allDone->Done(std::vector<std::shared_ptr<Work>>{failed});
    EXPECT_TRUE(allDone->isDone());
}

TEST_F(Operations, GroupRunsItsHookBeforeCompleting) {
    struct Hooked : GroupOperation<Work> {
        // Starts as true so that the false expected below can only come from the hook having run.
        bool doneInHook = true;
        void BeforeInvokeComplete() override { doneInHook = isDone(); }
    };
    auto g = std::make_shared<Hooked>();
    g->Done(std::vector<std::shared_ptr<Work>>{});
    EXPECT_TRUE(g->isDone());
    EXPECT_FALSE(g->doneInHook);
}

// ---- the loop and the shared waits

TEST_F(Operations, LoopNodeIsPersistentAndOnlyWhilePlaying) {
    AssetsLoop* loop = AssetsLoop::instance();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->node()->name(), "Assets");
    EXPECT_TRUE(loop->node()->keptAcrossLoads());
    EXPECT_EQ(AssetsLoop::instance(), loop);

    Engine::Object::Destroy(loop->node());
    StepFrame();
    AssetsLoop* again = AssetsLoop::instance();
    ASSERT_NE(again, nullptr);
    // Checks the destroyed flag instead of comparing with the old pointer, because a new loop
    // could be given the same address.
    EXPECT_FALSE(again->destroyed());
    EXPECT_EQ(again->node()->name(), "Assets");

    // Without play there is no loop, and callers of instance() get null.
    Engine::Application::isPlaying(false);
    EXPECT_EQ(AssetsLoop::instance(), nullptr);
    Engine::Application::isPlaying(true);
}

TEST_F(Operations, YieldCompletesOnTheSecondUpdateOrTheFirstWhenReadTwice) {
    auto once = Operation::yield();
    StepFrame();
    EXPECT_FALSE(once->isDone());
    StepFrame();
    EXPECT_TRUE(once->isDone());
    EXPECT_EQ(once->progress(), 1.f);

    // The result is ignored but the read matters: each read re-arms the shared operation and adds
    // one more step per update. Two steps are needed to finish, so two reads get there in a single
    // frame.
    Operation::yield();
    auto twice = Operation::yield();
    EXPECT_EQ(twice, once);  // one shared operation
    EXPECT_FALSE(twice->isDone());
    StepFrame();
    EXPECT_TRUE(twice->isDone());
    StepFrame();  // every step copy is gone: nothing runs and nothing breaks
    EXPECT_TRUE(twice->isDone());
}

TEST_F(Operations, BusyFollowsTheTimeSlice) {
    auto busy = Operation::busy();
    StepFrame();
    EXPECT_TRUE(busy->isDone());  // the default slice is never reached

    AssetsInternal::SetAssetsSetting(std::make_shared<SliceSetting>(0));
    // This frame sets the busy flag before the wait begins. Without it the first update would
    // still see the flag from the default slice and end the wait.
    StepFrame();
    EXPECT_TRUE(AssetsLoop::instance()->isBusy());
    busy = Operation::busy();
    for (int i = 0; i < 5; ++i) StepFrame();
    EXPECT_FALSE(busy->isDone());

    AssetsInternal::SetAssetsSetting(std::make_shared<SliceSetting>(1000000));
    StepFrame();  // this update still sees the previous update's flag
    StepFrame();
    EXPECT_TRUE(busy->isDone());
    EXPECT_FALSE(AssetsLoop::instance()->isBusy());
}

// Each Begin registers its own step, so two of them give two steps in one frame. The loop must not
// keep the operation alive: the counter lives outside it and has to stay at 2 after the last
// reference goes.
TEST_F(Operations, ALoopOperationDestroyedWhileBegunLeavesNoStep) {
    struct Counting : LoopOperation {
        int* steps;
        explicit Counting(int* s) : steps(s) {}
        float progress() const override { return 0; }
        void OnUpdate() override { ++*steps; }
    };
    int steps = 0;
    auto op = std::make_shared<Counting>(&steps);
    op->Begin();
    op->Begin();
    StepFrame();
    EXPECT_EQ(steps, 2);
    op.reset();
    StepFrame();
    EXPECT_EQ(steps, 2);
}

// ---- awaiting

Engine::Task AwaitInto(std::shared_ptr<Operation> op, std::vector<std::string>* log, std::string name) {
    // The operation and name are by-value parameters, so they live in the coroutine frame across
    // the suspension; the log is only pointed to and must outlive it. If the operation is already
    // done, the line is logged before the call returns.
    std::shared_ptr<Operation> result = co_await op;
    log->push_back(name + (result == op ? "" : " (wrong result)"));
}

TEST_F(Operations, AwaitersResumeInTheOrderTheyWereMade) {
    auto op = std::make_shared<Work>();
    std::vector<std::string> log;
    AwaitInto(op, &log, "a");
    AwaitInto(op, &log, "b");
    EXPECT_TRUE(log.empty());
    op->InvokeComplete();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    AwaitInto(op, &log, "done already");  // goes on at once
    EXPECT_EQ(log.back(), "done already");
}

TEST_F(Operations, AwaitingYieldResumesAfterLoopUpdates) {
    std::vector<std::string> log;
    AwaitInto(Operation::yield(), &log, "yielded");
    StepFrame();
    EXPECT_TRUE(log.empty());
    StepFrame();
    EXPECT_EQ(log, std::vector<std::string>{"yielded"});
}

// Reads yield afresh on every lap, so each wake-up re-arms the shared operation that other
// coroutines may be waiting on.
Engine::Task YieldLaps(int* laps, int count) {
    for (int i = 0; i < count; ++i) {
        co_await Operation::yield();
        ++*laps;
    }
}

// The first waiter to wake reads `yield` again, which re-arms the shared operation before the
// second waiter's continuation runs: the second must still resume, with its result.
TEST_F(Operations, AWaiterWokenAfterTheSharedWaitWasReArmedStillResumes) {
    int laps = 0;
    std::vector<std::string> log;
    // Started first so that it also wakes first and re-arms the operation ahead of the second
    // waiter. The frame limit below turns a lost wake-up into a failed check instead of an endless
    // loop.
    YieldLaps(&laps, 3);
    AwaitInto(Operation::yield(), &log, "second");
    for (int i = 0; i < 10 && laps < 3; ++i) StepFrame();
    EXPECT_EQ(laps, 3);
    EXPECT_EQ(log, std::vector<std::string>{"second"});
}

// Awaiting what is already done goes on at once and keeps nothing: no pooled queue is taken for
// good and no handler stays on the operation.
TEST_F(Operations, AwaitingADoneOperationHoldsNothing) {
    auto op = std::make_shared<Work>();
    op->InvokeComplete();
    // Taking a queue and giving it back shows which one the pool hands out next. Getting the same
    // pointer at the end shows that the awaits in between kept none.
    ActionQueue* pooled = AssetsHelper::AllocateActionQueue();
    AssetsHelper::RecycleActionQueue(pooled);

    auto token = std::make_shared<int>(0);
    // Id 0 means the handler was not stored, and the token count shows that its captures were
    // released at once.
    EXPECT_EQ(op->AddCompleted([token](Operation&) {}), 0u);
    EXPECT_EQ(token.use_count(), 1);
    {
        auto awaiter = AssetsAsyncSupport::GetAwaiter(op);
        EXPECT_TRUE(awaiter.IsCompleted());
        bool ran = false;
        awaiter.OnCompleted([&] { ran = true; });
        EXPECT_TRUE(ran);
        EXPECT_EQ(awaiter.GetResult(), op);
    }
    std::vector<std::string> log;
    AwaitInto(op, &log, "done");
    AwaitInto(Operation::empty(), &log, "empty");
    EXPECT_EQ(log, (std::vector<std::string>{"done", "empty"}));
    EXPECT_EQ(AssetsHelper::AllocateActionQueue(), pooled);
}

TEST_F(Operations, AwaiterContract) {
    auto op = std::make_shared<Work>();
    auto awaiter = AssetsAsyncSupport::GetAwaiter(op);
    EXPECT_FALSE(awaiter.IsCompleted());
    try {
        awaiter.GetResult();
        FAIL() << "read before completion";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The task is not finished yet");
    }
    EXPECT_THROW(awaiter.OnCompleted(nullptr), std::invalid_argument);
    EXPECT_THROW(AssetsAsyncSupport::GetAwaiter(std::shared_ptr<Work>()), std::invalid_argument);

    std::vector<int> order;
    // The nested continuation runs immediately inside the first, ahead of the one already queued,
    // which gives 1, 3, 2.
    awaiter.OnCompleted([&] {
        order.push_back(1);
        awaiter.OnCompleted([&] { order.push_back(3); });  // after completion: runs at once
    });
    awaiter.UnsafeOnCompleted([&] { order.push_back(2); });
    op->InvokeComplete();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(awaiter.GetResult(), op);
}

// Both operations are awaited as plain Operation pointers, so the choice of which continuation to
// drop depends on the object's actual type, not on the type at the call.
TEST_F(Operations, PlayStateChangeDropsContinuationsOfAssetOperationsOnly) {
    auto handle = std::make_shared<Handle>();
    auto work = std::make_shared<Work>();
    std::vector<std::string> log;
    AwaitInto(handle, &log, "handle");
    AwaitInto(work, &log, "work");
    Engine::Application::isPlaying(false);
    handle->InvokeComplete();
    work->InvokeComplete();
    Engine::Application::isPlaying(true);
    EXPECT_EQ(log, std::vector<std::string>{"work"});
}

Engine::Task AwaitBundle(std::shared_ptr<Engine::AssetBundleCreateRequest> request, std::string* name) {
    // The await yields the request itself, not the bundle, so the bundle is read from it
    // afterwards and may be null.
    auto done = co_await AssetsAsyncSupport2::GetAwaiter(request);
    *name = done->assetBundle() != nullptr ? done->assetBundle()->name() : "none";
}

TEST_F(Operations, AwaitingAnEngineBundleRequest) {
    Engine::BundleWriter writer("b");
    writer.Add("x", "TextAsset", {1, 2, 3});
    auto request = Engine::AssetBundle::LoadFromMemoryAsync(writer.Finish());
    auto awaiter = AssetsAsyncSupport2::GetAwaiter(request);
    EXPECT_THROW(awaiter.GetResult(), std::logic_error);
    std::string name;
    AwaitBundle(request, &name);
    for (int i = 0; i < 5 && !request->isDone(); ++i) StepFrame();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(name, "b");
    // The awaiter made before loading, which threw when read early, now returns the finished
    // request.
    EXPECT_EQ(awaiter.GetResult(), request);
    // Unloaded here so that the bundle does not stay loaded after the test.
    if (request->assetBundle() != nullptr) request->assetBundle()->Unload(true);
}

}  // namespace
