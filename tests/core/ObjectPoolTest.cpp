/*
 * Checks object pools: which object comes out, which hooks and marks run on the way, and what is
 * logged for a wrong return. Get takes an idle object or creates one, and Set makes an object idle
 * again. Pool and widgets write into one journal, so a test sees the order of both kinds of hook.
 * The last tests cover the pool shared by a whole type and the first use of a pool from several
 * threads.
 */
#include "core/ObjectPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"

namespace Game {

// Records pool marks and hook calls into a shared journal.
struct Widget : Engine::Poolable, Corvane::IPoolObject {
    // Without a journal the widget's hooks record nothing, which suits tests that look only at
    // identity and counts.
    explicit Widget(std::vector<std::string>* j = nullptr) : journal(j) {}
    std::vector<std::string>* journal;
    // True while the object is handed out, false while it is idle. A new widget starts with false
    // and is still accepted by Set, so the mark alone does not make an object a duplicate.
    bool isValid = false;
    int disposed = 0;
    bool valid() const override { return isValid; }
    void valid(bool v) override { isValid = v; }
    void OnGet() override { Note("item.OnGet"); }
    void OnSet() override { Note("item.OnSet"); }
    void Dispose() { ++disposed; }
    void Note(const char* what) {
        if (journal) journal->push_back(what);
    }
};

struct Gadget : Engine::Poolable {};

}  // namespace Game

namespace Corvane {
namespace {

using Game::Widget;

class ErrorLines : public ILogger {
public:
    std::vector<std::string> errors;
    void Log(std::string_view, std::span<const FormatArg>) override {}
    void Warn(std::string_view, std::span<const FormatArg>) override {}
    void Error(std::string_view m, std::span<const FormatArg> p) override {
        // The pool's messages must arrive as finished text, with nothing left to format.
        EXPECT_TRUE(p.empty());
        errors.emplace_back(m);
    }
    void Exception(const std::exception&) override {}
    void Assert(bool, std::string_view, std::span<const FormatArg>) override {}
};

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Reset();
        Log::logger(log);
    }
    void TearDown() override { Log::Reset(); }
    std::shared_ptr<ErrorLines> log = std::make_shared<ErrorLines>();
    const std::string prefix{Log::Prefix};
};

// A pool with every hook overridden, writing into the same journal as its widgets.
class JournalPool : public ObjectPool<Widget> {
public:
    // Widgets made by this pool point to this member, so they must not run their hooks after the
    // pool is gone.
    std::vector<std::string> journal;
    bool acceptSet = true;

protected:
    Ptr CreateNew() override {
        journal.push_back("CreateNew");
        return std::make_shared<Widget>(&journal);
    }
    void OnCreate(Widget&) override { journal.push_back("OnCreate"); }
    void OnGet(Widget&) override { journal.push_back("OnGet"); }
    bool OnSet(Widget&) override {
        journal.push_back("OnSet");
        return acceptSet;
    }
    // Tells from the widget's counter whether Dispose has already run, so a wrong order shows up
    // in the journal.
    void OnClear(Widget& w) override { journal.push_back(w.disposed ? "OnClear after dispose" : "OnClear"); }
};

// The pool works as a queue: a was set before b and comes out before it.
TEST_F(ObjectPoolTest, HandsOutTheObjectIdleLongestFirst) {
    SimpleObjectPool<Widget> pool;
    auto a = std::make_shared<Widget>(), b = std::make_shared<Widget>();
    EXPECT_TRUE(pool.Set(a));
    EXPECT_TRUE(pool.Set(b));
    EXPECT_EQ(pool.count(), 2);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(pool.count(), 0);
    auto c = pool.Get();
    EXPECT_NE(c, nullptr);
    EXPECT_NE(c, a);
    // The variable c still holds its object, so the new one cannot have the same address by
    // chance.
    EXPECT_NE(c, pool.Get());  // nothing idle: a new object each time
}

// CreateNew and OnCreate run only for the first Get. On the way out the object's own hook runs
// before the pool's, on the way back the pool's hook runs first.
TEST_F(ObjectPoolTest, HooksAndMarksRunInOrder) {
    JournalPool pool;
    auto w = pool.Get();
    EXPECT_TRUE(w->valid());
    EXPECT_TRUE(pool.Set(w));
    EXPECT_FALSE(w->valid());
    EXPECT_EQ(pool.Get(), w);
    EXPECT_EQ(pool.journal, (std::vector<std::string>{"CreateNew", "OnCreate", "item.OnGet", "OnGet", "OnSet",
                                                      "item.OnSet", "item.OnGet", "OnGet"}));
}

// When the pool's OnSet refuses, Set stops there but still returns true. The object's own hook
// does not run, its mark stays true and it is not counted, so true does not mean that the object
// became idle.
TEST_F(ObjectPoolTest, RefusingOnSetReportsSuccessAndForgetsTheObject) {
    JournalPool pool;
    auto w = pool.Get();
    pool.journal.clear();
    pool.acceptSet = false;
    EXPECT_TRUE(pool.Set(w));
    EXPECT_EQ(pool.count(), 0);
    EXPECT_TRUE(w->valid());
    EXPECT_EQ(pool.journal, std::vector<std::string>{"OnSet"});
}

TEST_F(ObjectPoolTest, SecondSetOfAnIdleObjectFailsAndLogs) {
    SimpleObjectPool<Widget> pool;
    auto w = std::make_shared<Widget>();
    pool.Set(w);
    log->errors.clear();
    EXPECT_FALSE(pool.Set(w));
    EXPECT_EQ(pool.count(), 1);
    EXPECT_EQ(log->errors, std::vector<std::string>{prefix + "Set Err: Exist Game::Widget"});
    EXPECT_EQ(pool.Get(), w);
    // A second entry for w in the queue would be handed out here, giving two users the same
    // object.
    EXPECT_NE(pool.Get(), w);  // it was idle only once
    EXPECT_FALSE(pool.Set(nullptr));
}

TEST_F(ObjectPoolTest, DuplicateMessageNamesTheOverridableType) {
    class Named : public ObjectPool<Widget> {
    public:
        // Differs from the pooled type, so the message shows whether its name comes from this
        // override or from the template argument.
        const std::type_info& type() const override { return typeid(Game::Gadget); }

    protected:
        Ptr CreateNew() override { return std::make_shared<Widget>(); }
    } pool;
    auto w = pool.Get();
    pool.Set(w);
    pool.Set(w);
    EXPECT_EQ(log->errors, std::vector<std::string>{prefix + "Set Err: Exist Game::Gadget"});
}

// The untyped call returns no result, so a wrong type or a null is visible only in the log.
// Neither changes the count.
TEST_F(ObjectPoolTest, SetObjectPoolsItsOwnTypeAndLogsAnyOther) {
    SimpleObjectPool<Widget> pool;
    ISimpleObjectPool& untyped = pool;
    auto w = std::make_shared<Widget>();
    untyped.SetObject(w);
    EXPECT_EQ(pool.count(), 1);
    untyped.SetObject(std::make_shared<Game::Gadget>());
    untyped.SetObject(nullptr);
    EXPECT_EQ(pool.count(), 1);
    EXPECT_EQ(log->errors, (std::vector<std::string>{prefix + "context is not Game::Widget is Game::Gadget",
                                                     prefix + "context is not Game::Widget is null"}));
}

TEST_F(ObjectPoolTest, ClearDisposesIdleObjectsWhichMayBeSetAgain) {
    JournalPool pool;
    // Handed out and not returned, so Clear does not reach it and its disposed count stays at 0.
    auto out = pool.Get();
    // These have no journal of their own, so the entries below come from the pool's hook alone.
    auto idle1 = std::make_shared<Widget>(), idle2 = std::make_shared<Widget>();
    pool.Set(idle1);
    pool.Set(idle2);
    pool.journal.clear();
    pool.Clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.journal, (std::vector<std::string>{"OnClear", "OnClear"}));  // OnClear before Dispose
    EXPECT_EQ(idle1->disposed, 1);
    EXPECT_EQ(idle2->disposed, 1);
    EXPECT_EQ(out->disposed, 0);
    EXPECT_FALSE(idle1->valid());  // marks untouched
    EXPECT_TRUE(pool.Set(idle1));
    EXPECT_EQ(pool.Get(), idle1);
}

TEST_F(ObjectPoolTest, StaticPoolIsSharedByEveryUserOfTheType) {
    // This pool lasts as long as the program. It is emptied before and after, so that no idle
    // widget from elsewhere is handed out first and none is left behind.
    StaticPool<Widget>::s_Pool().Clear();
    auto w = std::make_shared<Widget>();
    StaticPool<Widget>::Set(w);
    EXPECT_EQ(StaticPool<Widget>::Get(), w);
    EXPECT_EQ(&StaticPool<Widget>::s_Pool(), &StaticPool<Widget>::s_Pool());
    StaticPool<Widget>::s_Pool().Clear();
}

TEST_F(ObjectPoolTest, ConcurrentFirstUsesCreateOneQueue) {
    class Probe : public ObjectPool<Widget> {
    public:
        // Exposes the address of the queue, which is enough to tell whether two threads got the
        // same one.
        const void* Queue() { return &pool(); }

    protected:
        Ptr CreateNew() override { return std::make_shared<Widget>(); }
    };
    constexpr int Threads = 8;
    // The race exists only at the first use of a pool, so each round needs a new one.
    for (int round = 0; round < 50; ++round) {
        Probe pool;
        std::atomic<int> ready{0};
        const void* seen[Threads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                // Holds every thread until all eight have started, so that their first uses fall
                // as close together as possible.
                while (ready < Threads) {
                }
                // Each thread writes only its own slot, and the slots are read after the joins, so
                // the array needs no lock.
                seen[t] = pool.Queue();
            });
        for (auto& t : threads) t.join();
        for (const void* q : seen) ASSERT_EQ(q, pool.Queue()) << "round " << round;
        // An object set now must be counted and come back, which shows that the surviving queue is
        // the one the pool works with.
        auto w = std::make_shared<Widget>();
        pool.Set(w);
        EXPECT_EQ(pool.count(), 1);
        EXPECT_EQ(pool.Get(), w);
    }
}

}  // namespace
}  // namespace Corvane
