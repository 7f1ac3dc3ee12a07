/*
 * Completes pooled panel operations and resumes the code awaiting them. An awaiter built over an
 * unfinished operation hangs a continuation queue on it; SetComplete then runs the handlers, and
 * the drain among them runs the queued continuations in the order they were added. Handles are
 * tied to one use of an operation, so those from an earlier use read as done and cannot complete
 * the new one.
 */
#include "ui/PanelAsyncOperation.h"

#include "engine/core/Task.h"

namespace Corvane::UI {

// ---- operations ----
const std::shared_ptr<PanelAsyncOperation>& PanelAsyncOperation::Done() {
    static const std::shared_ptr<PanelAsyncOperation> done = [] {
        auto op = std::make_shared<PanelAsyncOperation>();
        op->_isDone = true;
        return op;
    }();
    return done;
}

void PanelAsyncOperation::SetComplete() {
    _isDone = true;
    if (completed.empty()) return;
    std::vector<std::function<void()>> calls;
    calls.swap(completed);  // a handler may add another one, which waits for the next completion
    for (std::function<void()>& call : calls)
        if (call) call();
}

void PanelAsyncOperation::OnGet() {
    // The bump must come with each new use: it makes Lock fail for handles that still hold the
    // previous number.
    ++generation_;
    Reset();
}

void PanelAsyncOperation::Reset() {
    _isDone = false;
    completed.clear();
    path.clear();
}

// ---- the handle ----
bool PanelAsyncOperationHandle::isDone() const {
    std::shared_ptr<PanelAsyncOperation> op = op_.Lock();
    // A stale or empty handle counts as done, so nothing waits on an operation that now serves
    // another use.
    return op == nullptr || op->isDone();
}

void PanelAsyncOperationHandle::SetComplete() const {
    if (std::shared_ptr<PanelAsyncOperation> op = op_.Lock()) op->SetComplete();
}

std::string_view PanelAsyncOperationHandle::path() const {
    std::shared_ptr<PanelAsyncOperation> op = op_.Lock();
    return op ? std::string_view(op->path) : std::string_view();
}

std::unique_ptr<IAwaiter<>> PanelAsyncOperationHandle::GetAwaiter() const {
    return std::make_unique<UIAsyncOperationAwaitor>(*this);
}

// ---- the awaiter ----
UIAsyncOperationAwaitor::UIAsyncOperationAwaitor(PanelAsyncOperationHandle target) : op(std::move(target)) {
    std::shared_ptr<PanelAsyncOperation> live = op.Lock();
    if (live == nullptr || live->isDone()) return;
    actions = StaticPool<ActionQueue>::Get();
    // The handler holds the queue itself, not the awaiter, so the continuations still run if the
    // awaiter is destroyed first.
    live->AddCompleted([queue = actions] { Drain(queue); });
}

void UIAsyncOperationAwaitor::OnCompleted(std::function<void()> continuation) {
    // After completion the queue may already be drained, so a late continuation runs at once
    // instead of being queued.
    if (IsCompleted() || actions == nullptr) {
        if (continuation) continuation();
        return;
    }
    actions->items.push_back(std::move(continuation));
}

void UIAsyncOperationAwaitor::GetResult() {
    if (!IsCompleted()) Engine::ThrowTaskNotFinished();
}

void UIAsyncOperationAwaitor::Drain(const std::shared_ptr<ActionQueue>& queue) {
    for (size_t i = 0; i < queue->items.size(); ++i) {
        std::function<void()> next = std::move(queue->items[i]);  // the queue may grow meanwhile
        if (next) next();
    }
    queue->items.clear();
    StaticPool<ActionQueue>::Set(queue);
}

}  // namespace Corvane::UI
