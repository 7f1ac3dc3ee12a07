// LoadPanelAsyncOperation: the ticket handed to a UI loader for one asynchronous panel load,
// pooled by the module and reached through a generation-checked handle. The loader places the
// panel under parent() and calls SetValue; the module reads the ticket in its next frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/ObjectPool.h"
#include "engine/core/Ref.h"
#include "ui/PanelAsyncOperation.h"

namespace Engine {
class RectTransform;
}

namespace Corvane::UI {

class UIPanel;

class LoadPanelAsyncOperation : public IPoolObject, public Engine::Poolable {
public:
    Engine::Ref<UIPanel> value;                     // the loaded panel, or none
    Engine::Ref<Engine::RectTransform> parent;      // the layer node the panel goes under
    std::shared_ptr<ShowPanelAsyncOperation> show;  // the show operation waiting for this load

    bool isDone() const { return _isDone; }
    // The show operation's path; empty without one.
    std::string_view path() const { return show ? std::string_view(show->path) : std::string_view(); }
    void SetValue(UIPanel* panel);  // stores the panel and sets done

    std::uint32_t generation() const { return generation_; }

    // ---- IPoolObject: OnGet starts a new use and clears all but show
    bool valid() const override { return valid_; }
    void valid(bool v) override { valid_ = v; }
    void OnGet() override {
        ++generation_;
        Reset();
    }
    void OnSet() override {}
    void Reset() {
        _isDone = false;
        value.Reset();
        parent.Reset();
    }

private:
    bool _isDone = false;
    bool valid_ = false;
    std::uint32_t generation_ = 1;
};

// What a loader holds: done, none and inert once the module has taken the ticket back.
class LoadPanelAsyncOperationHandle {
public:
    LoadPanelAsyncOperationHandle() = default;
    explicit LoadPanelAsyncOperationHandle(const std::shared_ptr<LoadPanelAsyncOperation>& op) : op_(op) {}

    bool isDone() const {
        auto op = op_.Lock();
        return op == nullptr || op->isDone();
    }
    std::string_view path() const {
        auto op = op_.Lock();
        return op ? op->path() : std::string_view();
    }
    Engine::RectTransform* parent() const;
    void SetValue(UIPanel* panel) const {
        if (auto op = op_.Lock()) op->SetValue(panel);
    }

private:
    PooledHandle<LoadPanelAsyncOperation> op_;
};

}  // namespace Corvane::UI
