// Panel operations: the pooled, awaitable operations of Show, HideAsync and CloseAsync, the
// generation-checked handles they are handed out through, and their awaiter.
//
// Sections: the handle template (PooledHandle) - operations (PanelAsyncOperation and its kinds)
// - the handle (PanelAsyncOperationHandle) - the awaiter (UIAsyncOperationAwaitor).
//
// An operation is valid until its pool hands it out again; a handle taken before that then
// reads done, and SetComplete through it does nothing. The shared Done is never pooled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Awaiter.h"
#include "core/ObjectPool.h"

namespace Corvane::UI {

// ---- the handle template ----
// T has generation(), which its pool bumps each time it hands the object out.
template <class T>
class PooledHandle {
public:
    PooledHandle() = default;
    explicit PooledHandle(const std::shared_ptr<T>& target)
        : target_(target), generation_(target ? target->generation() : 0) {}

    // The object while this handle's use lasts, else none.
    std::shared_ptr<T> Lock() const {
        std::shared_ptr<T> t = target_.lock();
        return t && t->generation() == generation_ ? t : nullptr;
    }
    explicit operator bool() const { return Lock() != nullptr; }
    bool operator==(const PooledHandle& other) const {
        return !target_.owner_before(other.target_) && !other.target_.owner_before(target_) &&
               generation_ == other.generation_;
    }

private:
    std::weak_ptr<T> target_;
    std::uint32_t generation_ = 0;
};

// ---- operations ----
class PanelAsyncOperation : public IPoolObject, public Engine::Poolable {
public:
    std::string path;

    // One shared operation, complete from the start and never pooled.
    static const std::shared_ptr<PanelAsyncOperation>& Done();

    bool isDone() const { return _isDone; }
    // Sets done, runs the completion handlers added so far once, then drops them.
    void SetComplete();
    // completed += handler
    void AddCompleted(std::function<void()> handler) { completed.push_back(std::move(handler)); }

    std::uint32_t generation() const { return generation_; }

    // ---- IPoolObject: OnGet resets and starts a new use; OnSet keeps the state
    bool valid() const override { return valid_; }
    void valid(bool value) override { valid_ = value; }
    void OnGet() override;
    void OnSet() override {}
    virtual void Reset();  // not done, no handlers, empty path

private:
    std::vector<std::function<void()>> completed;
    bool _isDone = false;
    bool valid_ = false;
    std::uint32_t generation_ = 1;
};

class ShowPanelAsyncOperation final : public PanelAsyncOperation {};
class HidePanelAsyncOperation final : public PanelAsyncOperation {};
class ClosePanelAsyncOperation final : public PanelAsyncOperation {};

// ---- the handle ----
class PanelAsyncOperationHandle : public IAwaitable<> {
public:
    PanelAsyncOperationHandle() = default;
    explicit PanelAsyncOperationHandle(const std::shared_ptr<PanelAsyncOperation>& op) : op_(op) {}

    // Done also once the operation was taken again (or for an empty handle).
    bool isDone() const;
    void SetComplete() const;  // nothing through a stale handle
    // The operation's path; empty through a stale handle.
    std::string_view path() const;
    std::shared_ptr<PanelAsyncOperation> Lock() const { return op_.Lock(); }

    std::unique_ptr<IAwaiter<>> GetAwaiter() const override;

    bool operator==(const PanelAsyncOperationHandle& other) const { return op_ == other.op_; }

private:
    PooledHandle<PanelAsyncOperation> op_;
};

// ---- the awaiter ----
// Over an operation that is not done yet it takes a continuation queue from the static pool
// and adds a drain to the operation's handlers; over a done one it takes nothing.
class UIAsyncOperationAwaitor final : public IAwaiter<> {
public:
    struct ActionQueue : Engine::Poolable {
        std::vector<std::function<void()>> items;
    };

    explicit UIAsyncOperationAwaitor(PanelAsyncOperationHandle op);

    bool IsCompleted() const override { return op.isDone(); }
    void OnCompleted(std::function<void()> continuation) override;
    void GetResult() override;  // "The task is not finished yet" before completion

private:
    static void Drain(const std::shared_ptr<ActionQueue>& queue);

    PanelAsyncOperationHandle op;
    std::shared_ptr<ActionQueue> actions;
};

}  // namespace Corvane::UI
