// MixedViewBridge: several bridges in priority order; each path goes to the first bridge that
// accepts it, and its later steps go to that bridge. Error lines go to the console's error
// channel.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/StringMap.h"
#include "ui/IViewBridge.h"

namespace Corvane::UI {

class MixedViewBridge : public IViewBridge {
public:
    explicit MixedViewBridge(std::vector<std::shared_ptr<IViewBridge>> bridges);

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
    void Dispose() override;  // each bridge in order

private:
    // The bridge that accepted path; none, with the error line, when none did.
    IViewBridge* Route(std::string_view path) const;

    std::vector<std::shared_ptr<IViewBridge>> _bridges;
    Engine::StringMap<IViewBridge*> _nameMap;
};

}  // namespace Corvane::UI
