// IUIDelegate: the game's optional listener of the UI module's panel notifications. A path of
// none (no panel) arrives as an empty view. Every call runs inside a module operation.
#pragma once

#include <string_view>

namespace Corvane::UI {

class IUIDelegate {
public:
    virtual ~IUIDelegate() = default;
    virtual void OnFullScreenCount(bool hide, int count) = 0;               // hide = count > 0
    virtual void OnLayerTopChange(int layer, std::string_view path) = 0;      // the operation's layer
    virtual void OnTopShowChange(int layer, std::string_view path) = 0;       // (0, none) when nothing is shown
    virtual void OnLayerTopShowChange(int layer, std::string_view path) = 0;  // the operation's layer
    virtual void OnVisibleChange(std::string_view path, bool visible) = 0;
    virtual void OnPanelClose(std::string_view path) = 0;  // after the panel is destroyed and forgotten
    virtual void OnPanelHide(std::string_view path) = 0;
    virtual void OnPanelLoad(std::string_view path) = 0;
    virtual void OnPanelShow(std::string_view path) = 0;
    virtual void OnClosePanelAsync(std::string_view path) = 0;
    virtual void OnHidePanelAsync(std::string_view path) = 0;
    virtual void OnShowPanelRequest(std::string_view path) = 0;  // first of all in Show
};

}  // namespace Corvane::UI
