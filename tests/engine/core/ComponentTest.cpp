/*
 * Checks when component callbacks run, by comparing the lines in the shared Journal with the
 * expected order. A test changes nodes or components, runs frames with StepFrame, and calls Take
 * to collect what was logged since the last Take; where the result is dropped, it only discards
 * set-up lines. Actor and Reviver make their changes from inside a callback, while the engine is
 * still working through its components.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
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

class ComponentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Time::fixedDeltaTime(10);  // fixed steps are covered with the frame loop; keep them out here
        // Cleared last, so nothing logged during set-up shows up in a test's first Take.
        Journal().clear();
    }
    // Emptying the journal along with reading it means that each expectation covers only the steps
    // since the previous one.
    Lines Take() {
        Lines out = Journal();
        Journal().clear();
        return out;
    }
};

TEST_F(ComponentTest, AddToActiveNodeRunsAwakeAndEnableAtOnce) {
    Node* n = Node::Create("n");
    Probe* p = n->AddComponent<Probe>();
    EXPECT_EQ(Take(), (Lines{"n.Awake", "n.OnEnable"}));
    EXPECT_TRUE(p->isActiveAndEnabled());

    StepFrame();
    EXPECT_EQ(Take(), (Lines{"n.Start", "n.Update", "n.LateUpdate"}));
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"n.Update", "n.LateUpdate"}));  // Start only once
}

TEST_F(ComponentTest, AwakeWaitsUntilNodeBecomesActiveInHierarchy) {
    Node* parent = Node::Create("parent");
    Node* n = Node::Create("n", parent);
    // n's own active flag is left alone; the inactive parent is enough to hold back Awake.
    parent->SetActive(false);
    Probe* p = n->AddComponent<Probe>();
    StepFrame();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_FALSE(p->isActiveAndEnabled());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"n.Awake", "n.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"n.OnDisable", "n.OnEnable"}));  // Awake once only
}

TEST_F(ComponentTest, DisabledComponentAwakesButIsNotEnabledOrUpdated) {
    Node* n = Node::Create("n");
    n->SetActive(false);
    Probe* p = n->AddComponent<Probe>();
    p->enabled(false);
    n->SetActive(true);
    StepFrame();
    EXPECT_EQ(Take(), Lines{"n.Awake"});

    p->enabled(true);
    StepFrame();
    // Start did not run in the earlier frame, because it waits for the first frame in which the
    // component is enabled.
    EXPECT_EQ(Take(), (Lines{"n.OnEnable", "n.Start", "n.Update", "n.LateUpdate"}));
    p->enabled(false);
    // The value does not change here, so no second OnDisable may be logged.
    p->enabled(false);
    EXPECT_EQ(Take(), Lines{"n.OnDisable"});
}

TEST_F(ComponentTest, DestroyRunsDisableThenDestroyAndFreesAtEndOfFrame) {
    Node* n = Node::Create("n");
    Probe* p = n->AddComponent<Probe>();
    Take();
    Ref<Probe> ref(p);

    Object::Destroy(p);
    EXPECT_EQ(Take(), (Lines{"n.OnDisable", "n.OnDestroy"}));
    // The Ref reads as empty right after Destroy, although the memory is only released at the end
    // of the frame.
    EXPECT_FALSE(ref);
    EXPECT_EQ(n->GetComponent<Probe>(), nullptr);
    // This has to come before StepFrame: until the frame ends, p still points to memory that has
    // not been freed.
    Object::Destroy(p);  // second destroy: nothing
    StepFrame();
    EXPECT_EQ(Take(), Lines{});
}

// OnDestroy answers to Awake and OnDisable to OnEnable: a callback of the second kind runs only if
// its partner has run before it.
TEST_F(ComponentTest, DestroyOfInactiveOrNeverAwokenComponents) {
    // Inactive but awoken: no disable (it was not enabled), destroy still runs.
    Node* a = Node::Create("a");
    a->AddComponent<Probe>();
    a->SetActive(false);
    Take();
    Object::Destroy(a);
    EXPECT_EQ(Take(), Lines{"a.OnDestroy"});

    // Never awoken: no callbacks at all.
    Node* b = Node::Create("b");
    b->SetActive(false);
    b->AddComponent<Probe>();
    Object::Destroy(b);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(ComponentTest, NodeDestroyDisablesWholeSubtreeBeforeAnyDestroy) {
    Node* a = Node::Create("a");
    a->AddComponent<Probe>();
    Node::Create("b", a)->AddComponent<Probe>();
    Take();
    Object::Destroy(a);
    // Two passes over the subtree, parent first in both, so b is already disabled when a.OnDestroy
    // runs.
    EXPECT_EQ(Take(), (Lines{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
}

TEST_F(ComponentTest, ActivationOrderFollowsHierarchyAndCreationOrder) {
    Node* a = Node::Create("a");
    a->SetActive(false);
    Node* b = Node::Create("b", a);
    b->AddComponent<Probe>();
    a->AddComponent<Probe>();
    Node::Create("c")->AddComponent<Probe>();
    Take();

    a->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    // All Starts come before the first Update, and all Updates before the first LateUpdate. c was
    // activated long before a and b, yet it starts last because its probe was created last.
    StepFrame();
    // Creation order (b, a, c) drives the frame phases, not the hierarchy.
    EXPECT_EQ(Take(), (Lines{"b.Start", "a.Start", "c.Start", "b.Update", "a.Update", "c.Update", "b.LateUpdate",
                             "a.LateUpdate", "c.LateUpdate"}));
}

// A component that acts on others from inside its own Update.
struct Actor : Component {
    // May be empty, in which case Update does nothing. An Actor can therefore run frames before a
    // test gives it something to do, and it writes nothing to the journal itself.
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

TEST_F(ComponentTest, ChangesDuringUpdateTakeEffectSafely) {
    Node* n = Node::Create("n");
    Actor* actor = n->AddComponent<Actor>();
    Probe* victim = Node::Create("victim")->AddComponent<Probe>();
    // Gets the victim's Start out of the way. The actor was created first, so it updates before
    // the victim and can destroy it ahead of its turn.
    StepFrame();
    Take();

    bool fired = false;
    actor->onUpdate = [&] {
        // onUpdate runs again in the second frame below; without this guard it would destroy the
        // victim twice and add another node.
        if (fired) return;
        fired = true;
        Object::Destroy(victim);                     // later in this pass: skipped
        Node::Create("late")->AddComponent<Probe>();  // joins from the next frame
    };
    StepFrame();
    // The victim has no Update or LateUpdate in this frame. The new probe wakes and is enabled at
    // once, but its Start waits for the next frame.
    EXPECT_EQ(Take(), (Lines{"victim.OnDisable", "victim.OnDestroy", "late.Awake", "late.OnEnable"}));
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(ComponentTest, SelfDestroyInsideUpdateIsSafe) {
    Node* n = Node::Create("n");
    Actor* actor = n->AddComponent<Actor>();
    actor->onUpdate = [actor] { Object::Destroy(actor->node()); };
    StepFrame();  // the actor's memory stays valid until the end of the frame (ASan checks it)
    EXPECT_TRUE(Node::Roots().empty());
    // The actor has been freed by now, so an entry left in the update list would lead this frame
    // into released memory.
    StepFrame();
}

TEST_F(ComponentTest, DestroyAfterEarlierFreesLeavesNoStaleEntry) {
    // Freeing the first component moves the later ones down the update list;
    // destroying one of those afterwards must still take it off the list.
    Node* a = Node::Create("a");
    a->AddComponent<Probe>();
    Node::Create("b")->AddComponent<Probe>();
    Node* c = Node::Create("c");
    c->AddComponent<Probe>();
    StepFrame();
    // With three probes in positions 0, 1 and 2, freeing a moves c from 2 to 1. A position
    // remembered from before would no longer find it.
    Object::Destroy(a);
    StepFrame();
    Object::Destroy(c);
    StepFrame();  // c is freed here; ASan reports any later read of it
    Node::Create("d")->AddComponent<Probe>();  // may take c's memory
    Take();

    StepFrame();
    EXPECT_EQ(Take(), (Lines{"d.Start", "b.Update", "d.Update", "b.LateUpdate", "d.LateUpdate"}));
}

// Makes its node active again from its own OnDisable.
struct Reviver : Probe {
    // Must be set before the node is first disabled, since calling an empty std::function throws.
    std::function<void(Node*)> revive;
    void OnDisable() override {
        Probe::OnDisable();
        // Runs after the base call, so this probe's OnDisable line is in the journal before the
        // OnEnable that the revival causes.
        revive(node());
    }
};

TEST_F(ComponentTest, NodeReactivatedDuringDisableLeavesLaterComponentsEnabled) {
    Node* off = Node::Create("off");
    off->SetActive(false);
    struct Case {
        const char* name;
        std::function<void(Node*)> deactivate, revive;
    } cases[] = {
        {"SetActive", [](Node* n) { n->SetActive(false); }, [](Node* n) { n->SetActive(true); }},
        {"SetParent", [off](Node* n) { n->SetParent(off); }, [](Node* n) { n->SetParent(nullptr); }},
    };
    for (const Case& c : cases) {
        Node* n = Node::Create("n");
        // The Reviver is added before the plain probe so that it is disabled first and brings the
        // node back before the second one is reached.
        n->AddComponent<Reviver>()->revive = c.revive;
        n->AddComponent<Probe>();
        Take();

        c.deactivate(n);
        // The second probe never saw its node inactive: it gets no OnDisable.
        EXPECT_EQ(Take(), (Lines{"n.OnDisable", "n.OnEnable"})) << c.name;
        EXPECT_TRUE(n->activeInHierarchy()) << c.name;
        Object::Destroy(n);
        // Destroying the node calls OnDisable and so revive once more, but no OnEnable follows: a
        // node that is being destroyed does not come back to life.
        EXPECT_EQ(Take(), (Lines{"n.OnDisable", "n.OnDisable", "n.OnDestroy", "n.OnDestroy"})) << c.name;
    }
}

TEST_F(ComponentTest, FocusAndPauseReachActiveEnabledComponentsOnly) {
    Node::Create("on")->AddComponent<Probe>();
    Node::Create("off")->AddComponent<Probe>()->enabled(false);
    Node* hidden = Node::Create("hidden");
    hidden->AddComponent<Probe>();
    hidden->SetActive(false);
    Take();

    Host::SetFocus(false);
    Host::SetPause(true);
    // "off" is disabled on an active node and "hidden" is enabled on an inactive one. Both
    // conditions must hold for a component to be told.
    EXPECT_EQ(Take(), (Lines{"on.Focus(false)", "on.Pause(true)"}));
    EXPECT_FALSE(Application::isFocused());
    EXPECT_TRUE(Application::isPaused());
}

TEST_F(ComponentTest, ThrowingCallbackIsReportedAndTheFrameGoesOn) {
    ConsoleCapture console;
    Node* n = Node::Create("bad");
    n->SetActive(false);
    // The node is inactive while the probe is added, which leaves time to set throwIn before Awake
    // runs.
    n->AddComponent<Probe>()->throwIn = "Awake";
    n->SetActive(true);  // Awake throws; OnEnable still follows
    Node::Create("good")->AddComponent<Probe>();
    n->GetComponent<Probe>()->throwIn = "Update";
    Take();

    StepFrame();
    // The throwing Update is still logged, good.Update runs after it, and bad gets its LateUpdate:
    // one failure ends neither the phase nor the component.
    EXPECT_EQ(Take(), (Lines{"bad.Start", "good.Start", "bad.Update", "good.Update", "bad.LateUpdate",
                             "good.LateUpdate"}));
    EXPECT_EQ(console.Texts(ConsoleChannel::Exception), (Lines{"boom in Awake", "boom in Update"}));
}

}  // namespace
