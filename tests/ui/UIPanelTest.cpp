/*
 * Checks how panels cover one another, how the visible lists follow, and what a UIPanel does by
 * itself: switching visibility, naming its node, fitting a safe area and being copied. The module
 * tests call Configure(), show and hide panels, then compare the log, the alpha values and the
 * lists. A panel's state and its visibility can differ, because not every hide runs a visibility
 * pass. The safe area tests share static screen values, which their fixture sets and restores.
 */
#include "ui/UIPanel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/Template.h"
#include "tests/ui/UIModuleFixture.h"

using namespace Corvane::UI;
using Testing::Log;
using Testing::UIModuleTest;

namespace {

const std::string Main = "ui/Main.asset", Tip = "ui/Tip.asset", Back = "ui/Back.asset", Full = "ui/Full.asset",
                  Note = "ui/Note.asset";

// Matches a whole line at any position, for checks where the order is not the point.
bool Has(const Log& log, const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

TEST_F(UIModuleTest, AFullScreenPanelOnPopHidesTheMidPanel) {
    Configure();
    ui->Show(Main);
    Take();
    ui->Show(Full);
    Log log = Take();
    EXPECT_EQ(Alpha(Main), 0.f);
    EXPECT_FALSE(ui->FindPanel(Main)->visible());
    EXPECT_TRUE(Has(log, "del.OnVisibleChange " + Main + " false"));
    EXPECT_TRUE(Has(log, "bridge.OnBecameInvisible " + Main));
    EXPECT_EQ(log.back(), "del.OnFullScreenCount true 1");
    EXPECT_EQ(Visible(), (std::vector<std::string>{Full}));

    ui->Hide(Full);
    log = Take();
    EXPECT_EQ(Alpha(Main), 1.f);
    EXPECT_TRUE(Has(log, "del.OnVisibleChange " + Main + " true"));
    EXPECT_EQ(log.back(), "del.OnFullScreenCount false 0");
    EXPECT_EQ(Visible(), (std::vector<std::string>{Main}));
}

TEST_F(UIModuleTest, HidingAPanelBelowItsLayersTopRunsNoVisibilityPass) {
    Configure();
    ui->Show(Main);
    ui->Show(Tip);
    Take();
    // Tip is shown above Main, so this hide leaves the layer's shown top as it was and the pass is
    // skipped. Main is in OnHide yet keeps alpha 1 until hiding Tip runs the pass for both.
    ui->Hide(Main);
    EXPECT_EQ(Take(), (Log{"bridge.OnHide " + Main, "del.OnPanelHide " + Main}));
    EXPECT_EQ(ui->FindPanel(Main)->lastState(), PanelState::OnHide);
    EXPECT_EQ(Alpha(Main), 1.f);  // until the next pass
    EXPECT_EQ(ui->GetLayerTopShow(1), ui->FindPanel(Tip));
    ui->Hide(Tip);
    EXPECT_EQ(Alpha(Main), 0.f);
    EXPECT_EQ(Alpha(Tip), 0.f);
}

// The count follows the calls, not the panel's state: showing one panel twice gives 2, and three
// hides then give 1, 0 and -1. The flag is true only while the count is above zero.
TEST_F(UIModuleTest, TheFullScreenCountFollowsEveryShowAndHide) {
    Configure();
    struct Step {
        bool show;
        const char* line;  // the count notice, or none
    } steps[] = {{true, "del.OnFullScreenCount true 1"},
                 {true, "del.OnFullScreenCount true 2"},
                 {false, "del.OnFullScreenCount true 1"},
                 {false, "del.OnFullScreenCount false 0"},
                 {false, "del.OnFullScreenCount false -1"}};
    for (const Step& s : steps) {
        if (s.show) ui->Show(Full);
        else ui->Hide(Full);
        Log log = Take();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), s.line);
    }
}

TEST_F(UIModuleTest, TopShownQueriesAndTheVisibleListUnderALayer) {
    Configure();
    for (const std::string& p : {Back, Main, Note}) ui->Show(p);
    EXPECT_EQ(ui->GetTopShow(), ui->FindPanel(Note));
    EXPECT_EQ(ui->GetLayerTopShow(0), ui->FindPanel(Back));
    EXPECT_EQ(ui->GetLayerTop(3), nullptr);
    EXPECT_EQ(Visible(), (std::vector<std::string>{Note, Main, Back}));
    struct Case {
        int layer;
        std::vector<std::string> under;
    } cases[] = {{0, {Back}}, {1, {Main, Back}}, {2, {Note, Main, Back}}, {5, {Note, Main, Back}}, {-1, {}}};
    // The layer asked for is included: Back is on 0, Main on 1 and Note on 2, so 1 gives Main and
    // Back. A number above them all gives the whole list, -1 an empty one.
    for (const Case& c : cases) {
        const auto& under = ui->GetVisibleListUnder(c.layer);
        EXPECT_EQ(std::vector<std::string>(under.begin(), under.end()), c.under) << c.layer;
    }
    ui->Hide(Note);
    ui->Hide(Main);
    Take();
    ui->Hide(Back);
    EXPECT_TRUE(Has(Take(), "del.OnTopShowChange 0 none"));
    EXPECT_EQ(ui->GetTopShow(), nullptr);
    EXPECT_TRUE(Visible().empty());
}

TEST_F(UIModuleTest, TheVisibleListsHeldStayCurrentAcrossShowsAndHides) {
    Configure();
    // Both references stay bound to lists the module keeps. The first is current after each step;
    // the second has to be refilled by another GetVisibleListUnder call before it is read.
    const auto& visible = ui->GetVisibleList();
    const auto& under = ui->GetVisibleListUnder(1);
    using Paths = std::vector<std::string>;
    struct Step {
        const std::string& path;
        bool show;
        Paths visible, under;
    } steps[] = {{Back, true, {Back}, {Back}},
                 {Main, true, {Main, Back}, {Main, Back}},
                 {Note, true, {Note, Main, Back}, {Main, Back}},
                 {Main, false, {Note, Back}, {Back}}};
    for (const Step& s : steps) {
        if (s.show) ui->Show(s.path);
        else ui->Hide(s.path);
        ui->GetVisibleListUnder(1);  // refills the list held above
        EXPECT_EQ(Paths(visible.begin(), visible.end()), s.visible) << s.path;
        EXPECT_EQ(Paths(under.begin(), under.end()), s.under) << s.path;
    }
}

TEST_F(UIModuleTest, SwitchVisibleAndThePanelsPathAndOrder) {
    Engine::Node* n = Engine::Node::Create("x");
    auto* panel = n->AddComponent<UIPanel>();
    EXPECT_TRUE(panel->visible());  // a new canvas group counts as visible
    // SwitchVisible returns whether it changed anything, so asking for the present state gives
    // false. Switching off clears interactable and blocksRaycasts along with alpha, or an unseen
    // panel could still take input.
    EXPECT_FALSE(panel->SwitchVisible(true));
    EXPECT_TRUE(panel->SwitchVisible(false));
    auto* group = n->GetComponent<Engine::CanvasGroup>();
    EXPECT_EQ(group->alpha(), 0.f);
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
    EXPECT_FALSE(panel->SwitchVisible(false));
    EXPECT_TRUE(panel->SwitchVisible(true));
    EXPECT_EQ(group->alpha(), 1.f);
    struct Case {
        const char* path;
        const char* node;
    } cases[] = {{"Assets/UI/Main.asset", "Main"}, {"Bag", "Bag"}, {"a/b.c/Shop.prefab", "Shop"}, {"x/.hidden", ""}};
    for (const Case& c : cases) {
        // The node is named by the text after the last slash, without its extension. The dot in
        // the folder "b.c" does not count, and "x/.hidden" leaves an empty name.
        panel->SetPath(c.path);
        EXPECT_EQ(panel->GetPath(), c.path);
        EXPECT_EQ(n->name(), c.node) << c.path;
    }
    EXPECT_EQ(panel->name(), n->name());
    EXPECT_EQ(panel->lastState(), PanelState::None);
    EXPECT_EQ(int(panel->adaptType), 60);
    EXPECT_EQ(n->AddComponent<UIPanel>(), nullptr);  // one per node
}

// Provides a rect stretched over its parent on a 1080 by 2400 screen. The safe area runs from y
// 100 to 2300, which leaves margins of 100 at the bottom and the top and none at the sides.
class SafeArea : public Testing::UIModuleTest {
protected:
    void SetUp() override {
        UIModuleTest::SetUp();
        Engine::Screen::SetResolution(1080, 2400);
        Configure();
        rect = Engine::Node::Create("Safe", CanvasNode()->Find("Mid"))->AddComponent<Engine::RectTransform>();
        rect->anchorMin({0, 0});
        rect->anchorMax({1, 1});
        rect->sizeDelta({0, 0});
        UIPanel::ScreenWidth(1080);
        UIPanel::ScreenHeight(2400);
        UIPanel::SafeArea({0, 100, 1080, 2200});
    }
    // These values are static in UIPanel and would carry over into later tests.
    void TearDown() override {
        UIPanel::ScreenWidth(float(Engine::Screen::width()));
        UIPanel::ScreenHeight(float(Engine::Screen::height()));
        UIPanel::SafeArea({});
        UIModuleTest::TearDown();
    }
    Engine::RectTransform* rect = nullptr;
};

TEST_F(SafeArea, BottomThenTopSeeTheSizeTheStepBeforeLeft) {
    UIPanel::AdaptNotchScreen(rect, AdaptType::Bottom | AdaptType::Top | AdaptType::Left | AdaptType::Right);
    EXPECT_FLOAT_EQ(rect->offsetMin().y, 100.f);
    // Bottom first lifts the lower edge by 100 / 2400 * 2400 = 100, leaving a height of 2300. Top
    // then takes the same share of what is left: 100 / 2400 * 2300 = 95.83. Swapping the two steps
    // would swap the two results.
    EXPECT_NEAR(rect->offsetMax().y, -(100.f / 2400.f) * 2300.f, 1e-3);
    EXPECT_NEAR(rect->offsetMax().y, -95.83f, 0.01);
    EXPECT_FLOAT_EQ(rect->offsetMin().x, 0.f);
    EXPECT_FLOAT_EQ(rect->offsetMax().x, 0.f);
}

TEST_F(SafeArea, UnsetFlagsAndAZeroScreenSideSkipTheirSteps) {
    UIPanel::AdaptNotchScreen(rect, AdaptType::Top);
    EXPECT_FLOAT_EQ(rect->offsetMin().y, 0.f);
    EXPECT_NEAR(rect->offsetMax().y, -100.f, 1e-3);  // the full 2400 high rect
    // Clears the first call's result, so the zeros below show that the second call moved nothing.
    // Margins are shares of the screen side, which a side of zero cannot give.
    rect->offsetMax({0, 0});
    UIPanel::ScreenHeight(0);
    UIPanel::ScreenWidth(0);
    UIPanel::AdaptNotchScreen(rect, AdaptType::Bottom | AdaptType::Top | AdaptType::Left | AdaptType::Right);
    EXPECT_EQ(rect->offsetMin(), Engine::Vector2(0, 0));
    EXPECT_EQ(rect->offsetMax(), Engine::Vector2(0, 0));
}

TEST_F(SafeArea, APanelWithARectAdaptsWhenEnabledAndAZeroSafeAreaReadsTheScreens) {
    UIPanel::SafeArea({});
    Engine::Screen::SetSafeArea({0, 50, 1080, 2300});
    EXPECT_EQ(UIPanel::SafeArea(), Engine::Rect(0, 50, 1080, 2300));
    Engine::Node* n = Engine::Node::Create("P", CanvasNode()->Find("Pop"));
    // Fitting happens on enable, so the node stays inactive until both fields are set. On an
    // active node the panel would be enabled before it had its rect.
    n->SetActive(false);
    auto* panel = n->AddComponent<UIPanel>();
    panel->adaptType = AdaptType::Bottom;
    panel->adaptRect = rect;
    n->SetActive(true);
    // The margin is 50 / 2400 * 2400 = 50. The rect lies under Mid and the panel under Pop, so
    // adaptRect need not belong to the panel's own children.
    EXPECT_FLOAT_EQ(rect->offsetMin().y, 50.f);
}


TEST_F(UIModuleTest, APanelCopiesWithItsTemplateAndItsFields) {
    Engine::Node* root = Engine::Node::Create("Shop");
    Engine::Node* safe = Engine::Node::Create("Safe", root);
    auto* rect = safe->AddComponent<Engine::RectTransform>();
    Engine::Node* row = Engine::Node::Create("Row", root);
    auto* panel = root->AddComponent<UIPanel>();
    panel->adaptType = AdaptType::Top;
    panel->adaptRect = rect;
    panel->Templates.push_back(row);
    panel->marks.push_back({row, "row", "Node"});
    Engine::Node* copy = Engine::Template::Instantiate(*root);
    auto* copied = copy->GetComponent<UIPanel>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->adaptType, AdaptType::Top);
    // References inside the copied tree must lead to the copy's own nodes. If this one still led
    // to the original, fitting the copy would move the original's rect.
    EXPECT_EQ(copied->adaptRect.Get(), copy->Find("Safe")->GetComponent<Engine::RectTransform>());
    ASSERT_EQ(copied->GetTemplates().size(), 1u);
    EXPECT_EQ(copied->GetTemplates()[0].Get(), copy->Find("Row"));
    EXPECT_EQ(copied->GetMarks()[0].fieldName, "row");
    EXPECT_EQ(copied->name(), "Shop");
}

}  // namespace
