/*
 * Keeps two tables by panel path: factories, filled once at construction, and live views, filled
 * by Subscribe and emptied by UnSubscribe. A step call looks its path up among the live views and
 * forwards to the view's IUIView side; a path without a view is skipped silently. So Subscribe
 * must succeed before a panel's first step.
 */
#include "ui/ViewBridge.h"

#include <stdexcept>

#include "engine/core/Console.h"

namespace Corvane::UI {

ViewBridge::ViewBridge(const std::vector<ViewTypeMap>& maps) {
    // Keys are unique within one map, so a clash means that two maps list the same path.
    for (const ViewTypeMap& map : maps)
        for (const auto& [path, factory] : map)
            if (!_typemap.emplace(path, factory).second)
                throw std::invalid_argument("The view type of " + path + " is given twice");
}

bool ViewBridge::Subscribe(std::string_view path, UIPanel* panel) {
    // A second subscription leaves the first view and its panel binding in place.
    if (_views.find(path) != _views.end()) {
        Engine::Console::Error("Have Subscribe Panel Name: " + std::string(path) + " ready");
        return false;
    }
    auto type = _typemap.find(path);
    if (type == _typemap.end()) {
        Engine::Console::Error("Panel Subscribe Failed : No View Script " + std::string(path));
        return false;
    }
    std::shared_ptr<UIView> view = type->second();
    // Binding comes before storing, so steps for this path find no view until it has its panel.
    view->SetPanel(panel);
    _views.emplace(std::string(path), std::move(view));
    return true;
}

// Drops only the table's reference and runs no OnClose; a view unsubscribed from within its own
// step lives until that step returns.
bool ViewBridge::UnSubscribe(std::string_view path) {
    auto it = _views.find(path);
    if (it == _views.end()) return false;
    _views.erase(it);
    return true;
}

std::shared_ptr<UIView> ViewBridge::ViewOf(std::string_view path) const {
    auto it = _views.find(path);
    return it == _views.end() ? nullptr : it->second;
}

// The temporary shared pointer ends here, so the result stays valid only while something else,
// normally the table, owns the view.
UIView* ViewBridge::FindView(std::string_view path) const { return ViewOf(path).get(); }

void ViewBridge::OnLoad(std::string_view path) {
    if (auto v = ViewOf(path)) v->AsUIView().OnLoad();
}
void ViewBridge::OnShow(std::string_view path) {
    if (auto v = ViewOf(path)) v->AsUIView().OnShow();
}
void ViewBridge::OnHide(std::string_view path) {
    if (auto v = ViewOf(path)) v->AsUIView().OnHide();
}
// The view stays subscribed after closing, until UnSubscribe removes it.
void ViewBridge::OnClose(std::string_view path) {
    if (auto v = ViewOf(path)) v->AsUIView().OnClose();
}
void ViewBridge::OnBecameVisible(std::string_view path) {
    if (auto v = ViewOf(path)) v->AsUIView().OnBecameVisible();
}
void ViewBridge::OnBecameInvisible(std::string_view path) {
    if (auto v = ViewOf(path)) v->AsUIView().OnBecameInvisible();
}
void ViewBridge::OnHideAsync(std::string_view path, const PanelAsyncOperationHandle& operation) {
    if (auto v = ViewOf(path)) v->AsUIView().OnHideAsync(operation);
}
void ViewBridge::OnCloseAsync(std::string_view path, const PanelAsyncOperationHandle& operation) {
    if (auto v = ViewOf(path)) v->AsUIView().OnCloseAsync(operation);
}

}  // namespace Corvane::UI
