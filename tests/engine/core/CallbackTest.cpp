/*
 * Checks how Callback stores, moves and destroys a callable, and how CallbackList behaves when its
 * entries change it or throw during Invoke. Storage is judged by the allocation counter and
 * ownership by shared_ptr use counts, so stray allocations or copies inside a measured stretch
 * would change the results. The list tests record which entries ran, and in what order, through
 * captured locals.
 */
#include "engine/core/Callback.h"
#include "engine/core/CallbackList.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Delegate.h"

namespace Engine {
namespace {

int Twice(int x) { return 2 * x; }

TEST(Callback, SmallCapturesStayInsideLargeOnesOnTheHeap) {
    int base = 5;
    const int64_t before = Bench::Allocations();
    Callback<int(int)> small = [base, p = &base](int x) { return x + base + *p; };
    Callback<int(int)> moved = std::move(small);
    EXPECT_EQ(Bench::Allocations(), before);
    // A moved-from Callback must test as empty. The call below gives 1 + 5 + 5 = 11.
    EXPECT_FALSE(small);
    EXPECT_EQ(moved(1), 11);

    std::array<int, 16> big{};
    big[3] = 4;
    Callback<int(int)> large = [big](int x) { return x + big[3]; };
    // Still compared with the first count, so everything since then, moves and checks included,
    // may add just the one block for the 16 captured ints.
    EXPECT_EQ(Bench::Allocations(), before + 1);
    Callback<int(int)> largeMoved = std::move(large);
    EXPECT_EQ(Bench::Allocations(), before + 1);  // moving hands the block over
    EXPECT_EQ(largeMoved(1), 5);
}

TEST(Callback, StateOfAMutableLambdaIsKept) {
    Callback<int()> counter = [n = 0]() mutable { return ++n; };
    counter();
    // The second call gives 2 only if both calls run the stored lambda itself and not a fresh copy
    // of it.
    EXPECT_EQ(counter(), 2);
}

TEST(Callback, NoneFromNullFunctionsAndEmptyDelegates) {
    int (*none)(int) = nullptr;
    EXPECT_FALSE(Callback<int(int)>(none));
    // An empty Delegate is still an object that could be stored. It has to be recognised, or the
    // Callback would test true with nothing to call.
    EXPECT_FALSE(Callback<int(int)>(Delegate<int(int)>()));
    EXPECT_FALSE(Callback<int(int)>(nullptr));
    EXPECT_EQ(Callback<int(int)>(&Twice)(4), 8);
    EXPECT_EQ(Callback<int(int)>(Delegate<int(int)>::Bind<&Twice>())(3), 6);
}

TEST(Callback, DestroysWhatItOwnsOnce) {
    auto shared = std::make_shared<int>(1);
    {
        Callback<void()> a = [shared] {};
        Callback<void()> b = std::move(a);
        EXPECT_EQ(shared.use_count(), 2);
        b = nullptr;
        EXPECT_EQ(shared.use_count(), 1);
        std::array<std::shared_ptr<int>, 8> many;
        many.fill(shared);
        Callback<void()> c = [many] {};
        // One for shared, eight in many and eight in the copy that c owns: 17.
        EXPECT_EQ(shared.use_count(), 17);
    }
    EXPECT_EQ(shared.use_count(), 1);
}

using List = CallbackList<void(int)>;

TEST(CallbackList, RunsInOrderOnlyTheEntriesPresentWhenTheCallStarts) {
    std::vector<std::string> log;
    List list;
    list.Add(nullptr);  // none leaves the list unchanged
    EXPECT_TRUE(list.Empty());
    list.Add([&](int v) {
        log.push_back("a" + std::to_string(v));
        list.Add([&](int w) { log.push_back("late" + std::to_string(w)); });
    });
    list.Add([&](int v) { log.push_back("b" + std::to_string(v)); });
    list.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
    log.clear();
    list.Invoke(2);
    // The first call added one late entry, which runs now. The one that a adds during this call
    // waits in turn, so late2 appears once.
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "late2"}));
}

TEST(CallbackList, ClearDuringACallEndsItAndKeepsTheRunningEntryAlive) {
    std::vector<std::string> log;
    List list;
    auto alive = std::make_shared<int>(0);
    list.Add([&, alive](int) {
        list.Clear();
        // The list is already cleared here, yet the count is 2: the test's own pointer and the
        // capture of the lambda that is still running.
        log.push_back("first sees " + std::to_string(alive.use_count()));
        list.Add([&](int) { log.push_back("new"); });  // added after the clear: waits
    });
    list.Add([&](int) { log.push_back("second"); });
    list.Invoke(0);
    EXPECT_EQ(log, std::vector<std::string>{"first sees 2"});
    EXPECT_EQ(alive.use_count(), 1);  // released once the call ended
    log.clear();
    list.Invoke(0);
    EXPECT_EQ(log, std::vector<std::string>{"new"});
}

TEST(CallbackList, ExceptionEndsTheCallAndTheListStaysUsable) {
    std::vector<int> seen;
    List list;
    list.Add([&](int v) {
        seen.push_back(v);
        if (v == 1) throw std::runtime_error("boom");
    });
    list.Add([&](int v) { seen.push_back(10 + v); });
    EXPECT_THROW(list.Invoke(1), std::runtime_error);
    // The exception must also have ended the call's bookkeeping, so that this Clear and the next
    // Invoke work as usual. 11 is missing from seen because the second entry did not run after the
    // throw.
    list.Clear();
    list.Add([&](int v) { seen.push_back(20 + v); });
    list.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 22}));
}

TEST(CallbackList, RefillingAfterClearAllocatesNothing) {
    List list;
    int sum = 0;
    auto fill = [&] {
        for (int i = 0; i < 4; ++i) list.Add([&sum, i](int v) { sum += v * i; });
    };
    // This first fill lets the list get its storage before counting starts; Clear has to keep that
    // storage for the rounds below.
    fill();
    list.Clear();
    const int64_t before = Bench::Allocations();
    for (int round = 0; round < 10; ++round) {
        fill();
        list.Invoke(1);
        list.Clear();
    }
    EXPECT_EQ(Bench::Allocations(), before);
    // Each round adds 0 + 1 + 2 + 3 = 6, and there are ten rounds.
    EXPECT_EQ(sum, 60);
}

}  // namespace
}  // namespace Engine
