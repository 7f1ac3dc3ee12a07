/*
 * Binds handlers to control events under an owner, fires the events by hand and checks that
 * disposing the owner detaches them. Handlers append to one string log that is compared whole, so
 * a wrong order or a repeated call fails as surely as a missing one. UIEventHelper is used through
 * static calls and holds bindings between them, so the fixture resets it around each test. The
 * later tests cover bad arguments, and disposal or binding from inside a handler that is already
 * running.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/UiFixture.h"
#include "ui/UIEventHelper.h"

namespace {

using namespace Engine;
using Corvane::UI::IUIEventOwner;
using Corvane::UI::UIEventHelper;

class UIEventHelperTest : public Testing::UiTest {
protected:
    // The base fixture is set up first and torn down last, so the reset and the button creation
    // both happen inside it.
    void SetUp() override {
        Testing::UiTest::SetUp();
        UIEventHelper::Reset();
        button = Node::Create("Button")->AddComponent<Button>();
    }
    // Some tests end with bindings still held, as OwnersOfOneControlAreIndependent does for
    // `other`. Their lambdas capture this fixture, so they must be dropped before it is destroyed.
    void TearDown() override {
        UIEventHelper::Reset();
        Testing::UiTest::TearDown();
    }

    // Used by address alone: bindings are grouped under &owner or &other.
    IUIEventOwner owner, other;
    Button* button = nullptr;
    std::vector<std::string> log;
};

// A second binding on the same button and owner adds to the first instead of replacing it. The
// click after disposal would make the log longer than {a, b} if either listener were left.
TEST_F(UIEventHelperTest, TwoBindingsOnOneButtonFireUntilDisposed) {
    UIEventHelper::BindButton(&owner, button, [this] { log.push_back("a"); });
    UIEventHelper::BindButton(&owner, button, [this] { log.push_back("b"); });
    button->OnPointerClick();
    UIEventHelper::DisposeUIEvents(&owner);
    button->OnPointerClick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(button->onClick.listenerCount(), 0u);
}

TEST_F(UIEventHelperTest, CustomBindingRunsAddAtOnceAndRemoveOnDispose) {
    UIEventHelper::Bind(&owner, [this] { log.push_back("add"); }, [this] { log.push_back("remove"); });
    UIEventHelper::Bind(&owner, nullptr, nullptr);  // both may be none
    // Checked before disposal: add has run inside Bind, remove has not, and the binding with two
    // nulls logged nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"add"}));
    UIEventHelper::DisposeUIEvents(&owner);
    EXPECT_EQ(log, (std::vector<std::string>{"add", "remove"}));
}

TEST_F(UIEventHelperTest, DisposalRunsInReverseOrderAndOnlyOnce) {
    // Capturing the pointer by value is enough, because string literals outlive the loop.
    for (const char* name : {"1", "2", "3"})
        UIEventHelper::Bind(&owner, nullptr, [this, name] { log.push_back(name); });
    UIEventHelper::DisposeUIEvents(&owner);
    UIEventHelper::DisposeUIEvents(&owner);  // nothing left
    UIEventHelper::DisposeUIEvents(&other);  // never bound
    EXPECT_EQ(log, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(UIEventHelper::BindingCount(&owner), 0u);
}

TEST_F(UIEventHelperTest, OwnersOfOneControlAreIndependent) {
    UIEventHelper::BindButton(&owner, button, [this] { log.push_back("owner"); });
    UIEventHelper::BindButton(&other, button, [this] { log.push_back("other"); });
    UIEventHelper::DisposeUIEvents(&owner);
    button->OnPointerClick();
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(UIEventHelperTest, EveryControlEventBinds) {
    Node* node = Node::Create("Controls");
    Toggle* toggle = node->AddComponent<Toggle>();
    Slider* slider = Node::Create("Slider")->AddComponent<Slider>();
    TextInput* input = Node::Create("Input")->AddComponent<TextInput>();
    UIEventHelper::BindToggle(&owner, toggle, [this](bool on) { log.push_back(on ? "on" : "off"); });
    // The value is logged as whole tenths, so 0.5 gives "5".
    UIEventHelper::BindSlider(&owner, slider, [this](float v) { log.push_back(std::to_string(int(v * 10))); });
    UIEventHelper::BindInputField(&owner, input, [this](const std::string& s) { log.push_back("text " + s); });
    UIEventHelper::BindOnEndEdit(&owner, input, [this](const std::string& s) { log.push_back("end " + s); });
    // This event lives on the test's stack while its address is bound, so the owner has to be
    // disposed before the body ends.
    UIEvent<> custom;
    UIEventHelper::Bind(&owner, node, &custom, [this] { log.push_back("custom"); });
    toggle->isOn(false);
    slider->value(0.5f);
    input->text("hi");
    input->EndEdit();
    custom.Invoke();
    // The two bindings on the text input count separately: toggle, slider, text, end edit and
    // custom make 5.
    EXPECT_EQ(UIEventHelper::BindingCount(&owner), 5u);
    UIEventHelper::DisposeUIEvents(&owner);
    // These values differ from the ones set above, so a listener still attached would see a real
    // change and lengthen the log.
    toggle->isOn(true);
    slider->value(0.7f);
    input->text("ho");
    input->EndEdit();
    custom.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"off", "5", "text hi", "end hi", "custom"}));
}

TEST_F(UIEventHelperTest, NoneOwnerControlOrEventThrowsBeforeAnythingIsAdded) {
    Button* gone = Node::Create("Gone")->AddComponent<Button>();
    // The pointer stays non-null after this. No frame is stepped, so the object is destroyed but
    // not yet freed when BindButton looks at it.
    Object::Destroy(gone);
    UIEvent<> e;
    bool added = false;
    EXPECT_THROW(UIEventHelper::Bind(nullptr, [&] { added = true; }, nullptr), std::invalid_argument);
    EXPECT_THROW(UIEventHelper::BindButton(nullptr, button, [] {}), std::invalid_argument);
    EXPECT_THROW(UIEventHelper::BindButton(&owner, nullptr, [] {}), std::invalid_argument);
    EXPECT_THROW(UIEventHelper::BindButton(&owner, gone, [] {}), std::invalid_argument);
    // The cast gives the null an event type, which selects the overload taking a control and an
    // event.
    EXPECT_THROW(UIEventHelper::Bind(&owner, button, static_cast<UIEvent<>*>(nullptr), [] {}), std::invalid_argument);
    EXPECT_THROW(UIEventHelper::BindSlider(&owner, nullptr, [](float) {}), std::invalid_argument);
    EXPECT_FALSE(added);
    EXPECT_EQ(button->onClick.listenerCount(), 0u);
    EXPECT_EQ(UIEventHelper::BindingCount(&owner), 0u);
}

// Disposal happens while the button is still calling its listeners. The second one was attached
// when the click began, yet must not run, and the second click must find nothing.
TEST_F(UIEventHelperTest, ClickHandlerThatDisposesItsOwnerStopsTheSecondListener) {
    UIEventHelper::BindButton(&owner, button, [this] {
        log.push_back("first");
        UIEventHelper::DisposeUIEvents(&owner);
    });
    UIEventHelper::BindButton(&owner, button, [this] { log.push_back("second"); });
    button->OnPointerClick();
    button->OnPointerClick();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(UIEventHelperTest, RemoveThatBindsStartsANewListAndOneThatDisposesFindsNone) {
    // Bound first, so it runs last. By then the owner's old list is detached, and the button
    // binding made here goes into a new one.
    UIEventHelper::Bind(&owner, nullptr, [this] {
        log.push_back("rebind");
        UIEventHelper::BindButton(&owner, button, [this] { log.push_back("click"); });
    });
    UIEventHelper::Bind(&owner, nullptr, [this] {
        log.push_back("dispose again");
        UIEventHelper::DisposeUIEvents(&owner);  // the list has left the owner already
    });
    UIEventHelper::DisposeUIEvents(&owner);  // the last record first: dispose again, then rebind
    EXPECT_EQ(UIEventHelper::BindingCount(&owner), 1u);  // the new binding is kept
    button->OnPointerClick();
    UIEventHelper::DisposeUIEvents(&owner);
    button->OnPointerClick();
    EXPECT_EQ(log, (std::vector<std::string>{"dispose again", "rebind", "click"}));

    // The records went back to their pools once: the next binds take each of them once.
    UIEventHelper::Bind(&owner, nullptr, [this] { log.push_back("x"); });
    UIEventHelper::Bind(&owner, nullptr, [this] { log.push_back("y"); });
    UIEventHelper::Bind(&owner, nullptr, [this] { log.push_back("z"); });
    UIEventHelper::DisposeUIEvents(&owner);
    // The log still holds three earlier lines, so just the tail is compared. A record returned to
    // its pool twice could serve two of these binds, and one of the three letters would be lost.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), (std::vector<std::string>{"z", "y", "x"}));
}

TEST_F(UIEventHelperTest, ButtonDestroyedBeforeItsOwnerIsDisposed) {
    UIEventHelper::BindButton(&owner, button, [this] { log.push_back("click"); });
    // Destroying the node takes its button along. The owner's record then points at a control that
    // no longer exists, which disposal has to cope with.
    Object::Destroy(button->node());
    Testing::StepFrame();  // the button is freed
    UIEventHelper::DisposeUIEvents(&owner);  // reaches nothing
    EXPECT_EQ(UIEventHelper::BindingCount(&owner), 0u);
    EXPECT_TRUE(log.empty());
}

}  // namespace
