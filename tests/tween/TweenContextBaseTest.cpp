#include "tween/TweenContextBase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tween/TweenFixture.h"

namespace {

using namespace LumoTween;
using TweenTest::Box;
using TweenTest::FloatTween;
using TweenTest::NewFloatTween;
using TweenTest::TaggedBox;

struct Counts {
    int begin = 0, complete = 0, cancel = 0, rewind = 0, tick = 0;
};

template <class B>
void Count(FloatTween<B>* c, Counts& n) {
    c->OnBegin([&n](ITweenContext<>) { ++n.begin; });
    c->OnComplete([&n](ITweenContext<>) { ++n.complete; });
    c->OnCancel([&n](ITweenContext<>) { ++n.cancel; });
    c->OnRewind([&n](ITweenContext<>) { ++n.rewind; });
    c->OnTick([&n](ITweenContext<>, float, float) { ++n.tick; });
}

TEST(TweenContextBase, EndingsAgainstAutoCycle) {
    enum Ending { Stop, CompleteTrue, CompleteFalse, Rewind };
    struct Case {
        Ending ending;
        bool autoCycle;
        int complete, cancel, rewind;
        bool validAfter;
        float valueAfter;  // the box was at 5 when the ending came
    } cases[] = {
        {Stop, true, 0, 0, 0, false, 5},         {Stop, false, 0, 0, 0, true, 5},
        {CompleteTrue, true, 1, 0, 0, false, 5}, {CompleteTrue, false, 1, 0, 0, true, 5},
        {CompleteFalse, true, 0, 1, 0, false, 5}, {CompleteFalse, false, 0, 1, 0, true, 5},
        {Rewind, true, 0, 0, 0, false, 0},       {Rewind, false, 0, 0, 1, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(int(k.ending)) + (k.autoCycle ? " auto" : " manual"));
        Box box;
        FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
        Counts n;
        Count(c, n);
        c->SetAutoCycle(k.autoCycle);
        c->Run();
        c->Update(0.1f);
        c->Update(0.5f);
        ASSERT_EQ(box.v, 5.f);
        switch (k.ending) {
        case Stop: c->Stop(); break;
        case CompleteTrue: c->Complete(true); break;
        case CompleteFalse: c->Complete(false); break;
        case Rewind: c->Rewind(); break;
        }
        EXPECT_EQ(n.complete, k.complete);
        EXPECT_EQ(n.cancel, k.cancel);
        EXPECT_EQ(n.rewind, k.rewind);
        EXPECT_EQ(c->valid(), k.validAfter);
        EXPECT_EQ(box.v, k.valueAfter);
        // A second ending of any kind changes nothing.
        c->Complete(true);
        c->Complete(false);
        EXPECT_EQ(n.complete, k.complete);
        EXPECT_EQ(n.cancel, k.cancel);
        if (c->valid()) {
            const float before = box.v;
            c->Update(0.5f);  // ended contexts are not advanced
            EXPECT_EQ(box.v, before);
        }
        c->Recycle();
        c->Recycle();  // harmless
    }
}

TEST(TweenContextBase, EndingStepCompletesOnceWithoutTickAndPoolResets) {
    Box box;
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    Counts n;
    Count(c, n);
    c->SetId("x");
    c->SetOwner(&box);
    c->SetTimeScale(2);
    c->Run();
    EXPECT_EQ(n.begin, 1);
    c->Update(0.1f);
    c->Update(0.25f);
    EXPECT_EQ(n.tick, 2);
    EXPECT_FLOAT_EQ(box.v, 5);  // twice as fast
    c->Update(0.25f);
    EXPECT_EQ(n.complete, 1);
    EXPECT_EQ(n.tick, 2);
    EXPECT_FALSE(c->valid());
    EXPECT_EQ(c->state(), TweenContextState::Sleep);
    c->SetTimeScale(3);  // ignored while pooled
    EXPECT_EQ(c->timeScale(), 1.f);
    FloatTween<>* again = ContextPool<FloatTween<>>::Shared().Get();
    // Whichever context the pool gives, it comes reset.
    EXPECT_TRUE(again->autoCycle());
    EXPECT_EQ(again->timeScale(), 1.f);
    EXPECT_EQ(again->id(), "");
    EXPECT_EQ(again->owner(), nullptr);
    EXPECT_EQ(again->state(), TweenContextState::Allocate);
    again->Recycle();
}

TEST(TweenContextBase, PauseAndHandles) {
    Box box;
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    ITweenContext<> h = c->handle();
    c->Run();
    c->Update(0.1f);
    c->Pause();
    c->Pause();
    EXPECT_TRUE(h.paused());
    EXPECT_EQ(h.state(), TweenContextState::Pause);
    c->Update(0.5f);
    EXPECT_EQ(box.v, 0.f);
    c->UnPause();
    c->UnPause();
    EXPECT_EQ(h.state(), TweenContextState::Run);
    c->Update(0.5f);
    EXPECT_EQ(box.v, 5.f);
    c->Recycle();
    // Stale once back in the pool, and still stale after the context is handed out again.
    EXPECT_FALSE(h);
    EXPECT_EQ(h.state(), TweenContextState::Sleep);
    Box other;
    FloatTween<>* d = nullptr;
    for (int i = 0; i < 1000 && d != c; ++i) d = NewFloatTween(other, 0, 1, 1);
    ASSERT_EQ(d, c);
    EXPECT_FALSE(h);
    EXPECT_TRUE(d->handle());
}

TEST(TweenContextBase, CallbacksRunTheEntriesPresentWhenTheCallBegan) {
    Box box;
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    std::vector<std::string> log;
    c->OnComplete([&](ITweenContext<> h) {
        log.push_back("first");
        h.Get()->Recycle();  // clears the lists mid-walk
    });
    c->OnComplete([&](ITweenContext<> h) {
        log.push_back(h ? "second, live" : "second, stale");
        c->OnComplete([&](ITweenContext<>) { log.push_back("added late"); });
    });
    c->SetAutoCycle(false);
    c->Run();
    c->Complete(true);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second, stale"}));
}

// The first callback recycles its tween, whose callbacks then serve another tween at once: the
// walk under way still runs only the entries it began with, and the other tween only its own.
TEST(TweenContextBase, CallbacksGivenBackMidWalkServeTheNextTweenAlone) {
    using B = TaggedBox<2>;
    Box box;
    B otherBox;
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    FloatTween<B>* other = nullptr;
    std::vector<std::string> log;
    c->OnComplete([&](ITweenContext<> h) {
        log.push_back("first");
        h.Get()->Recycle();
        other = NewFloatTween(otherBox, 0, 10, 1);
        other->OnComplete([&](ITweenContext<>) { log.push_back("other"); });
        other->SetId("other");
    });
    c->OnComplete([&](ITweenContext<>) { log.push_back("second"); });
    c->SetAutoCycle(false);
    c->Run();
    c->Complete(true);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->id(), "other");
    EXPECT_EQ(c->id(), "");
    other->Run();
    other->Complete(true);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "other"}));
}

// A completion callback that kills its tweens and starts the next one on the same object: the
// old ending must not recycle the new tween that reuses the context.
TEST(TweenContextBase, UserCodeThatEndsItsContextStopsTheOperation) {
    using B = TaggedBox<1>;
    B box;
    FloatTween<B>* first = NewFloatTween(box, 0, 10, 1);
    FloatTween<B>* next = nullptr;
    first->OnComplete([&](ITweenContext<> h) {
        h.Get()->Stop();  // recycles it
        next = NewFloatTween(box, 10, 20, 1);
        next->Run();
    });
    first->Run();
    first->Update(0.1f);
    first->Update(1);
    ASSERT_EQ(next, first);  // the pool handed the same context out again
    EXPECT_TRUE(next->valid());
    next->Update(0.1f);
    next->Update(0.5f);
    EXPECT_EQ(box.v, 15.f);

    // onBegin recycling its own context: the run stops before preparing the loop.
    Box b2;
    FloatTween<>* c = NewFloatTween(b2, 0, 10, 1);
    c->OnBegin([](ITweenContext<> h) { h.Get()->Recycle(); });
    EXPECT_FALSE(c->Run());
    EXPECT_FALSE(c->valid());

    // A setter that stops its tween (autoCycle off): no loop end, no completion.
    Box b3;
    static FloatTween<>* self = nullptr;
    self = NewFloatTween(b3, 0, 10, 1);
    self->Config(&b3, 0, 10, 1, TweenTest::GetV, [](Box* b, float v) {
        b->v = v;
        if (v == 10) self->Stop();
    }, false);
    self->SetAutoCycle(false);
    self->SetLoop(LoopType::Add, 2);
    int completes = 0;
    self->OnComplete([&](ITweenContext<>) { ++completes; });
    self->Run();
    self->Update(0.1f);
    self->Update(1);
    EXPECT_EQ(b3.v, 10.f);
    EXPECT_EQ(self->workingEnd(), 10.f);  // the Add loop end did not run
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(self->canceled());
    self->Recycle();
}

TEST(TweenContextBase, ThrowingCallbackStillCompletesTheEnding) {
    Box box;
    FloatTween<>* c = NewFloatTween(box, 0, 10, 1);
    int later = 0;
    c->OnComplete([](ITweenContext<>) { throw std::runtime_error("boom"); });
    c->OnComplete([&](ITweenContext<>) { ++later; });
    c->Run();
    c->Update(0.1f);
    EXPECT_THROW(c->Update(1), std::runtime_error);
    EXPECT_EQ(later, 0);  // the list's walk ended with the exception
    EXPECT_FALSE(c->valid());  // recycled all the same
}

}  // namespace
