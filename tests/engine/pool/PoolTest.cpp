/*
 * Exercises object pools in which one object can belong to several pools, each with its own
 * contract selected by a tag type. Get marks an object as handed out and calls OnGet, and Set
 * takes it back and calls OnSet, for the pool's own tag only. The test types count those calls so
 * that a hook fired on the wrong contract shows. The queue that keeps idle objects in order and
 * the static wrapper around a pool are tested on their own.
 */
#include "engine/pool/Pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Console.h"

namespace Engine {
namespace {

// Tags are only declared: they serve to tell template instances apart, so no definition is needed.
struct TimerTag;
struct TweenTag;

template <class Tag>
struct Marks : PoolObject<Tag> {
    bool isValid = false;
    int gets = 0, sets = 0;
    bool valid() const override { return isValid; }
    void valid(bool v) override { isValid = v; }
    void OnGet() override { ++gets; }
    void OnSet() override { ++sets; }
};

// An object that implements both packages' contracts: each pool marks only its own.
struct Context : Poolable, Marks<TimerTag>, Marks<TweenTag> {
    int disposed = 0;
    void Dispose() { ++disposed; }
};
// Poolable but without the TimerTag contract, so the untyped entry has to detect and drop it at
// run time.
struct Other : Poolable {};

using TimerPool = SilentPool<Context, TimerTag>;

TEST(SilentPool, FirstInFirstOutAndMarksOnlyItsOwnContract) {
    TimerPool pool;
    auto a = pool.Get(), b = pool.Get();
    ASSERT_NE(a, b);
    // Context inherits isValid twice, so each use must name the base it means.
    EXPECT_TRUE(a->Marks<TimerTag>::isValid);
    EXPECT_FALSE(a->Marks<TweenTag>::isValid);
    EXPECT_TRUE(pool.Set(a));
    EXPECT_TRUE(pool.Set(b));
    EXPECT_FALSE(a->Marks<TimerTag>::isValid);
    EXPECT_EQ(a->Marks<TimerTag>::sets, 1);
    EXPECT_EQ(a->Marks<TweenTag>::gets + a->Marks<TweenTag>::sets, 0);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(pool.Get(), b);
}

TEST(SilentPool, MisuseIsRefusedWithoutAWord) {
    ConsoleCapture console;
    TimerPool pool;
    UntypedPool<TimerTag>& untyped = pool;
    auto a = std::make_shared<Context>();
    untyped.SetObject(a);
    // A fresh object has isValid false and was still accepted above, so that flag alone cannot be
    // what refuses the second return.
    EXPECT_FALSE(pool.Set(a));
    untyped.SetObject(std::make_shared<Other>());
    untyped.SetObject(nullptr);
    EXPECT_EQ(pool.count(), 1);
    // One OnSet call: a refused return must not run the hook again.
    EXPECT_EQ(a->Marks<TimerTag>::sets, 1);
    EXPECT_TRUE(console.Lines().empty());
}

TEST(SilentPool, ClearDisposesIdleObjectsOnly) {
    TimerPool pool;
    auto out = pool.Get();
    auto idle = std::make_shared<Context>();
    pool.Set(idle);
    pool.Clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(idle->disposed, 1);
    EXPECT_EQ(out->disposed, 0);
    // Clear must also forget that the object was idle, or this return would be refused as a
    // duplicate.
    EXPECT_TRUE(pool.Set(idle));
}

TEST(PoolQueue, KeepsOrderAcrossWrapAndGrowth) {
    PoolQueue<int> q;
    std::vector<std::shared_ptr<int>> made;
    int next = 0, expect = 0;
    for (int round = 0; round < 50; ++round) {
        // Rounds add 3 to 9 items and remove at most 5, so the front moves on while the queue
        // keeps growing. Values are consecutive, so any lost or reordered item breaks the
        // comparison with expect.
        for (int i = 0; i < round % 7 + 3; ++i) q.PushBack(made.emplace_back(std::make_shared<int>(next++)));
        for (int i = 0; i < round % 5 + 1 && q.Count() > 0; ++i) ASSERT_EQ(*q.PopFront(), expect++);
    }
    while (q.Count() > 0) ASSERT_EQ(*q.PopFront(), expect++);
    EXPECT_EQ(expect, next);
}

TEST(StaticPool, OnePoolPerPoolType) {
    using S = StaticPool<TimerPool>;
    auto a = std::make_shared<Context>();
    S::Set(a);
    EXPECT_EQ(S::Get(), a);
    EXPECT_EQ(&S::s_Pool(), &StaticPool<TimerPool>::s_Pool());
    // The pools have unrelated types, so their addresses are compared as void pointers.
    EXPECT_NE(static_cast<void*>(&S::s_Pool()), static_cast<void*>(&StaticPool<SilentPool<Context, TweenTag>>::s_Pool()));
}

}  // namespace
}  // namespace Engine
