/*
 * Drives the host loop one frame at a time and checks what ran, in which order and with which time
 * values. Probes, pumps and small test components write lines to one shared journal, and Take
 * hands those lines over and empties it, so a comparison covers just the steps since the last
 * call. Components need a first frame before fixed steps reach them, which is why some tests step
 * once and drop the output before measuring.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "tests/common/EngineFixture.h"
#include "tests/engine/core/Probe.h"

namespace {

using namespace Engine;
using Testing::EngineTest;
using Testing::Journal;
using Testing::Probe;
using Testing::StepFrame;
using Lines = std::vector<std::string>;

class HostTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The journal is a function-level static that outlives a test, so leftover lines would
        // fail the next test's exact comparison.
        Journal().clear();
    }
    Lines Take() {
        Lines out = Journal();
        Journal().clear();
        return out;
    }
};

// Frees are observable through a destructor.
struct Marker : Component {
    ~Marker() override { Journal().push_back("freed"); }
    void Update() override {
        Journal().push_back("destroy");
        Object::Destroy(this);
    }
};

TEST_F(HostTest, FramePhasesRunInDocumentedOrder) {
    Node::Create("p")->AddComponent<Probe>();
    StepFrame();  // start it, so fixed steps reach it
    Take();
    Node::Create("m")->AddComponent<Marker>();
    Host::AddPump([] { Journal().push_back("pump"); });

    // One 0.02 s frame makes one fixed step. The marker destroys itself in Update, yet "freed"
    // comes after p.LateUpdate, because the release waits for the end of the frame.
    StepFrame(0.02);
    EXPECT_EQ(Take(), (Lines{"pump", "p.FixedUpdate", "p.Update", "destroy", "p.LateUpdate", "freed"}));
}

TEST_F(HostTest, FixedStepsFollowAccumulatedScaledTime) {
    Node::Create("p")->AddComponent<Probe>();
    StepFrame(0);
    auto fixedCount = [&] {
        int n = 0;
        for (const std::string& l : Journal()) n += l == "p.FixedUpdate";
        Journal().clear();
        return n;
    };
    fixedCount();
    // The cases share one accumulator, so their order matters. With 0.02 s steps, 0.05 gives 2 and
    // leaves 0.01, which the next 0.01 completes to 1 step; 0.04 at scale 0.5 counts as 0.02; and
    // 5.0 is cut to about 0.333, giving 16.
    struct Case {
        double frame;
        float scale;
        int steps;
    } cases[] = {
        {0.01, 1, 0}, {0.01, 1, 1},  // two half steps make one
        {0.04, 1, 2}, {0.05, 1, 2},  // 0.01 left over
        {0.01, 1, 1}, {0.04, 0.5f, 1}, {0.1, 0, 0},
        {5.0, 1, 16},  // catch-up is capped to a third of a second
    };
    for (const Case& c : cases) {
        Time::timeScale(c.scale);
        StepFrame(c.frame);
        EXPECT_EQ(fixedCount(), c.steps) << c.frame << " x" << c.scale;
    }
}

TEST_F(HostTest, TimeSteppingIsExact) {
    Time::timeScale(0.5f);
    StepFrame(0.1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    StepFrame(0.3);
    // Scaled time is 0.05 + 0.15 = 0.2, while realtime ignores the scale and reaches 0.1 + 0.3 =
    // 0.4.
    EXPECT_FLOAT_EQ(Time::time(), 0.2f);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.4f, 1e-6);
    Time::AdvanceClock(0.25);  // realtime runs between frames, frame values do not
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.65f, 1e-6);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.15f);

    Time::timeScale(-1);
    // A negative scale is clamped to 0, so time can stop but not run backwards.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(Time::targetFrameRate(), -1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(HostTest, DeltaTimeInsideFixedStepIsFixedDelta) {
    struct Reader : Component {
        float fixed = -1, update = -1;
        void FixedUpdate() override { fixed = Time::deltaTime(); }
        void Update() override { update = Time::deltaTime(); }
    };
    Reader* r = Node::Create("r")->AddComponent<Reader>();
    StepFrame();
    StepFrame(0.05);
    EXPECT_FLOAT_EQ(r->fixed, 0.02f);
    EXPECT_FLOAT_EQ(r->update, 0.05f);
}

TEST_F(HostTest, InjectedClockDrivesDeltas) {
    static double now = 100;
    Time::UseManualClock(false);
    Time::SetClock([] { return now; });
    StepFrame();  // settles the previous frame mark on the injected clock
    now += 0.5;
    Host::Frame();
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.5f);
    Time::SetClock(nullptr);
}

TEST_F(HostTest, PumpsToleratesAddAndRemoveDuringWalk) {
    Host::PumpId second = 0, added = 0;
    // The lambda holds first by reference and reads it when a frame runs it, after AddPump's
    // result has been assigned.
    Host::PumpId first = Host::AddPump([&] {
        Journal().push_back("first");
        Host::RemovePump(first);   // itself: finishes this call, gone next frame
        Host::RemovePump(second);  // a later one: skipped this frame already
        if (added == 0) added = Host::AddPump([] { Journal().push_back("added"); });
    });
    second = Host::AddPump([] { Journal().push_back("second"); });
    Host::AddPump([] { Journal().push_back("third"); });

    StepFrame();
    EXPECT_EQ(Take(), (Lines{"first", "third"}));
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"third", "added"}));
    Host::RemovePump(added);
    Host::RemovePump(12345);  // unknown: nothing
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"third"}));
}

TEST_F(HostTest, ThrowingPumpDoesNotStopTheFrame) {
    ConsoleCapture console;
    Host::AddPump([] { throw std::runtime_error("pump failed"); });
    Host::AddPump([] { Journal().push_back("after"); });
    StepFrame();
    EXPECT_EQ(Take(), Lines{"after"});
    EXPECT_EQ(console.Texts(ConsoleChannel::Exception), Lines{"pump failed"});
}

TEST_F(HostTest, RunStopsWhenQuitIsAsked) {
    Time::targetFrameRate(50);
    Host::AddPump([] {
        // The count is already 3 while the third frame's pumps run, and Run starts no fourth frame
        // after the request: 3 x 0.02 s = 0.06 s.
        if (Time::frameCount() == 3) Application::Quit();
    });
    Host::Run();
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_NEAR(Time::time(), 0.06f, 1e-6);  // manual clock: 1/50 s a frame
}

TEST_F(HostTest, ResetRunsCallbacksAndClearsEverything) {
    Node::Create("n")->AddComponent<Probe>();
    Host::AddPump([] { Journal().push_back("pump"); });
    // Values other than the defaults, so the checks below can tell a reset from a setting that was
    // left alone.
    Application::platform("iOS");
    Time::timeScale(3);
    Take();

    Host::Reset();
    EXPECT_EQ(Take(), (Lines{"n.OnDisable", "n.OnDestroy"}));
    Time::UseManualClock(true);
    StepFrame();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(Application::platform(), "Android");
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Time::frameCount(), 1);
}

}  // namespace

namespace {

// Starts a new scene from its own OnDestroy, after making more roots than the scene had.
struct SceneSwitcher : Engine::Component {
    void OnDestroy() override {
        for (int i = 0; i < 64; ++i) Engine::Node::Create("spawned");
        // Nested inside the load that is destroying this component. A second OnDestroy for it
        // would start yet another load, so the callback has to come once per component.
        Engine::Host::LoadScene();
    }
};

TEST_F(HostTest, SceneLoadStartedFromADestroyCallbackIsSafe) {
    Node::Create("a")->AddComponent<SceneSwitcher>();
    Node::Create("b")->AddComponent<Probe>();
    Take();
    Host::LoadScene();  // ASan reports a walk over a snapshot that the nested load replaced
    EXPECT_EQ(Take(), (Lines{"b.OnDisable", "b.OnDestroy"}));
    EXPECT_TRUE(Node::Roots().empty());
}

}  // namespace
