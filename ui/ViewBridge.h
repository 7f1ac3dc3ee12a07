// ViewBridge: makes one UIView per subscribed panel path from a table of view types and passes
// the panel's steps on to it. Error lines go to the console's error channel.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/StringMap.h"
#include "ui/IViewBridge.h"
#include "ui/UIView.h"

namespace Corvane::UI {

class ViewBridge : public IViewBridge {
public:
    // A view type: makes a new view of its class (ViewType<MyView>()).
    using ViewFactory = std::shared_ptr<UIView> (*)();
    using ViewTypeMap = std::unordered_map<std::string, ViewFactory>;
    template <class T>
    static ViewFactory ViewType() {
        static_assert(std::is_base_of_v<UIView, T>, "view types derive from UIView");
        return [] { return std::shared_ptr<UIView>(std::make_shared<T>()); };
    }

    // Every entry of every map in order; std::invalid_argument for a path given twice.
    explicit ViewBridge(const std::vector<ViewTypeMap>& maps = {});

    bool Subscribe(std::string_view path, UIPanel* panel) override;
    bool UnSubscribe(std::string_view path) override;
    void OnLoad(std::string_view path) override;
    void OnShow(std::string_view path) override;
    void OnHide(std::string_view path) override;
    void OnClose(std::string_view path) override;
    void OnBecameVisible(std::string_view path) override;
    void OnBecameInvisible(std::string_view path) override;
    void OnHideAsync(std::string_view path, const PanelAsyncOperationHandle& operation) override;
    void OnCloseAsync(std::string_view path, const PanelAsyncOperationHandle& operation) override;
    void Dispose() override {}

    UIView* FindView(std::string_view path) const;  // none for a path without a view

private:
    template <class V>
    using PathMap = Engine::StringMap<V>;

    // The path's view, held for the length of one call; none without one.
    std::shared_ptr<UIView> ViewOf(std::string_view path) const;

    PathMap<std::shared_ptr<UIView>> _views;
    PathMap<ViewFactory> _typemap;
};

}  // namespace Corvane::UI
