// Callbacks that show, hide or close panels while the module is inside an operation (run these
// under ASan).
#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "tests/ui/UIModuleFixture.h"
#include "ui/UIEventHelper.h"
#include "ui/UIView.h"
#include "ui/ViewBridge.h"

using namespace Corvane::UI;
using Testing::Log;
using Testing::UIModuleTest;

namespace {

const std::string Main = "ui/Main.asset", Tip = "ui/Tip.asset", Back = "ui/Back.asset", Full = "ui/Full.asset";

UIModule* module = nullptr;  // the module the view below closes its panel through

// A panel view whose close button closes its own panel.
class CloseButtonView : public UIView {
public:
    Engine::Button* button = nullptr;

protected:
    void InitComponents() override {
        Engine::Node* n = Engine::Node::Create("Close", node());
        n->AddComponent<Engine::RectTransform>();
        button = n->AddComponent<Engine::Button>();
        UIEventHelper::BindButton(this, button, [this] { module->Close(panel()->GetPath()); });
    }
    void OnLoad() override {}
    void OnShow() override {}
    void OnHide() override {}
    void OnClose() override {}
};

class Reentry : public UIModuleTest {
protected:
    void SetUp() override {
        UIModuleTest::SetUp();
        module = ui.get();
    }
    void TearDown() override {
        module = nullptr;
        UIModuleTest::TearDown();
    }
    int Closes(const Log& log, const std::string& path) {
        return int(std::count(log.begin(), log.end(), "del.OnPanelClose " + path));
    }
};

TEST_F(Reentry, AButtonHandlerClosesItsOwnPanel) {
    auto views = std::make_shared<ViewBridge>(
        std::vector<ViewBridge::ViewTypeMap>{{{Main, ViewBridge::ViewType<CloseButtonView>()}}});
    ui->SetAsset(loader);
    ui->SetBridge(views);
    ui->SetUIDelegate(del);
    ui->CreateCanvas();
    ui->Show(Main);
    auto* view = static_cast<CloseButtonView*>(views->FindView(Main));
    ASSERT_NE(view, nullptr);
    Engine::Button* button = view->button;
    Take();
    button->OnPointerClick();  // the view is cleared and dropped inside its own handler
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
    EXPECT_EQ(views->FindView(Main), nullptr);
    EXPECT_EQ(Closes(Take(), Main), 1);
    Testing::StepFrame();
    ui->Show(Main);  // and it comes back with a new view
    EXPECT_NE(views->FindView(Main), nullptr);
}

TEST_F(Reentry, ADelegateClosesPanelsDuringTheVisibilityPass) {
    Configure();
    for (const std::string& p : {Back, Main, Tip}) ui->Show(p);
    bool once = false;
    del->onVisibleChange = [&](std::string_view p, bool visible) {
        if (!visible && p == Tip && !once) {
            once = true;
            ui->Close(Main);
            ui->Close(Back);
            ui->Close(Tip);
        }
    };
    ui->Show(Full);  // makes the three invisible, the first notice closes them all
    Log log = Take();
    for (const std::string& p : {Main, Back, Tip}) {
        EXPECT_FALSE(ui->GetIsPanelOpen(p)) << p;
        EXPECT_EQ(Closes(log, p), 1) << p;
    }
    EXPECT_TRUE(ui->GetIsPanelOpen(Full));
    EXPECT_EQ(ui->GetTopShow(), ui->FindPanel(Full));
    del->onVisibleChange = nullptr;
    ui->Hide(Full);
    EXPECT_TRUE(ui->GetVisibleList().empty());
}

TEST_F(Reentry, CloseAllFromOnPanelCloseClosesEachPanelOnce) {
    Configure();
    for (const std::string& p : {Main, Tip, Back, Full}) ui->Show(p);
    bool inside = false;
    del->onPanelClose = [&](std::string_view) {
        if (inside) return;
        inside = true;
        ui->CloseAll();
    };
    Take();
    ui->CloseAll();
    Log log = Take();
    for (const std::string& p : {Main, Tip, Back, Full}) {
        EXPECT_FALSE(ui->GetIsPanelOpen(p)) << p;
        EXPECT_EQ(Closes(log, p), 1) << p;
    }
    EXPECT_EQ(ui->GetTopShow(), nullptr);
    inside = true;
    ui->Show(Main);
    ui->Close(Main);  // nothing left over from the nested closes
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
}

TEST_F(Reentry, APendingCloseWhoseCloseShowsAndClosesAgain) {
    Configure();
    ui->Show(Main);
    ui->Show(Tip);
    PanelAsyncOperationHandle a = ui->CloseAsync(Main);
    PanelAsyncOperationHandle b = ui->HideAsync(Tip);
    del->onPanelClose = [&](std::string_view p) {
        if (p == Main) {
            ui->CloseAsync(Tip).SetComplete();  // joins the pending list while it is walked
            ui->Close(Tip);
        }
    };
    a.SetComplete();
    b.SetComplete();
    Frame();
    Frame();
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
    EXPECT_FALSE(ui->GetIsPanelOpen(Tip));
    Frame();
}

}  // namespace
