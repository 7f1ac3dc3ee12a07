/*
 * Checks how coroutines wait on a panel operation and how handles behave when pooled operations
 * are used again. An await on an unfinished operation takes a queue from a static pool, parks the
 * continuation there and hands the queue back on completion; a finished one goes straight on. A
 * handle belongs to one use of an operation, so once the pool gives the object out again the old
 * handle reads as done and can no longer affect it.
 */
#include "ui/PanelAsyncOperation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "tests/core/FrameworkFixture.h"

using namespace Corvane;
using namespace Corvane::UI;

namespace {

class PanelOperation : public Testing::FrameworkTest {
protected:
    // Counts the queues lying unused in the pool. The pool is static and outlives a test, so
    // compare with an earlier count, not with a fixed number.
    int IdleQueues() { return StaticPool<UIAsyncOperationAwaitor::ActionQueue>::s_Pool().count(); }
    SimpleObjectPool<HidePanelAsyncOperation> pool;
};

// The handle and the name are taken by value because the coroutine's frame must keep them past the
// suspension; the log is only pointed to and must outlive the wait. The body starts at the call,
// so "waits" is logged without anyone awaiting the task.
Engine::Task AwaitAndLog(PanelAsyncOperationHandle op, std::vector<std::string>* log, std::string name) {
    log->push_back(name + " waits");
    co_await op;
    log->push_back(name + " resumed");
}

TEST_F(PanelOperation, AwaitingADoneOperationGoesOnAtOnceAndTakesNothing) {
    int idle = IdleQueues();
    std::vector<std::string> log;
    AwaitAndLog(PanelAsyncOperationHandle(PanelAsyncOperation::Done()), &log, "a");
    EXPECT_EQ(log, (std::vector<std::string>{"a waits", "a resumed"}));
    EXPECT_EQ(IdleQueues(), idle);  // no queue taken, none handed back

    UIAsyncOperationAwaitor awaiter(PanelAsyncOperationHandle(PanelAsyncOperation::Done()));
    EXPECT_TRUE(awaiter.IsCompleted());
    EXPECT_NO_THROW(awaiter.GetResult());
    // Many awaits of the shared Done leave no handler behind on it.
    for (int i = 0; i < 3; ++i) AwaitAndLog(PanelAsyncOperationHandle(PanelAsyncOperation::Done()), &log, "b");
    std::shared_ptr<PanelAsyncOperation> done = PanelAsyncOperation::Done();
    int calls = 0;
    done->AddCompleted([&] { ++calls; });
    done->SetComplete();
    // Adding the handler and completing again run it once in total, not once each.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(done->isDone());
}

TEST_F(PanelOperation, ContinuationsResumeInOrderOnCompleteAndTheQueueGoesBack) {
    std::shared_ptr<HidePanelAsyncOperation> op = pool.Get();
    op->path = "ui/Bag.asset";
    PanelAsyncOperationHandle handle(op);
    std::vector<std::string> log;
    AwaitAndLog(handle, &log, "first");
    AwaitAndLog(handle, &log, "second");
    // Counted while both awaits are suspended, so their queues are out of the pool and come back
    // on top of this number.
    int idle = IdleQueues();
    EXPECT_EQ(log, (std::vector<std::string>{"first waits", "second waits"}));

    UIAsyncOperationAwaitor early(handle);
    EXPECT_FALSE(early.IsCompleted());
    try {
        // Asking for the result early throws; it does not block until the operation is done.
        early.GetResult();
        FAIL() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The task is not finished yet");
    }

    handle.SetComplete();
    EXPECT_EQ(log, (std::vector<std::string>{"first waits", "second waits", "first resumed", "second resumed"}));
    EXPECT_EQ(IdleQueues(), idle + 3);  // both awaits' queues and the early awaiter's
    EXPECT_TRUE(early.IsCompleted());
    bool ran = false;
    early.OnCompleted([&] { ran = true; });  // after completion: at once
    EXPECT_TRUE(ran);
}

TEST_F(PanelOperation, AHandleReadsDoneAndIsInertOnceTheOperationIsTakenAgain) {
    std::shared_ptr<HidePanelAsyncOperation> op = pool.Get();
    op->path = "ui/A.asset";
    PanelAsyncOperationHandle old(op);
    EXPECT_FALSE(old.isDone());
    EXPECT_EQ(old.path(), "ui/A.asset");
    op->SetComplete();
    // Handing the operation back does not reset it: path and done state last until the next Get.
    pool.Set(op);
    EXPECT_TRUE(old.isDone());  // still the same use: done, and valid until taken again
    EXPECT_EQ(old.path(), "ui/A.asset");

    std::shared_ptr<HidePanelAsyncOperation> again = pool.Get();
    // The pool returns the same object, so a handle has to tell uses apart by more than its
    // address.
    ASSERT_EQ(again, op);
    EXPECT_FALSE(again->isDone());
    EXPECT_TRUE(again->path.empty());
    PanelAsyncOperationHandle fresh(again);
    EXPECT_TRUE(old.isDone());
    EXPECT_EQ(old.path(), "");
    old.SetComplete();
    EXPECT_FALSE(fresh.isDone());  // the stale handle did not complete the new use
    EXPECT_FALSE(old == fresh);

    std::vector<std::string> log;
    AwaitAndLog(old, &log, "stale");  // a stale handle awaits as done
    EXPECT_EQ(log.back(), "stale resumed");

    // Both strong references go and the pool is emptied. The new use was never completed, so a
    // handle that kept the operation alive would still read as not done.
    op.reset();
    again.reset();
    PanelAsyncOperationHandle dropped = fresh;
    pool.Clear();
    EXPECT_TRUE(dropped.isDone());  // freed: none, read as done
    EXPECT_TRUE(PanelAsyncOperationHandle().isDone());
}

TEST_F(PanelOperation, AHandlerAddedDuringCompletionWaitsForTheNext) {
    std::shared_ptr<HidePanelAsyncOperation> op = pool.Get();
    int late = 0;
    op->AddCompleted([&] { op->AddCompleted([&] { ++late; }); });
    op->SetComplete();
    EXPECT_EQ(late, 0);
    // The first completion used up the outer handler, so only the inner one runs now and the count
    // is 1.
    op->SetComplete();
    EXPECT_EQ(late, 1);
}

}  // namespace
