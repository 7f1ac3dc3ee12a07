// AOTView and AOTWidget: the view bases of game code. Clearing one also stops the timers and
// the tweens that it owns, after the base hook: timers first, then tweens.
#pragma once

#include "ui/NodeView.h"
#include "ui/UIView.h"

namespace AOT {

// The panel view base.
class AOTView : public Corvane::UI::UIView {
protected:
    AOTView() = default;
    void OnClearFields() override;
};

// The widget (node view) base.
class AOTWidget : public Corvane::UI::NodeView {
protected:
    AOTWidget() = default;
    void OnClearFields() override;
};

}  // namespace AOT
