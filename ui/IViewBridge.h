// IViewBridge: connects each loaded panel to the game's view for it and passes the panel's
// life-cycle steps on. The module ignores the results of Subscribe and UnSubscribe.
#pragma once

#include <string_view>

#include "ui/PanelAsyncOperation.h"

namespace Corvane::UI {

class UIPanel;

class IViewBridge {
public:
    virtual ~IViewBridge() = default;
    virtual bool Subscribe(std::string_view path, UIPanel* panel) = 0;
    virtual bool UnSubscribe(std::string_view path) = 0;
    virtual void OnLoad(std::string_view path) = 0;
    virtual void OnShow(std::string_view path) = 0;
    virtual void OnHide(std::string_view path) = 0;
    virtual void OnClose(std::string_view path) = 0;
    virtual void OnBecameVisible(std::string_view path) = 0;
    virtual void OnBecameInvisible(std::string_view path) = 0;
    virtual void OnHideAsync(std::string_view path, const PanelAsyncOperationHandle& operation) = 0;
    virtual void OnCloseAsync(std::string_view path, const PanelAsyncOperationHandle& operation) = 0;
    virtual void Dispose() = 0;  // the module disposes its bridge when it is disposed
};

}  // namespace Corvane::UI
