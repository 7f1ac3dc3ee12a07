/*
 * Checks handler equality and the list that calls handlers in the order they were added. Recorders
 * write their name into a log owned by the test, so the log shows who was called, how often and in
 * what order. Removal depends on equality: a handler built again from the same method and object
 * stands for the one in the list.
 */
#include "core/HandlerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvane {
namespace {

struct Recorder {
    std::string name;
    // Not owned; the log must outlive the recorder.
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
    // Gives one object two different methods, so that only the method can make the handlers
    // differ.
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
    // The list a, b, a loses its last a and keeps the first, leaving a, b.
    list.Remove(H::Bind<&Recorder::Hit>(&a));
    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    Recorder missing{"x", &log};
    // Same method but another object, so nothing matches and the count stays at 2.
    list.Remove(H::Bind<&Recorder::Hit>(&missing));
    EXPECT_EQ(list.Count(), 2u);
    list.Remove(H::Bind<&Recorder::Hit>(&a));
    list.Remove(H::Bind<&Recorder::Hit>(&b));
    EXPECT_TRUE(list.Empty());
    list.Invoke();  // empty: nothing to call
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

}  // namespace
}  // namespace Corvane
