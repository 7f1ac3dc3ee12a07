/*
 * Follows a serialized event from JSON wiring to delivery. A Template built from kStage links the
 * Announcer's event to Ear components by local id and method name, and Invoke then makes those
 * calls, each leaving a line in the log returned by Heard(). Tests compare the whole log, so the
 * order of calls counts as much as their content. The log is one static shared by the process, so
 * the fixture empties it before a test and a test empties it between stages.
 */
#include "engine/data/SerializableEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Template.h"
#include "tests/common/EngineFixture.h"

namespace Engine {
namespace {

std::vector<std::string>& Heard() {
    static std::vector<std::string> log;
    return log;
}

struct Announcer : Component {
    SerializableEvent<std::string, int> said;
};

struct Ear : Component {
    // The node's name goes first in the entry, so the log shows which ear was reached and not just
    // that one was.
    void Hear(const std::string& text, int times) { Heard().push_back(node()->name() + " " + text + " " + std::to_string(times)); }
    // Takes only the int, so an event of string and int cannot be wired to it; the error cases
    // below depend on that mismatch.
    void Count(int times) { Heard().push_back("count " + std::to_string(times)); }
    void Poke() { Heard().push_back("poke"); }
};

// Registered with no methods of its own, so a call naming Hear on a LoudEar works only if the
// lookup climbs to Ear.
struct LoudEar : Ear {};

ENGINE_TYPE(Announcer, Component) { type.Field("said", &Announcer::said); }
ENGINE_TYPE(Ear, Component) {
    // Hear and Count are event methods, matched against the event's argument types. Poke is
    // registered the other way and must be refused as an event target even though its name exists.
    type.EventMethod("Hear", &Ear::Hear).EventMethod("Count", &Ear::Count).Method("Poke", &Ear::Poke);
}
ENGINE_TYPE(LoudEar, Ear) {}

// A stage whose announcer calls A's ear, a missing target, then B's (loud, inherited) ear.
const char* kStage = R"({"id": 1, "name": "Stage",
  "components": [{"id": 2, "type": "Announcer", "data": {"said": {"calls": [
      {"target": 4, "method": "Hear"}, {"target": 0, "method": "Hear"}, {"target": 6, "method": "Hear"}]}}}],
  "children": [
    {"id": 3, "name": "A", "components": [{"id": 4, "type": "Ear"}]},
    {"id": 5, "name": "B", "components": [{"id": 6, "type": "LoudEar"}]}
  ]})";

class SerializableEventTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Heard().clear();
    }
};

TEST_F(SerializableEventTest, AuthoredListenersCallTheirTargetsThenCodeListenersSkippingDestroyedTargets) {
    auto stage = Template::Parse(kStage);
    Node* first = stage->Instantiate();
    Node* second = stage->Instantiate();
    auto& said = first->GetComponent<Announcer>()->said;
    // The entry with target 0 still counts as a persistent call; it is passed over when the event
    // is invoked, not dropped on loading.
    ASSERT_EQ(said.GetPersistentEventCount(), 3u);
    EXPECT_EQ(said.GetPersistentCall(0).target.Get(), first->Find("A")->GetComponent<Ear>());

    // The token is the handle for taking this listener off again further down.
    const ListenerToken token = said.AddListener([](const std::string& text, int times) {
        Heard().push_back("code " + text + " " + std::to_string(times));
    });
    said.Invoke("hi", 2);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A hi 2", "B hi 2", "code hi 2"}));

    // Each copy calls its own ears.
    Heard().clear();
    second->GetComponent<Announcer>()->said.Invoke("there", 1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A there 1", "B there 1"}));

    Heard().clear();
    // B's ear is a LoudEar, found here through its base type. Its call is skipped once it is
    // destroyed, and with the code listener removed only A's entry remains.
    Object::Destroy(first->Find("B")->GetComponent<Ear>());
    EXPECT_TRUE(said.RemoveListener(token));
    said.Invoke("again", 3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A again 3"}));

    // A live copy keeps its wiring, pointed at the copy's own ears.
    Heard().clear();
    Node* copy = Template::Instantiate(*second);
    // Renaming the copy's A separates it from the source: a call that still reached the original
    // ear would log "A copied 4".
    copy->Find("A")->name("A2");
    copy->GetComponent<Announcer>()->said.Invoke("copied", 4);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A2 copied 4", "B copied 4"}));
}

TEST_F(SerializableEventTest, AMethodLookedUpBeforeTheRegistryChangedIsLookedUpAgain) {
    Node* stage = Template::Parse(kStage)->Instantiate();
    auto& said = stage->GetComponent<Announcer>()->said;
    // Gives the event a chance to look its methods up while Ear is registered, so the next call
    // would expose a lookup kept past the removal.
    said.Invoke("one", 1);
    // Their type gone (B's through its base), the ears hear nothing, the method's entry gone with
    // it; registered again, they hear.
    ASSERT_TRUE(TypeRegistry::Remove("Ear"));
    said.Invoke("two", 2);
    TypeRegistry::Reset();
    said.Invoke("three", 3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A one 1", "B one 1", "A three 3", "B three 3"}));
}

TEST_F(SerializableEventTest, ListenersTheTargetCannotTakeAreErrors) {
    struct Case {
        const char* calls;
        const char* message;
    };
    // The messages carry the index of the failing call: in the second case calls[0] is valid and
    // calls[1] is blamed.
    const Case cases[] = {
        {R"([{"target": 4, "method": "Shout"}])",
         "Stage:Announcer.said.calls[0].method: type Ear has no event method Shout taking the event's arguments"},
        {R"([{"target": 4, "method": "Hear"}, {"target": 4, "method": "Count"}])",
         "Stage:Announcer.said.calls[1].method: type Ear has no event method Count taking the event's arguments"},
        {R"([{"target": 4, "method": "Poke"}])",
         "Stage:Announcer.said.calls[0].method: type Ear has no event method Poke taking the event's arguments"},
        {R"([{"target": 4}])", "Stage:Announcer.said.calls[0]: missing \"method\""},
        {R"([{"target": 9, "method": "Hear"}])", "Stage:Announcer.said.calls[0].target: unknown local id 9"},
        {R"({"target": 4})", "Stage:Announcer.said.calls: expected an array, got object"},
    };
    for (const Case& c : cases) {
        // The only local id in this tree is 4, which is why target 9 is reported as unknown.
        const std::string tree = std::string(R"({"name": "Stage", "components": [{"type": "Announcer", "data": {"said": {"calls": )") +
                                 c.calls + R"(}}}], "children": [{"name": "A", "components": [{"id": 4, "type": "Ear"}]}]})";
        try {
            Template::Parse(tree)->Instantiate();
            ADD_FAILURE() << "no error for " << c.calls;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.calls;
        }
    }
    // A failed instantiation must not leave a half-built Stage among the roots.
    EXPECT_TRUE(Node::Roots().empty());
}

TEST_F(SerializableEventTest, EventMethodsTakeExactlyTheEventsArguments) {
    const TypeInfo* ear = TypeRegistry::Of<Ear>();
    ASSERT_NE(ear, nullptr);
    const MethodInfo* hear = ear->FindMethod("Hear");
    EXPECT_EQ(hear->Arg(), ArgKind::Event);
    EXPECT_TRUE((hear->Takes<std::string, int>()));
    EXPECT_FALSE((hear->Takes<std::string, float>()));
    EXPECT_FALSE(ear->FindMethod("Poke")->Takes<>());  // a bound-argument method is no event method

    Node* node = Node::Create("N");
    Ear* e = node->AddComponent<Ear>();
    Announcer* other = node->AddComponent<Announcer>();
    // Argument types must match exactly: 1.5f is a float and is not converted to int, so the call
    // returns false and Hear does not run.
    EXPECT_FALSE(hear->Call(*e, std::string("x"), 1.5f));
    // Invoke is the route for bound-argument methods, so it refuses an event method.
    EXPECT_FALSE(hear->Invoke(*e));
    // The arguments fit here, but an Announcer is not an Ear.
    EXPECT_FALSE(hear->Call(*other, std::string("x"), 1));
    EXPECT_TRUE(hear->Call(*e, std::string("x"), 1));
    // One entry proves that the three refused calls had no effect.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"N x 1"}));
}

}  // namespace
}  // namespace Engine
