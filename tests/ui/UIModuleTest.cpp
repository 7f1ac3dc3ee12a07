/*
 * Checks how the UI module sets up its canvas, switches input off and on, adapts its scaler and
 * ends. The tests run on the shared UIModuleTest fixture: Configure() brings the module to a built
 * canvas, while a test that needs another set-up changes loader or layerData first, because
 * CreateCanvas reads them. Calls that reach the recording loader or bridge leave lines in log, so
 * an empty or exact log also proves what did not happen. Raw node pointers are taken before the
 * call that may destroy them, and Engine::Ref handles tell afterwards whether the object is gone.
 */
#include "ui/UIModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/ui/Canvas.h"
#include "engine/ui/Raycaster.h"
#include "tests/ui/UIModuleFixture.h"
#include "ui/Empty4Raycast.h"

using namespace Corvane::UI;
using Testing::UIModuleTest;

namespace {

// The names keep the order of children(), so comparing them with a list checks the sibling order
// of the layers too.
std::vector<std::string> ChildNames(const Engine::Node* n) {
    std::vector<std::string> out;
    for (const Engine::Node* c : n->children()) out.push_back(c->name());
    return out;
}

// A canvas of the game's own, without a pointer raycaster (and, unless asked, without a scaler).
Engine::Canvas* GameCanvas(bool scaler = false) {
    Engine::Node* n = Engine::Node::Create("GameCanvas");
    n->AddComponent<Engine::RectTransform>();
    if (scaler) n->AddComponent<Engine::CanvasScaler>();
    return n->AddComponent<Engine::Canvas>();
}

TEST_F(UIModuleTest, DefaultLayersOnTheModulesOwnCanvasAndRefusingDisablesItsRaycaster) {
    Configure();
    Engine::Node* canvas = CanvasNode();
    EXPECT_EQ(canvas->name(), "UIModule");
    EXPECT_EQ(canvas->parent(), nullptr);
    EXPECT_EQ(ChildNames(canvas), (std::vector<std::string>{"Background", "Mid", "Pop", "Guide", "Toast", "Top"}));
    EXPECT_EQ(ui->canvas()->renderMode(), Engine::RenderMode::ScreenSpaceOverlay);
    EXPECT_NE(canvas->GetComponent<Engine::CanvasScaler>(), nullptr);
    // Anchors from (0, 0) to (1, 1) with a zero sizeDelta give the layer its parent's full size,
    // so the width must equal the screen's.
    auto* layer = canvas->Find("Pop")->GetComponent<Engine::RectTransform>();
    EXPECT_EQ(layer->anchorMin(), Engine::Vector2(0, 0));
    EXPECT_EQ(layer->anchorMax(), Engine::Vector2(1, 1));
    EXPECT_EQ(layer->sizeDelta(), Engine::Vector2(0, 0));
    EXPECT_EQ(layer->rect().width, float(Engine::Screen::width()));  // stretched over the canvas

    // The module's own canvas brings a raycaster, so refusing input toggles that component and no
    // blocker child is added; the six names above are the whole list.
    auto* raycaster = canvas->GetComponent<Engine::GraphicRaycaster>();
    ASSERT_NE(raycaster, nullptr);
    EXPECT_TRUE(raycaster->enabled());
    ui->RefuseRayCast();
    EXPECT_FALSE(raycaster->enabled());
    ui->AcceptRayCast();
    EXPECT_TRUE(raycaster->enabled());
    EXPECT_EQ(ui->GetLayerNames().size(), 6u);
    // Indices count from zero in list order: Background 0, Mid 1, Pop 2, Guide 3, Toast 4, Top 5.
    EXPECT_EQ(ui->LayerNameToIndex("Toast"), 4);
    EXPECT_EQ(ui->GetLayerName(2), "Pop");
    EXPECT_TRUE(log.empty());
}

TEST_F(UIModuleTest, ALoaderCanvasWithoutRaycasterGetsTheBlockerAndForcedRefusalOutlastsAccepts) {
    loader->canvas = GameCanvas();
    Configure();
    Engine::Node* canvas = CanvasNode();
    EXPECT_EQ(canvas, loader->canvas->node());
    EXPECT_EQ(canvas->name(), "UIModule");  // renamed after the module
    // Six layers plus the blocker, which sits at index 6, behind the last layer in the child list.
    ASSERT_EQ(canvas->childCount(), 7u);
    Engine::Node* last = canvas->GetChild(6);
    EXPECT_EQ(last->name(), "RayCast");
    auto* blocker = last->GetComponent<Empty4Raycast>();
    ASSERT_NE(blocker, nullptr);
    EXPECT_FALSE(blocker->raycastTarget());

    // The steps share one module, so each result depends on those before it. A forced refusal in
    // step three holds through two plain accepts and ends only with ForceAcceptRayCast; the last
    // two steps show that the plain pair works again afterwards. The blocker refuses input by
    // being a raycast target, hence raycastTarget() equals refused.
    struct Step {
        void (UIModule::*call)();
        bool refused;
    } steps[] = {{&UIModule::RefuseRayCast, true},       {&UIModule::AcceptRayCast, false},
                 {&UIModule::ForceRefuseRayCast, true},  {&UIModule::AcceptRayCast, true},
                 {&UIModule::RefuseRayCast, true},       {&UIModule::AcceptRayCast, true},
                 {&UIModule::ForceAcceptRayCast, false}, {&UIModule::RefuseRayCast, true},
                 {&UIModule::AcceptRayCast, false}};
    int i = 0;
    for (const Step& s : steps) {
        (ui.get()->*s.call)();
        EXPECT_EQ(blocker->raycastTarget(), s.refused) << "step " << i++;
    }
}

TEST_F(UIModuleTest, CreateCanvasRefusesBadSetUpsBeforeBuildingAnything) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;  // none: only the type is checked
    };
    // The lambdas reach the fixture's members through this, so each one works on the objects that
    // the SetUp call in the loop has just made.
    std::vector<Case> cases = {
        {"no loader", [] {}, "Please Set UILoader First"},
        {"no layer data",
         [&] { ui->SetAsset(std::make_shared<Testing::TestLoader>(nullptr, &table, log)); },
         "UIAsset layer can not be null"},
        {"a repeated layer name",
         [&] {
             layerData->layers = {"Low", "Mid", "Low"};
             ui->SetAsset(loader);
         },
         "The layer name Low is listed twice"},
        {"a RayCast layer on a canvas without raycaster",
         [&] {
             // The name clashes only because this canvas has no raycaster, which makes the module
             // add a child named RayCast itself.
             layerData->layers = {"Low", "RayCast"};
             loader->canvas = GameCanvas();
             ui->SetAsset(loader);
         },
         "The layer name RayCast is taken by the input blocker"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run by hand, the pair gives each case a new module within one test, and it keeps the
        // framework's own SetUp and TearDown calls balanced.
        TearDown();
        SetUp();
        c.arrange();
        // Counted after arrange, since a case may itself create a canvas node without a parent.
        size_t roots = Engine::Node::Roots().size();
        try {
            ui->CreateCanvas();
            ADD_FAILURE() << "no throw";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(Engine::Node::Roots().size(), roots);
        EXPECT_EQ(ui->canvas(), nullptr);
        if (loader->canvas) {
            EXPECT_EQ(loader->canvas->node()->childCount(), 0u);
        }
    }
    // A second CreateCanvas on a configured module throws as well, and the first canvas keeps its
    // six layers.
    TearDown();
    SetUp();
    Configure();
    size_t roots = Engine::Node::Roots().size();
    EXPECT_THROW(ui->CreateCanvas(), std::logic_error);
    EXPECT_EQ(Engine::Node::Roots().size(), roots);
    EXPECT_EQ(CanvasNode()->childCount(), 6u);
}

TEST_F(UIModuleTest, ScalerMatchFollowsTheAspectRatioUnclamped) {
    Configure();
    auto* scaler = CanvasNode()->GetComponent<Engine::CanvasScaler>();
    // The match is (w / h - min) / (max - min). For 1080x1920 that is (0.5625 - 0.48) / 0.27 =
    // 0.3056; for 1080x2400 it is (0.45 - 0.48) / 0.27 = -0.1111, which stays below zero because
    // nothing clamps it.
    struct Case {
        int w, h;
        float min, max;
        float match;
    } cases[] = {{1080, 1920, 0.48f, 0.75f, 0.3056f},
                 {1536, 2048, 0.48f, 0.75f, 1.f},
                 {1080, 2400, 0.48f, 0.75f, -0.1111f},
                 {1000, 1000, 0.f, 2.f, 0.5f}};
    for (const Case& c : cases) {
        Engine::Screen::SetResolution(c.w, c.h);
        ui->AdaptScreenByCanvasScaler(c.min, c.max);
        EXPECT_NEAR(scaler->matchWidthOrHeight(), c.match, 1e-4) << c.w << "x" << c.h;
    }
    // At the ratio 1 left by the last case the formula would be 0.4 / 0; the match must read 0.5,
    // as that case left it.
    ui->AdaptScreenByCanvasScaler(0.6f, 0.6f);  // equal bounds: nothing to divide by
    EXPECT_NEAR(scaler->matchWidthOrHeight(), 0.5f, 1e-6);
    EXPECT_TRUE(std::isfinite(scaler->matchWidthOrHeight()));
}

TEST_F(UIModuleTest, TheScalerNeedsACanvasAndAScaler) {
    EXPECT_THROW(ui->AdaptScreenByCanvasScaler(), std::logic_error);
    loader->canvas = GameCanvas(false);
    Configure();
    EXPECT_THROW(ui->AdaptScreenByCanvasScaler(), std::logic_error);
}

TEST_F(UIModuleTest, DisposingDisposesTheBridgeAndDestroysEvenALoaderCanvasWithoutClosingPanels) {
    loader->canvas = GameCanvas(true);
    Configure();
    ui->Show("ui/Main.asset");
    Engine::Node* canvas = CanvasNode();
    UIPanel* panel = ui->FindPanel("ui/Main.asset");
    Engine::Ref<Engine::Node> canvasRef(canvas);
    Engine::Ref<UIPanel> panelRef(panel);
    // Cleared so that the comparison sees only what Dispose causes: no hide or close step and no
    // loader.DestroyPanel line, although the panel dies with the canvas.
    log.clear();
    ui->Dispose();
    EXPECT_EQ(log, (Testing::Log{"bridge.Dispose"}));
    EXPECT_FALSE(canvasRef);
    EXPECT_FALSE(panelRef);
    EXPECT_TRUE(ui->GetIsPanelOpen("ui/Main.asset"));  // the map is left as it is
    ui->Update();  // a disposed module is not ticked
}

TEST_F(UIModuleTest, MissingPartsAndBadLayersThrow) {
    EXPECT_THROW(ui->GetLayerNames(), std::logic_error);
    Configure();
    // Layer 9 lies past the last index, 5, so showing this panel must throw.
    table.datas.push_back({"ui/Far.asset", false, 9, false});
    loader = std::make_shared<Testing::TestLoader>(layerData, &table, log);
    ui->SetAsset(loader);
    EXPECT_THROW(ui->Show("ui/Far.asset"), std::out_of_range);
    EXPECT_THROW(ui->GetLayerTop(-1), std::out_of_range);
    EXPECT_THROW(ui->GetLayerName(6), std::out_of_range);
    Engine::Object::Destroy(layerData);
    EXPECT_TRUE(ui->GetLayerNames().empty());  // read through the layer data's handle
    // With the layer data gone even index 0 is a logic_error, unlike the out_of_range for a bad
    // index above.
    EXPECT_THROW(ui->GetLayerName(0), std::logic_error);
    EXPECT_EQ(ui->GetTopShow(), nullptr);
    ui->SetAsset(nullptr);
    EXPECT_THROW(ui->Show("ui/Main.asset"), std::logic_error);
    EXPECT_THROW(ui->GetPanelLayer("ui/Main.asset"), std::logic_error);
}

}  // namespace
