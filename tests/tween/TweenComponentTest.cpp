/*
 * Loads a panel node from JSON, plays its TweenComponent and checks what happened, mostly by
 * comparing one list of strings with the expected order. Actors write to that list when asked for
 * a tween and when their tween ends, and a Recorder on the same node adds the component's own
 * events, so a single comparison covers how the two interleave. The list outlives each test, so it
 * has to be emptied before every scenario that compares it whole or waits for a line already
 * logged. The ENGINE_TYPE entries supply the type, field and method names the JSON uses.
 */
#include "tween/TweenComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/data/Template.h"
#include "tests/common/EngineFixture.h"

// Named (not anonymous): the missing-target line carries the target type's full name.
namespace TweenComponentTests {

using namespace LumoTween;

// A function-local static, built on first use and shared by the actors, the recorder and the
// tests. It keeps its lines between tests, which is why the fixture clears it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// What the actors animate.
struct Dial : Engine::Component {
    float value = 0;
};
// Same shape as Dial, but Panel puts none on the node, so an actor aimed at it starts without a
// target.
struct Gauge : Engine::Component {
    float value = 0;
};

// Receives the component's events through authored listeners.
struct Recorder : Engine::Component {
    void Begin(ITweenContext<> g) { Record("begin", g); }
    void Complete(ITweenContext<> g) { Record("complete", g); }
    void Cancel(ITweenContext<> g) { Record("cancel", g); }
    void Rewind(ITweenContext<> g) { Record("rewind", g); }
    // Ticks are counted, not logged: their number depends on frame length and would upset the
    // exact log comparisons. Only a non-positive delta or a negative time leaves a line.
    void Tick(ITweenContext<> g, float time, float delta) {
        ++ticks;
        Check(g);
        if (delta <= 0 || time < 0) Log().push_back("bad tick");
    }
    // The event goes in before the check, so a wrong context shows up directly after the event it
    // came with.
    void Record(const char* what, ITweenContext<> g) {
        Log().push_back(what);
        Check(g);
    }
    // The group passes itself (the component may already be gone from the node).
    void Check(ITweenContext<> g) {
        const TweenComponent* tc = GetComponent<TweenComponent>();
        // There is no assertion here. The extra line makes the test's log comparison fail instead.
        if (tc != nullptr && g != tc->context()) Log().push_back("from another context");
    }
    int ticks = 0;
};

// Moves a target's value from 0 to `to`; logs when its tween is made and when it completes.
template <class TTarget>
struct MoveOf : TweenComponentActor<float, TTarget> {
    using Base = TweenComponentActor<float, TTarget>;
    // Move writes the same text to the label and the id, so "A done A" shows both the actor that
    // made the tween and the id that its settings gave the tween.
    std::string label;
    float to = 1;
    // Called when the group reaches this actor, so the place of "create" in the log tells when the
    // child was requested: in a sequence after the previous child's end, in parallel together with
    // the others.
    typename Base::Context OnCreate() override {
        Log().push_back("create " + label);
        // Both accessors accept a null target: the getter then yields -1 and the setter does
        // nothing. That lets a tween without its component run its full time and complete.
        auto c = Tween::DoGoto<float, typename Base::Target>(
            this->target, 0, to, 5, [](typename Base::Target t) { return t ? t->value : -1.f; },
            [](typename Base::Target t, float v) {
                if (t) t->value = v;
            },
            false);
        // Settings the actor's own override.
        Tween::SetEase(Tween::SetDelay(c, 3), Ease::InQuad);
        // The callback keeps a pointer to the actor and reads the label only at the end, so the
        // actor must live as long as the tween, even if the component's list has dropped it. The
        // id is also read at the end, after the settings have been applied.
        Tween::OnComplete(c, [this](ITweenContext<> child) { Log().push_back(label + " done " + child.id()); });
        return c;
    }
};
struct MoveActor : MoveOf<Dial> {};
struct GaugeActor : MoveOf<Gauge> {};

// Makes nothing.
struct NoneActor : TweenComponentActor<float, Dial> {
    Context OnCreate() override {
        Log().push_back("create none");
        // An empty context means there is no child: the group moves on to the next actor without
        // waiting.
        return {};
    }
};

// A running parallel of two waits, the node itself as its target.
struct PairActor : TweenGroupComponentActor<Engine::Node> {
    std::string label;
    // Logs the target's name to show that a group actor aimed at Engine::Node gets the node that
    // holds the component.
    ITweenGroup OnCreate() override {
        Log().push_back("create " + label + " on " + (target ? target->name() : "none"));
        ITweenGroup g = Tween::Parallel();
        // Run in parallel, the waits take as long as the longer one, 0.1 s per pass. With "loops":
        // 2 the group lasts about 0.2 s, yet OnCreate runs once and the completion is logged once,
        // after the last pass.
        for (float d : {0.05f, 0.1f}) Tween::NewContext(g, [d] { return Tween::DoWait(d); });
        Tween::OnComplete(g, [this](ITweenContext<> group) { Log().push_back(label + " done " + group.id()); });
        return Tween::Run(g);
    }
};

}  // namespace TweenComponentTests

using TweenComponentTests::Dial;
using TweenComponentTests::Gauge;
using TweenComponentTests::GaugeActor;
using TweenComponentTests::MoveActor;
using TweenComponentTests::NoneActor;
using TweenComponentTests::PairActor;
using TweenComponentTests::Recorder;
using LumoTween::TweenComponentContextActor;
using LumoTween::TweenGroupComponentActor;

ENGINE_TYPE(Dial, Engine::Component) {}
ENGINE_TYPE(Gauge, Engine::Component) {}
// These names are what the listeners in Panel refer to by "method", so a rename has to be made in
// both places.
ENGINE_TYPE(Recorder, Engine::Component) {
    type.EventMethod("Begin", &Recorder::Begin)
        .EventMethod("Complete", &Recorder::Complete)
        .EventMethod("Cancel", &Recorder::Cancel)
        .EventMethod("Rewind", &Recorder::Rewind)
        .EventMethod("Tick", &Recorder::Tick);
}
// Only label and to are listed here. The other settings in the JSON, such as duration, id and
// active, must come from Describe or the parent type.
ENGINE_TYPE(MoveActor, TweenComponentContextActor) {
    MoveActor::Describe(type);
    type.Field("label", &MoveActor::label).Field("to", &MoveActor::to);
}
ENGINE_TYPE(GaugeActor, TweenComponentContextActor) {
    GaugeActor::Describe(type);
    type.Field("label", &GaugeActor::label);
}
ENGINE_TYPE(NoneActor, TweenComponentContextActor) { NoneActor::Describe(type); }
ENGINE_TYPE(PairActor, TweenGroupComponentActor<>) {
    PairActor::Describe(type);
    type.Field("label", &PairActor::label);
}

namespace {

using namespace LumoTween;
using TweenComponentTests::Log;
using Lines = std::vector<std::string>;

// An actor moving the panel's dial for duration seconds.
std::string Move(const char* label, float duration, bool active = true) {
    // The label is pasted in twice, as label and as id, without escaping, so it must hold no
    // quotes or backslashes.
    return std::string(R"({"type": "MoveActor", "data": {"label": ")") + label + R"(", "id": ")" + label +
           R"(", "duration": )" + std::to_string(duration) + R"(, "active": )" + (active ? "true" : "false") + "}}";
}

// A panel with a dial, a recorder and the component whose events the recorder hears.
std::string Panel(const std::string& settings, const std::string& actors) {
    // The ids matter: each listener targets 3, the Recorder. Settings are followed by a comma only
    // when there are some, since a leading comma would make the JSON invalid.
    return R"({"id": 1, "name": "Panel", "components": [{"id": 2, "type": "Dial"}, {"id": 3, "type": "Recorder"},
      {"id": 4, "type": "TweenComponent", "data": {)" +
           settings + (settings.empty() ? "" : ", ") + R"("actors": [)" + actors + R"(],
        "onBegin": {"calls": [{"target": 3, "method": "Begin"}]},
        "onComplete": {"calls": [{"target": 3, "method": "Complete"}]},
        "onCancel": {"calls": [{"target": 3, "method": "Cancel"}]},
        "onRewind": {"calls": [{"target": 3, "method": "Rewind"}]},
        "onTick": {"calls": [{"target": 3, "method": "Tick"}]}}}]})";
}

class TweenComponentTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log().clear();
    }

    // Overwrites node, so a test that loads in a loop destroys the old node first. Otherwise the
    // earlier panel would live on and could write to the same log.
    TweenComponent* Load(const std::string& settings, const std::string& actors) {
        node = Engine::Template::Parse(Panel(settings, actors))->Instantiate();
        return node->GetComponent<TweenComponent>();
    }
    // Frames until the log holds line (at most 200).
    void RunUntil(const std::string& line) {
        // The log is searched before the first step, so a line already there costs no frame. It
        // also means a line left from an earlier play ends the wait at once; clear the log before
        // waiting for the same line again.
        for (int i = 0; i < 200; ++i) {
            if (std::find(Log().begin(), Log().end(), line) != Log().end()) return;
            Testing::StepFrame();
        }
        // A non-fatal failure: the test goes on, and its later checks show how far the log got.
        ADD_FAILURE() << "never logged " << line;
    }
    static std::size_t Groups() { return Tween::GetScheduler()->groupCount(); }

    Engine::Node* node = nullptr;
};

TEST_F(TweenComponentTest, PlaysTheActiveActorsInModeOrder) {
    struct Case {
        const char* name;
        std::string settings;
        std::string actors;
        Lines log;
    };
    // A group with nothing to play still begins and completes, and does so once even with loops
    // set to 3.
    const Case cases[] = {
        {"A, inactive B, C in sequence", R"("mode": 0)",
         Move("A", 0.05f) + "," + Move("B", 0.05f, false) + "," + Move("C", 0.05f),
         {"begin", "create A", "A done A", "create C", "C done C", "complete"}},
        {"an actor that makes none is skipped", "",
         Move("A", 0.05f) + R"(, {"type": "NoneActor"}, )" + Move("C", 0.05f),
         {"begin", "create A", "A done A", "create none", "create C", "C done C", "complete"}},
        {"loops 2 in parallel: the second pass after the longest", R"("mode": 1, "loops": 2)",
         Move("A", 0.05f) + "," + Move("C", 0.1f),
         {"begin", "create A", "create C", "A done A", "C done C", "create A", "create C", "A done A", "C done C", "complete"}},
        {"no active actor in sequence", R"("mode": 0)", Move("A", 0.05f, false), {"begin", "complete"}},
        {"no active actor in parallel", R"("mode": 1, "loops": 3)", "", {"begin", "complete"}},
        {"a nested group with its id and loops", "",
         R"({"type": "PairActor", "data": {"label": "P", "id": "pair", "loops": 2}}, )" + Move("C", 0.05f),
         {"begin", "create P on Panel", "P done pair", "create C", "C done C", "complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per row, so each row empties the log itself.
        Log().clear();
        TweenComponent* tc = Load(c.settings, c.actors);
        tc->Play();
        // Sixty frames of 0.016 s are about 0.96 s, well beyond the longest row: two passes of 0.1
        // s and then 0.05 s. Extra events after "complete" would show up too.
        Testing::StepFrames(60);
        EXPECT_EQ(Log(), c.log);
        Engine::Object::Destroy(node);
        Testing::StepFrame();
    }
}

TEST_F(TweenComponentTest, ActorSettingsOverrideWhatTheActorMade) {
    // OnCreate asks for 5 s after a 3 s delay, eased; the actor's settings make it 0.1 s, at once, linear.
    TweenComponent* tc = Load("", Move("A", 0.1f));
    tc->Play();
    Testing::StepFrames(3);  // started, then past the least delay
    std::vector<float> values;
    // Each value is read before its step, giving three readings one frame apart. Even if all the
    // earlier frames moved the dial, the last reading is at most 5 x 0.16 = 0.8, so the stop at 1
    // cannot distort the differences.
    for (int i = 0; i < 3; ++i) {
        values.push_back(node->GetComponent<Dial>()->value);
        Testing::StepFrame();
    }
    EXPECT_GT(values[0], 0.f);
    // Linear over 0.1 s: 0.016 / 0.1 more per frame.
    EXPECT_NEAR(values[1] - values[0], 0.16f, 1e-4f);
    // A second equal difference rules out easing, and its size rules out the 5 s duration, which
    // would give 0.016 / 5 = 0.0032 per frame.
    EXPECT_NEAR(values[2] - values[1], 0.16f, 1e-4f);
    RunUntil("complete");
    // Seven frames of 0.16 would reach 1.12, so an exact 1 shows that the last step is held to the
    // end value.
    EXPECT_EQ(node->GetComponent<Dial>()->value, 1.f);
    EXPECT_GT(node->GetComponent<Recorder>()->ticks, 3);
}

TEST_F(TweenComponentTest, CurveActorsFollowTheirCurveAsItIsThen) {
    // A curve with one key is constant, so the move from 0 to 1 rests at 0.5 and ends there
    // instead of at 1.
    TweenComponent* tc = Load("", R"({"type": "MoveActor", "data": {"label": "A", "duration": 0.05, "curveType": 1,
        "curve": {"keys": [{"time": 0, "value": 0.5}]}}})");
    tc->Play();
    RunUntil("complete");
    EXPECT_EQ(node->GetComponent<Dial>()->value, 0.5f);

    tc->FindActor<MoveActor>()->curve = Engine::AnimationCurve({Engine::Keyframe(0, 0.25f)});
    // Without this, the wait below would find the first play's "complete" and return at once.
    Log().clear();
    tc->Play();
    Testing::StepFrames(2);
    EXPECT_EQ(node->GetComponent<Dial>()->value, 0.25f);
    RunUntil("complete");
    EXPECT_EQ(node->GetComponent<Dial>()->value, 0.25f);
}

TEST_F(TweenComponentTest, PlayOnAwakePlaysAsSoonAsTheComponentComesAlive) {
    for (bool onAwake : {true, false}) {
        SCOPED_TRACE(onAwake);
        Log().clear();
        TweenComponent* tc = Load(std::string(R"("PlayOnAwake": )") + (onAwake ? "true" : "false"), Move("A", 0.05f));
        // Checked before any frame is stepped: the group exists and its first child has been
        // requested by the time Load returns.
        EXPECT_EQ(tc->hasValue(), onAwake);
        EXPECT_EQ(Log(), onAwake ? (Lines{"begin", "create A"}) : Lines());
        Testing::StepFrames(10);
        EXPECT_EQ(Log(), onAwake ? (Lines{"begin", "create A", "A done A", "complete"}) : Lines());
        // Play works in both cases, replaying a completed group or making the first one, and
        // requests its first child before returning.
        tc->Play();
        EXPECT_EQ(Log().back(), "create A");
        Engine::Object::Destroy(node);
        Testing::StepFrame();
    }
}

TEST_F(TweenComponentTest, PlayWhileRunningStartsOverWithoutCancel) {
    TweenComponent* tc = Load("", Move("A", 0.05f) + "," + Move("C", 0.1f));
    tc->Play();
    const ITweenGroup group = tc->context();
    // Stops the wait while C is the current child, so the second Play interrupts a group that is
    // halfway through its list.
    RunUntil("create C");
    tc->Play();
    EXPECT_EQ(tc->context(), group);  // the same group, replayed
    RunUntil("complete");
    // Another 0.32 s gives the interrupted C, 0.1 s long, time to finish if it were still running.
    // The log must hold only one "C done C".
    Testing::StepFrames(20);
    EXPECT_EQ(Log(), (Lines{"begin", "create A", "A done A", "create C", "begin", "create A", "A done A", "create C",
                            "C done C", "complete"}));
}

TEST_F(TweenComponentTest, DisablingReleasesTheGroupCancelingOnlyOneThatRuns) {
    enum class Off { Component, Node, Destroy };
    struct Case {
        const char* name;
        bool complete;
        Off off;
        Lines after;
    };
    const Case cases[] = {
        {"component disabled while running", false, Off::Component, {"cancel"}},
        {"node deactivated while running", false, Off::Node, {"cancel"}},
        {"destroyed while running", false, Off::Destroy, {"cancel"}},
        {"component disabled after completion", true, Off::Component, {}},
        {"node deactivated after completion", true, Off::Node, {}},
        {"destroyed after completion", true, Off::Destroy, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        TweenComponent* tc = Load("", Move("A", 0.05f) + "," + Move("C", 0.05f));
        tc->Play();
        // "create C" leaves the group in its second child, hence running; "complete" leaves it
        // ended but still held by the component.
        RunUntil(c.complete ? "complete" : "create C");
        Log().clear();
        if (c.off == Off::Component) tc->enabled(false);
        if (c.off == Off::Node) node->SetActive(false);
        // Destroys only the component. The recorder stays on the node to hear the cancel, and its
        // context check is skipped if the component can no longer be found.
        if (c.off == Off::Destroy) Engine::Object::Destroy(tc);
        EXPECT_EQ(Log(), c.after);
        // No frame has passed since the switch-off, so the group must leave the scheduler's list
        // within the call itself.
        EXPECT_EQ(Groups(), 0u);
        // After Destroy the pointer tc must not be used, so these checks cover the other two cases
        // only.
        if (c.off != Off::Destroy) {
            EXPECT_FALSE(tc->hasValue());
            // Enabling again replays nothing.
            tc->enabled(true);
            node->SetActive(true);
        }
        Testing::StepFrames(20);
        EXPECT_EQ(Log(), c.after);
        Engine::Object::Destroy(node);
        Testing::StepFrame();
    }
}

TEST_F(TweenComponentTest, OperationsDriveTheGroupAndPausedReadsTrueWithoutOne) {
    TweenComponent* tc = Load("", Move("A", 0.1f));
    EXPECT_TRUE(tc->paused());
    tc->Pause();  // no group: nothing
    tc->Stop();
    tc->Cancel();
    // Unlike Play, ReStart makes no group when there is none.
    tc->ReStart();
    EXPECT_FALSE(tc->hasValue());
    EXPECT_TRUE(Log().empty());

    tc->Play();
    Testing::StepFrames(2);
    EXPECT_FALSE(tc->paused());
    tc->Pause();
    EXPECT_TRUE(tc->paused());
    // Five paused frames must leave this value as it is, and one frame after UnPause must raise
    // it.
    const float held = node->GetComponent<Dial>()->value;
    Testing::StepFrames(5);
    EXPECT_EQ(node->GetComponent<Dial>()->value, held);
    tc->UnPause();
    EXPECT_FALSE(tc->paused());
    Testing::StepFrame();
    EXPECT_GT(node->GetComponent<Dial>()->value, held);

    tc->Rewind();
    tc->Cancel();  // stopped by the rewind: already ended, nothing more
    EXPECT_EQ(Log(), (Lines{"begin", "create A", "rewind"}));
    tc->Play();  // a stopped group replays
    RunUntil("complete");
    tc->Cancel();  // completed: nothing
    EXPECT_EQ(Log(), (Lines{"begin", "create A", "rewind", "begin", "create A", "A done A", "complete"}));
}

TEST_F(TweenComponentTest, AMissingTargetIsReportedAndTheTweenStillMade) {
    // Must exist before Play, because the error is raised when the actor looks for its target
    // during the pass.
    Engine::ConsoleCapture console;
    TweenComponent* tc = Load("", R"({"type": "GaugeActor", "data": {"label": "G", "id": "G", "duration": 0.05}})");
    tc->Play();
    RunUntil("complete");
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error),
              (Lines{"Can not GetComponent<TweenComponentTests::Gauge>() from Panel"}));
    EXPECT_EQ(Log(), (Lines{"begin", "create G", "G done G", "complete"}));

    // Once the node has one, the next pass finds it.
    console.Clear();
    Log().clear();
    // The target is looked up again on each pass, so the same actor finds the new component
    // without being reloaded.
    Gauge* gauge = node->AddComponent<Gauge>();
    tc->Play();
    RunUntil("complete");
    EXPECT_TRUE(console.Texts(Engine::ConsoleChannel::Error).empty());
    EXPECT_EQ(gauge->value, 1.f);
}

TEST_F(TweenComponentTest, AGroupRecycledByKillTweensCountsAsNone) {
    TweenComponent* tc = Load("", Move("A", 0.1f));
    tc->Play();
    Testing::StepFrames(2);
    // A copy of the handle, kept to recognise the same pooled object when it is handed out again.
    const ITweenGroup old = tc->context();
    Tween::KillTweens();
    EXPECT_FALSE(tc->hasValue());
    EXPECT_TRUE(tc->paused());

    // The pool hands the same group to someone else: the component must not drive it.
    std::vector<ITweenGroup> taken;
    ITweenGroup other;
    // Draws groups until one is the same object as the old one. The match goes to other and the
    // rest to taken; holding them stops the pool from offering the same wrong ones again.
    for (int i = 0; i < 4096 && !other; ++i) {
        ITweenGroup g = Tween::Sequence();
        (g.raw() == old.raw() ? other : taken.emplace_back()) = g;
    }
    ASSERT_TRUE(other);
    for (ITweenGroup g : taken) Tween::Recycle(g);
    // Keeps the group valid even if it ended, so the state checks below would show a wrong Stop or
    // Cancel instead of reading a stale handle.
    Tween::SetAutoCycle(other, false);
    // Ten seconds is far longer than the frames stepped here, so the group cannot end by itself.
    Tween::NewContext(other, [] { return Tween::DoWait(10); });
    Tween::Run(other);
    tc->Pause();
    tc->Stop();
    tc->Cancel();
    tc->Rewind();
    tc->ReStart();
    EXPECT_FALSE(other.paused());
    EXPECT_FALSE(other.isDone());
    EXPECT_EQ(other.state(), TweenContextState::Run);
    EXPECT_EQ(Log(), (Lines{"begin", "create A"}));

    tc->Play();  // a new group
    EXPECT_TRUE(tc->hasValue());
    // The old object is still held by other, so the component has to get a different one.
    EXPECT_NE(tc->context(), old);
    RunUntil("complete");
    EXPECT_EQ(Log(), (Lines{"begin", "create A", "begin", "create A", "A done A", "complete"}));
    Tween::Recycle(other);

    // Destroying the "Tween" node kills them too.
    tc->Play();
    // The component's handle goes stale again, and the following Play must work although the
    // scheduler's node was destroyed.
    Engine::Object::Destroy(TweenScheduler_Runtime::Existing()->node());
    Testing::StepFrame();
    EXPECT_FALSE(tc->hasValue());
    tc->Play();
    EXPECT_TRUE(tc->hasValue());
}

TEST_F(TweenComponentTest, AGroupPlayedBeforeTheComponentCameAliveIsLetGoSilently) {
    TweenComponent* tc = Load("", Move("A", 0.05f));
    // Copying an inactive node yields a copy that is inactive from the start, so its component has
    // not come alive yet.
    node->SetActive(false);
    Engine::Node* sleeping = Engine::Template::Instantiate(*node);  // inactive: not awake yet
    Engine::Object::Destroy(node);
    Testing::StepFrame();
    // The first tc went with the destroyed node, so it is replaced before use.
    tc = sleeping->GetComponent<TweenComponent>();
    tc->Play();
    // Two frames are 0.032 s, short of A's 0.05 s, so the child is still running when the node is
    // activated.
    Testing::StepFrames(2);
    EXPECT_EQ(Log(), (Lines{"begin", "create A"}));
    sleeping->SetActive(true);  // comes alive: the group is forgotten, nothing raised, nothing left listed
    EXPECT_FALSE(tc->hasValue());
    EXPECT_EQ(Groups(), 0u);
    // Long enough for A to have finished. The missing "A done A" shows that the child was stopped
    // along with its group.
    Testing::StepFrames(10);
    EXPECT_EQ(Log(), (Lines{"begin", "create A"}));
}

TEST_F(TweenComponentTest, EnableDisableCyclesLeaveNoGroupListed) {
    TweenComponent* tc = Load("", Move("A", 0.05f));
    for (int i = 0; i < 10; ++i) {
        tc->enabled(true);
        tc->Play();
        RunUntil("complete");
        tc->enabled(false);
        // Keeps the next cycle's wait from matching this cycle's "complete".
        Log().clear();
    }
    EXPECT_EQ(Groups(), 0u);
    // No group may stay listed, and no context may be left running either.
    EXPECT_EQ(Tween::GetScheduler()->runCount(), 0u);
}

TEST_F(TweenComponentTest, ActorsChangedAfterPlayStayAliveForTheGroup) {
    // Two passes are needed: the changes below are made during the first and show their effect in
    // the second.
    TweenComponent* tc = Load(R"("loops": 2)", Move("A", 0.05f) + "," + Move("C", 0.05f));
    tc->Play();
    RunUntil("create C");
    // Later settings reach the group at its next call; the list itself no longer does.
    tc->FindActor<MoveActor>()->duration = 0.2f;
    // The running group keeps the actors alive by itself. The second pass still asks both for
    // tweens, and their callbacks still read their labels.
    tc->actors.clear();
    RunUntil("complete");
    EXPECT_EQ(Log(), (Lines{"begin", "create A", "A done A", "create C", "C done C", "create A", "A done A", "create C",
                            "C done C", "complete"}));
    // The search goes through the component's own list, which is now empty, whatever the group
    // still holds.
    EXPECT_EQ(tc->FindActor<MoveActor>(), nullptr);
}

TEST_F(TweenComponentTest, ANodeHoldsOneAndActorsLoadAsTheirOwnTypes) {
    TweenComponent* tc = Load("", Move("A", 0.05f) + R"(, {"type": "PairActor", "data": {"label": "P", "loops": 3}})");
    ASSERT_EQ(tc->actors.size(), 2u);
    EXPECT_EQ(tc->FindActor<MoveActor>()->label, "A");
    EXPECT_EQ(tc->FindActor<PairActor>()->loops, 3);
    EXPECT_EQ(tc->FindActor<NoneActor>(), nullptr);

    Engine::ConsoleCapture console;
    // A second component on the same node is refused with a null result and one error, and the
    // first stays in place.
    EXPECT_EQ(node->AddComponent<TweenComponent>(), nullptr);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error).size(), 1u);

    // A copy has actors of its own.
    Engine::Node* copy = Engine::Template::Instantiate(*node);
    TweenComponent* other = copy->GetComponent<TweenComponent>();
    // Compares the actors by identity: a shared actor would let a change on one node alter the
    // other.
    EXPECT_NE(other->actors[0], tc->actors[0]);
    EXPECT_EQ(other->FindActor<MoveActor>()->label, "A");
}

}  // namespace
