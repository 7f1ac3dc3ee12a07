#include "ui/UIView.h"

#include "ui/UIPanel.h"

namespace Corvane::UI {

UIPanel* UIView::panel() const { return panel_.Get(); }

void UIView::SetPanel(UIPanel* target) {
    panel_ = target;
    SetNode(target ? target->node() : nullptr);
}

void UIView::Calls::OnClose() {
    std::shared_ptr<NodeView> keep = v.shared_from_this();  // the close may drop the bridge's view
    v.OnClose();
    v.ClearFields();
    v.AfterOnClose();
}

}  // namespace Corvane::UI
