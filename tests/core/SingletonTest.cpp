/*
 * Checks that a singleton is created and initialised once, both when its own set-up asks for the
 * instance and when eight threads race for it. Counter records constructions, set-ups and the
 * pointer seen during set-up.
 */
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Corvane {
namespace {

class Counter : public Singleton<Counter> {
public:
    static inline std::atomic<int> created{0};
    static inline std::atomic<int> inits{0};
    Counter* seenInInit = nullptr;
    Counter() { ++created; }

protected:
    void OnSingletonInit() override {
        ++inits;
        // Deadlocks or creates a second object unless the instance can already be reached by the
        // creating thread.
        seenInInit = instance();  // re-entrant read on the creating thread
        // Stretches the set-up so that other threads arrive while it is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(Singleton, CreatesOnceAndAllowsReentrantRead) {
    Counter::ResetInstance();
    Counter::created = 0;
    Counter::inits = 0;
    Counter* first = Counter::instance();
    EXPECT_EQ(first, Counter::instance());
    EXPECT_EQ(first->seenInInit, first);
    EXPECT_EQ(Counter::created, 1);
    EXPECT_EQ(Counter::inits, 1);
    Counter::ResetInstance();
}

TEST(Singleton, ConcurrentFirstReadsCreateOneInitialisedInstance) {
    Counter::ResetInstance();
    Counter::created = 0;
    Counter::inits = 0;
    std::vector<Counter*> seen(8);
    // Each thread writes only its own element, so no lock is needed.
    std::vector<char> initDone(8);  // not vector<bool>: its bits share words across threads
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            seen[i] = Counter::instance();
            initDone[i] = seen[i]->seenInInit == seen[i];
        });
    }
    // Joining makes the threads' writes visible before they are read below.
    for (auto& t : threads) t.join();
    EXPECT_EQ(Counter::created, 1);
    EXPECT_EQ(Counter::inits, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_TRUE(initDone[i]) << "thread " << i << " saw the instance before its set-up finished";
    }
    Counter::ResetInstance();
}

}  // namespace
}  // namespace Corvane
