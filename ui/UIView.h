// UIView: the view of a panel. The view bridge hands it the panel's life-cycle steps through
// its IUIView side (AsUIView); a close runs the view's OnClose, clears it, then AfterOnClose.
// The default asynchronous hide and close leave the operation pending: a view that hides or
// closes with an animation overrides them and completes the operation when it is done.
#pragma once

#include "engine/core/Ref.h"
#include "ui/NodeView.h"
#include "ui/PanelAsyncOperation.h"

namespace Corvane::UI {

class UIPanel;

class IUIView {
public:
    virtual ~IUIView() = default;
    virtual void OnLoad() = 0;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    virtual void OnClose() = 0;
    virtual void OnBecameVisible() = 0;
    virtual void OnBecameInvisible() = 0;
    virtual void OnHideAsync(const PanelAsyncOperationHandle& operation) = 0;
    virtual void OnCloseAsync(const PanelAsyncOperationHandle& operation) = 0;
};

class UIView : public NodeView {
public:
    UIPanel* panel() const;
    void SetPanel(UIPanel* panel);  // then binds to the panel's node

    // The calls a view bridge makes.
    IUIView& AsUIView() { return calls_; }

protected:
    virtual void OnLoad() = 0;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    virtual void OnClose() = 0;
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnHideAsync(const PanelAsyncOperationHandle& /*operation*/) {}
    virtual void OnCloseAsync(const PanelAsyncOperationHandle& /*operation*/) {}
    virtual void AfterOnClose() {}

private:
    class Calls final : public IUIView {
    public:
        explicit Calls(UIView& view) : v(view) {}
        void OnLoad() override { v.OnLoad(); }
        void OnShow() override { v.OnShow(); }
        void OnHide() override { v.OnHide(); }
        void OnClose() override;
        void OnBecameVisible() override { v.OnBecameVisible(); }
        void OnBecameInvisible() override { v.OnBecameInvisible(); }
        void OnHideAsync(const PanelAsyncOperationHandle& op) override { v.OnHideAsync(op); }
        void OnCloseAsync(const PanelAsyncOperationHandle& op) override { v.OnCloseAsync(op); }

    private:
        UIView& v;
    };

    Engine::Ref<UIPanel> panel_;
    Calls calls_{*this};
};

}  // namespace Corvane::UI
