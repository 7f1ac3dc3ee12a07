/*
 * Sends each panel's calls to one of several bridges. Subscribe offers the path to the bridges in
 * order and records the taker in a name map, which the life-cycle calls consult through Route, so
 * Subscribe has to come first. UnSubscribe drops the entry, after which calls for that path only
 * log an error. The map holds raw pointers, kept alive by the shared pointers in the bridge list,
 * which doesn't change after construction.
 */
#include "ui/MixedViewBridge.h"

#include <stdexcept>

#include "engine/core/Console.h"

namespace Corvane::UI {

namespace {
void NotSubscribed(std::string_view path) {
    Engine::Console::Error("the panel have not subscribe  panel name :" + std::string(path));
}
}  // namespace

MixedViewBridge::MixedViewBridge(std::vector<std::shared_ptr<IViewBridge>> bridges) : _bridges(std::move(bridges)) {
    // Refusing a none entry here lets Subscribe and Dispose call each bridge without a check.
    for (const auto& b : _bridges)
        if (b == nullptr) throw std::invalid_argument("MixedViewBridge: a bridge is none");
}

bool MixedViewBridge::Subscribe(std::string_view path, UIPanel* panel) {
    // The first true ends the search: if bridge A declines and B accepts, B gets the path's later
    // steps and bridges after B aren't asked.
    IViewBridge* accepted = nullptr;
    for (const auto& b : _bridges)
        if (b->Subscribe(path, panel)) {
            accepted = b.get();
            break;
        }
    if (accepted == nullptr) {
        Engine::Console::Error("can't Subscribe the panel with name " + std::string(path));
        return false;
    }
    if (_nameMap.find(path) != _nameMap.end()) {
        Engine::Console::Error("Same name, can't Subscribe the panel with name " + std::string(path));
        return false;
    }
    _nameMap.emplace(std::string(path), accepted);
    return true;
}

bool MixedViewBridge::UnSubscribe(std::string_view path) {
    auto it = _nameMap.find(path);
    if (it == _nameMap.end()) {
        NotSubscribed(path);
        return false;
    }
    // Copied out first because erase invalidates the iterator; the path is already unrouted when
    // the bridge's own UnSubscribe runs.
    IViewBridge* bridge = it->second;
    _nameMap.erase(it);
    return bridge->UnSubscribe(path);
}

IViewBridge* MixedViewBridge::Route(std::string_view path) const {
    auto it = _nameMap.find(path);
    if (it != _nameMap.end()) return it->second;
    NotSubscribed(path);
    return nullptr;
}

void MixedViewBridge::OnLoad(std::string_view path) {
    if (IViewBridge* b = Route(path)) b->OnLoad(path);
}
void MixedViewBridge::OnShow(std::string_view path) {
    if (IViewBridge* b = Route(path)) b->OnShow(path);
}
void MixedViewBridge::OnHide(std::string_view path) {
    if (IViewBridge* b = Route(path)) b->OnHide(path);
}
void MixedViewBridge::OnClose(std::string_view path) {
    if (IViewBridge* b = Route(path)) b->OnClose(path);
}
void MixedViewBridge::OnBecameVisible(std::string_view path) {
    if (IViewBridge* b = Route(path)) b->OnBecameVisible(path);
}
void MixedViewBridge::OnBecameInvisible(std::string_view path) {
    if (IViewBridge* b = Route(path)) b->OnBecameInvisible(path);
}
void MixedViewBridge::OnHideAsync(std::string_view path, const PanelAsyncOperationHandle& operation) {
    if (IViewBridge* b = Route(path)) b->OnHideAsync(path, operation);
}
void MixedViewBridge::OnCloseAsync(std::string_view path, const PanelAsyncOperationHandle& operation) {
    if (IViewBridge* b = Route(path)) b->OnCloseAsync(path, operation);
}

void MixedViewBridge::Dispose() {
    for (const auto& b : _bridges) b->Dispose();
}

}  // namespace Corvane::UI

