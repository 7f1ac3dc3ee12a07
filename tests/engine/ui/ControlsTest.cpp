#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "tests/common/UiFixture.h"

namespace {

using namespace Engine;

class ControlsTest : public Testing::UiTest {};

TEST(UIEvent, AddGivesATokenAndRemoveTakesIt) {
    UIEvent<int> e;
    std::vector<int> seen;
    ListenerToken a = e.AddListener([&](int v) { seen.push_back(v); });
    ListenerToken b = e.AddListener([&](int v) { seen.push_back(v * 10); });
    EXPECT_NE(a, b);
    // An empty function is not stored and yields token 0, which no real listener gets; removing 0
    // therefore finds nothing.
    EXPECT_EQ(e.AddListener(nullptr), 0u);
    e.Invoke(1);
    EXPECT_TRUE(e.RemoveListener(a));
    EXPECT_FALSE(e.RemoveListener(a));
    EXPECT_FALSE(e.RemoveListener(0));
    e.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(e.listenerCount(), 1u);
}

TEST(UIEvent, ListenersRemovedDuringADispatchAreSkippedAndKeptAlive) {
    UIEvent<> e;
    std::vector<std::string> seen;
    ListenerToken second = 0;
    auto owned = std::make_shared<std::string>("second");  // freed only if the listener is
    // self and second are captured by reference because their tokens are known only after
    // AddListener returns; both are set before the first Invoke.
    ListenerToken self = e.AddListener([&] {
        seen.push_back("first");
        e.RemoveListener(second);
        e.RemoveListener(self);  // the running listener removes itself
        // Uses the captured seen after the removal, so the closure must not be freed while it
        // runs.
        seen.push_back("first still runs");
        e.AddListener([&] { seen.push_back("added"); });
    });
    second = e.AddListener([&, owned] { seen.push_back(*owned); });
    e.Invoke();
    // "added" is missing because a listener added during a dispatch first runs in the next one.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "first still runs"}));
    e.Invoke();
    EXPECT_EQ(seen.back(), "added");
    EXPECT_EQ(e.listenerCount(), 1u);
    // The count would be 2 if the list still held the closure that captured the pointer.
    EXPECT_EQ(owned.use_count(), 1);  // the removed listener's copy is gone after the dispatch
}

TEST(UIEvent, RemoveAllDuringADispatchStopsTheRest) {
    UIEvent<> e;
    int calls = 0;
    e.AddListener([&] { ++calls; e.RemoveAllListeners(); });
    e.AddListener([&] { ++calls; });
    e.Invoke();
    e.Invoke();
    // The second Invoke finds an empty list, so the total stays at the single call from the first.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.listenerCount(), 0u);
}

TEST_F(ControlsTest, ValueEventsFireOnChangesOnly) {
    Node* node = Node::Create("controls");
    Toggle* toggle = node->AddComponent<Toggle>();
    std::vector<bool> flips;
    toggle->onValueChanged.AddListener([&](bool on) { flips.push_back(on); });
    // A new toggle is on, so this changes nothing and stays silent.
    toggle->isOn(true);  // already on
    toggle->isOn(false);
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(flips, (std::vector<bool>{false}));

    Slider* slider = Node::Create("slider")->AddComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->value(0.25f);
    slider->value(7);  // clamped to 1
    slider->value(1);
    slider->value(std::numeric_limits<float>::quiet_NaN());  // ignored
    // Raising the upper limit leaves the value at 1, and 1 is already whole, so neither this nor
    // the next line fires.
    slider->maxValue(10);
    slider->wholeNumbers(true);
    // Rounded to 3 before it is stored and reported.
    slider->value(2.6f);
    slider->minValue(5);  // pulls the value up
    // Each entry is the value after clamping and rounding, not the one passed in; the repeated 1
    // and the NaN leave no trace.
    EXPECT_EQ(values, (std::vector<float>{0.25f, 1, 3, 5}));

    TextInput* input = Node::Create("input")->AddComponent<TextInput>();
    std::vector<std::string> changes, ends;
    input->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    input->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
    input->text("a");
    input->text("a");
    input->text("ab");
    // Reports the final text once, apart from the change events.
    input->EndEdit();
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"ab"}));
}

// The first listener changes the control once, which dispatches again from inside; the second
// listener still gets the value the outer dispatch started with.
TEST_F(ControlsTest, EveryListenerOfADispatchGetsTheValueItStartedWith) {
    using Seen = std::vector<std::string>;
    struct Case {
        const char* control;
        void (*run)(Node* node, Seen& seen);
        Seen expected;
    };
    const Case cases[] = {
        {"toggle",
         [](Node* node, Seen& seen) {
             Toggle* t = node->AddComponent<Toggle>();
             t->SetIsOnWithoutNotify(false);
             t->onValueChanged.AddListener([&seen, t](bool on) {
                 seen.push_back(std::string("first ") + (on ? "on" : "off"));
                 if (on) t->isOn(false);
             });
             t->onValueChanged.AddListener(
                 [&seen](bool on) { seen.push_back(std::string("second ") + (on ? "on" : "off")); });
             t->isOn(true);
         },
         {"first on", "first off", "second off", "second on"}},
        {"slider",
         [](Node* node, Seen& seen) {
             Slider* s = node->AddComponent<Slider>();
             s->onValueChanged.AddListener([&seen, s](float v) {
                 seen.push_back("first " + std::to_string(v));
                 if (v < 1) s->value(1);
             });
             s->onValueChanged.AddListener([&seen](float v) { seen.push_back("second " + std::to_string(v)); });
             s->value(0.5f);
         },
         {"first 0.500000", "first 1.000000", "second 1.000000", "second 0.500000"}},
        {"text input, value changed",
         [](Node* node, Seen& seen) {
             TextInput* input = node->AddComponent<TextInput>();
             input->onValueChanged.AddListener([&seen, input](const std::string& s) {
                 seen.push_back("first " + s);
                 if (s == "typed") input->text("corrected by the first listener");
             });
             input->onValueChanged.AddListener([&seen](const std::string& s) { seen.push_back("second " + s); });
             input->text("typed");
         },
         {"first typed", "first corrected by the first listener", "second corrected by the first listener",
          "second typed"}},
        {"text input, end of editing",
         [](Node* node, Seen& seen) {
             TextInput* input = node->AddComponent<TextInput>();
             input->SetTextWithoutNotify("typed");
             input->onEndEdit.AddListener([&seen, input](const std::string& s) {
                 seen.push_back("first " + s);
                 input->SetTextWithoutNotify("cleared by the first listener");
             });
             input->onEndEdit.AddListener([&seen](const std::string& s) { seen.push_back("second " + s); });
             input->EndEdit();
         },
         {"first typed", "second typed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Seen seen;
        c.run(Node::Create(c.control), seen);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(ControlsTest, ButtonDestroyedByItsOwnClickFinishesTheDispatch) {
    Node* node = Node::Create("b");
    Button* button = node->AddComponent<Button>();
    int after = 0;
    button->onClick.AddListener([&] { Object::Destroy(node); });
    // Runs after the node was marked for destruction, so the button and its listener list must
    // still exist at this point.
    button->onClick.AddListener([&] { ++after; });
    button->OnPointerClick();
    EXPECT_EQ(after, 1);  // freed at the end of the frame, not under the dispatch
    // Lets the frame end so that the delayed destruction happens within this test.
    Testing::StepFrame();
}

}  // namespace
