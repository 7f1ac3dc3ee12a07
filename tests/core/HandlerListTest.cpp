#include "core/HandlerList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Corvane {
namespace {

struct Recorder {
    std::string name;
    std::vector<std::string>* out;
    void Hit() { out->push_back(name); }
    void Flag(bool on) { out->push_back(name + (on ? "+" : "-")); }
};

using List = HandlerList<>;
using H = List::Handler;

TEST(Delegate, EqualWhenSameOperationOnSameObject) {
    std::vector<std::string> log;
    Recorder a{"a", &log}, b{"b", &log};
    EXPECT_EQ(H::Bind<&Recorder::Hit>(&a), H::Bind<&Recorder::Hit>(&a));
    EXPECT_NE(H::Bind<&Recorder::Hit>(&a), H::Bind<&Recorder::Hit>(&b));
    struct Other : Recorder {
        void Hit2() { Hit(); }
    } c{{"c", &log}};
    EXPECT_NE(H::Bind<&Recorder::Hit>(&c), H::Bind<&Other::Hit2>(&c));
    EXPECT_FALSE(H());
}

TEST(HandlerList, RunsInOrderAndRemovesLastOccurrence) {
    std::vector<std::string> log;
    Recorder a{"a", &log}, b{"b", &log};
    List list;
    list.Add(H::Bind<&Recorder::Hit>(&a));
    list.Add(H::Bind<&Recorder::Hit>(&b));
    list.Add(H::Bind<&Recorder::Hit>(&a));
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    log.clear();
    list.Remove(H::Bind<&Recorder::Hit>(&a));
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    Recorder missing{"x", &log};
    list.Remove(H::Bind<&Recorder::Hit>(&missing));
    EXPECT_EQ(list.Count(), 2u);
    list.Remove(H::Bind<&Recorder::Hit>(&a));
    list.Remove(H::Bind<&Recorder::Hit>(&b));
    EXPECT_TRUE(list.Empty());
    list.Invoke();  // empty: nothing to call
}

// Adds and removes during a dispatch take effect from the next dispatch.
struct SelfEditing {
    List* list;
    std::vector<std::string>* log;
    Recorder* late;
    void Run() {
        log->push_back("self");
        list->Remove(List::Handler::Bind<&SelfEditing::Run>(this));
        list->Add(List::Handler::Bind<&Recorder::Hit>(late));
    }
};

TEST(HandlerList, ChangesDuringDispatchApplyNextTime) {
    std::vector<std::string> log;
    List list;
    Recorder after{"after", &log}, late{"late", &log};
    SelfEditing self{&list, &log, &late};
    list.Add(H::Bind<&SelfEditing::Run>(&self));
    list.Add(H::Bind<&Recorder::Hit>(&after));
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"self", "after"}));
    log.clear();
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"after", "late"}));
}

struct Thrower {
    void Run() { throw std::runtime_error("boom"); }
};

TEST(HandlerList, AThrowingHandlerEndsTheDispatch) {
    std::vector<std::string> log;
    List list;
    Thrower t;
    Recorder after{"after", &log};
    list.Add(H::Bind<&Thrower::Run>(&t));
    list.Add(H::Bind<&Recorder::Hit>(&after));
    EXPECT_THROW(list.Invoke(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // The list stays usable after the failed walk.
    list.Remove(H::Bind<&Thrower::Run>(&t));
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST(HandlerList, PassesArguments) {
    std::vector<std::string> log;
    Recorder a{"a", &log};
    HandlerList<bool> list;
    list.Add(HandlerList<bool>::Handler::Bind<&Recorder::Flag>(&a));
    list.Invoke(true);
    list.Invoke(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-"}));
}

// Binding from several threads while another dispatches loses no handler and reads no freed
// list.
struct Hits {
    std::atomic<int> n{0};
    void Hit() { ++n; }
};

TEST(HandlerList, ConcurrentBindingAndDispatch) {
    constexpr int kThreads = 4, kEach = 300;
    std::vector<Hits> hits(kThreads * kEach);
    List list;
    auto run = [&](auto op) {
        std::atomic<bool> done{false};
        std::thread dispatcher([&] {
            while (!done) list.Invoke();
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) op(H::Bind<&Hits::Hit>(&hits[t * kEach + i]));
            });
        for (auto& th : threads) th.join();
        done = true;
        dispatcher.join();
    };
    run([&](H h) { list.Add(h); });
    EXPECT_EQ(list.Count(), std::size_t(kThreads * kEach));
    run([&](H h) { list.Remove(h); });
    EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace Corvane
