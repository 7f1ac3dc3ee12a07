#include "engine/core/HandlerList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Engine {
namespace {

// A handler that writes its id to a shared log.
struct Tag {
    int id = 0;
    std::vector<int>* log = nullptr;
    void operator()() const { log->push_back(id); }
    bool operator==(const Tag& o) const { return id == o.id; }
};

using Tags = HandlerList<Tag>;

TEST(EngineHandlerList, RunsInOrderAndRemovesTheLastMatch) {
    std::vector<int> log;
    Tags list;
    for (int id : {1, 2, 1, 3}) list.Add(Tag{id, &log});
    list.Invoke();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 3}));

    log.clear();
    list.Remove(Tag{1});
    list.RemoveLastIf([](const Tag& t) { return t.id > 2; });
    list.Remove(Tag{9});  // not there: unchanged
    list.RemoveLastIf([](const Tag&) { return false; });
    list.Invoke();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.Count(), 2u);

    list.Remove(Tag{1});
    list.Remove(Tag{2});
    EXPECT_TRUE(list.Empty());
    list.Remove(Tag{2});  // empty: nothing to remove
    list.Invoke();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

// Adds and removes during a walk take effect from the next walk, in ForEach and in Drain.
TEST(EngineHandlerList, ChangesDuringAWalkApplyNextTime) {
    std::vector<int> log;
    Tags list;
    list.Add(Tag{1, &log});
    list.Add(Tag{2, &log});
    list.ForEach([&](const Tag& t) {
        t();
        if (t.id == 1) {
            list.Remove(Tag{2});
            list.Add(Tag{3, &log});
        }
    });
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    log.clear();
    list.Invoke();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));

    log.clear();
    list.Drain([&](const Tag& t) {
        t();
        if (t.id == 1) {
            list.Remove(Tag{3});      // already taken: still visited
            list.Add(Tag{4, &log});   // kept for later
        }
    });
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    list.Invoke();
    EXPECT_EQ(log, (std::vector<int>{4}));
}

TEST(EngineHandlerList, AThrowingHandlerEndsTheWalk) {
    struct Call {
        bool throws;
        std::vector<int>* log;
        void operator()() const {
            if (throws) throw std::runtime_error("boom");
            log->push_back(1);
        }
        bool operator==(const Call& o) const { return throws == o.throws; }
    };
    std::vector<int> log;
    HandlerList<Call> list;
    list.Add(Call{true, &log});
    list.Add(Call{false, &log});
    EXPECT_THROW(list.Invoke(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // The list stays usable after the failed walk.
    list.Remove(Call{true, &log});
    list.Invoke();
    EXPECT_EQ(log, std::vector<int>{1});
}

// Elements are copied into each new array and destroyed with the array it replaced, but an
// array stays whole while a walk reads it.
TEST(EngineHandlerList, CopiesLiveAsLongAsTheirArray) {
    auto token = std::make_shared<int>(7);
    {
        HandlerList<std::shared_ptr<int>> list;
        list.Add(token);
        list.Add(token);
        EXPECT_EQ(token.use_count(), 3);  // the first array's copy went with it

        list.ForEach([&](const std::shared_ptr<int>& e) {
            list.Remove(token);
            list.Remove(token);
            EXPECT_TRUE(list.Empty());
            EXPECT_EQ(*e, 7);                 // the walked array is still whole
            EXPECT_GE(token.use_count(), 3);
        });
        EXPECT_EQ(token.use_count(), 1);

        list.Add(token);
        list.Drain([&](const std::shared_ptr<int>& e) { EXPECT_EQ(e.use_count(), 2); });
        EXPECT_EQ(token.use_count(), 1);  // drained elements are released after the walk

        list.Add(token);
        list.Clear();
        EXPECT_EQ(token.use_count(), 1);
        list.Add(token);
    }
    EXPECT_EQ(token.use_count(), 1);  // the list's destructor frees what it still holds
}

// Adding and removing from several threads while another walks loses no element and reads no
// freed array (the elements are pointers the walk reads through).
TEST(EngineHandlerList, ConcurrentAddRemoveAndWalk) {
    constexpr int kThreads = 4, kEach = 300;
    std::vector<std::shared_ptr<int>> items;
    for (int i = 0; i < kThreads * kEach; ++i) items.push_back(std::make_shared<int>(i));
    HandlerList<std::shared_ptr<int>> list;
    auto run = [&](auto op) {
        std::atomic<bool> done{false};
        std::atomic<long long> sum{0};
        std::thread walker([&] {
            while (!done) list.ForEach([&](const std::shared_ptr<int>& e) { sum += *e; });
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) op(items[t * kEach + i]);
            });
        for (auto& th : threads) th.join();
        done = true;
        walker.join();
    };
    run([&](const std::shared_ptr<int>& e) { list.Add(e); });
    EXPECT_EQ(list.Count(), std::size_t(kThreads * kEach));
    run([&](const std::shared_ptr<int>& e) { list.Remove(e); });
    EXPECT_TRUE(list.Empty());
    for (const auto& e : items) EXPECT_EQ(e.use_count(), 1);
}

// Elements added from other threads while the list is drained are each visited exactly once.
TEST(EngineHandlerList, ConcurrentAddAndDrain) {
    constexpr int kThreads = 4, kEach = 500;
    struct Item {
        int id;
        std::shared_ptr<int> token;
    };
    auto token = std::make_shared<int>(0);
    HandlerList<Item> list;
    std::vector<int> seen(kThreads * kEach, 0);
    auto drain = [&] { list.Drain([&](const Item& e) { ++seen[e.id]; }); };

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) list.Add(Item{t * kEach + i, token});
            ++finished;
        });
    while (finished < kThreads) drain();
    for (auto& th : threads) th.join();
    drain();
    EXPECT_TRUE(list.Empty());
    for (int i = 0; i < kThreads * kEach; ++i) ASSERT_EQ(seen[i], 1) << "element " << i;
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace Engine
