// The view bases of game code: clearing one ends its own timers, then its own tweens, also
// those named through its other base types, and those of its child views; other owners' go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Events.h"
#include "startup/AOTView.h"
#include "tests/common/EngineFixture.h"
#include "timer/TimeEx.h"
#include "tween/Tween.h"

namespace {

using LumoTimer::TimeEx;
using LumoTween::Tween;

struct Box {
    float v = 0;
};
float GetV(Box* b) { return b->v; }
void SetV(Box* b, float v) { b->v = v; }

// A game view with a base of its own before the view base, so its address differs from the
// view base's.
struct Mixin {
    virtual ~Mixin() = default;
    int data = 0;
};

class GameView : public Mixin, public AOT::AOTView {
protected:
    void InitComponents() override {}
    void OnLoad() override {}
    void OnShow() override {}
    void OnHide() override {}
    void OnClose() override {}
};

class RowWidget : public AOT::AOTWidget {
protected:
    void InitComponents() override {}
};

class AOTViewTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TimeEx::onContextRecycle.Add(TimeEx::ContextEvent::Bind<&AOTViewTest::TimerRecycled>(this));
        Tween::onContextRecycle.Add(Tween::ContextEvent::Bind<&AOTViewTest::TweenRecycled>(this));
    }
    void TearDown() override {
        TimeEx::KillTimers();
        Tween::KillTweens();
        TimeEx::onContextRecycle.Clear();
        Tween::onContextRecycle.Clear();
        EngineTest::TearDown();
    }

    void StartTimer(const void* owner, const std::string& name) {
        timers[TimeEx::AddTo(TimeEx::Delay(1000), owner).object()] = name;
    }
    void StartTween(const void* owner, const std::string& name) {
        LumoTween::ITweenContext<> t = Tween::AddTo(Tween::DoGoto<float, Box*>(&box, 0, 1, 1000, GetV, SetV, false), owner);
        tweens[t.raw()] = name;
    }

    void TimerRecycled(LumoTimer::ITimerContext c) { ended.push_back(timers.at(c.object())); }
    void TweenRecycled(LumoTween::ITweenContext<> c) { ended.push_back(tweens.at(c.raw())); }

    Box box;
    std::map<const void*, std::string> timers, tweens;
    std::vector<std::string> ended;
};

TEST_F(AOTViewTest, ClearingEndsOwnTimersThenTweensThroughEveryBaseAndChildren) {
    auto view = std::make_shared<GameView>();
    auto row = std::make_shared<RowWidget>();
    view->SetAsChild(*row);
    const GameView* game = view.get();
    const Corvane::UI::NodeView* node = view.get();
    const Corvane::IEventsOwner* events = view.get();
    ASSERT_NE(static_cast<const void*>(game), static_cast<const void*>(node));
    int other = 0;

    StartTimer(game, "view timer (game type)");
    StartTween(node, "view tween (view type)");
    StartTimer(node, "view timer (view type)");
    StartTween(events, "view tween (events owner)");
    StartTimer(row.get(), "row timer");
    StartTween(row.get(), "row tween");
    StartTimer(&other, "other timer");
    StartTween(&other, "other tween");
    StartTimer(nullptr, "ownerless timer");
    Testing::StepFrame();
    ASSERT_TRUE(ended.empty());

    view->ClearFields();
    // The view's own timers, then its tweens (each kind in the order its list is walked), then
    // those of its child.
    ASSERT_EQ(ended.size(), 6u);
    std::sort(ended.begin(), ended.begin() + 2);
    std::sort(ended.begin() + 2, ended.begin() + 4);
    EXPECT_EQ(ended, (std::vector<std::string>{"view timer (game type)", "view timer (view type)",
                                               "view tween (events owner)", "view tween (view type)",
                                               "row timer", "row tween"}));
    ended.clear();
    Testing::StepFrame();
    EXPECT_TRUE(ended.empty());  // the other owners' go on
    TimeEx::KillTimers(&other);
    Tween::KillTweens(&other);
    EXPECT_EQ(ended, (std::vector<std::string>{"other timer", "other tween"}));
}

TEST_F(AOTViewTest, AWidgetClearedOnItsOwnEndsOnlyItsOwn) {
    auto a = std::make_shared<RowWidget>(), b = std::make_shared<RowWidget>();
    StartTween(a.get(), "a tween");
    StartTimer(b.get(), "b timer");
    StartTimer(a.get(), "a timer");
    a->ClearFields();
    EXPECT_EQ(ended, (std::vector<std::string>{"a timer", "a tween"}));
}

}  // namespace
