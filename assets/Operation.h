// Operations: long-running work with a done flag, an error string, a progress value and a
// completion event that fires once. The shared utility operations: `empty` (always done),
// `yield` (done after one asset-loop update) and `busy` (done once the loop is not busy).
//
// Operations are shared objects: make them with std::make_shared (groups and awaiters keep
// the operations they wait on alive through shared ownership). Main thread only; completion
// handlers run synchronously inside InvokeComplete, in subscription order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/HandlerList.h"

namespace LumoAsset {

class YieldOperation;
class WaitBusyOperation;
class AssetsLoop;

class Operation : public std::enable_shared_from_this<Operation> {
public:
    using Handler = std::function<void(Operation&)>;
    using HandlerId = uint64_t;  // 0: none

    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // ---- state
    bool isDone() const { return _isDone; }
    const std::string& error() const { return _err; }
    void error(std::string err) { _err = std::move(err); }
    bool isErr() const { return !_err.empty(); }
    virtual float progress() const = 0;

    // Completions so far; an awaiter tells by it that a re-armed shared operation did complete.
    uint64_t completionCount() const { return completions_; }

    // ---- completion event (adding and removing are lock-free)
    // A handler added after completion is never called, so it is not kept (the id is 0). The
    // handlers that were present when completion started all run, even if one removes another.
    HandlerId AddCompleted(Handler handler);
    void RemoveCompleted(HandlerId id);  // unknown id: nothing

    // Sets the done flag, then runs the handlers once. Already done: nothing.
    virtual void InvokeComplete();
    // Stores the error and writes it to the package's error log; does not complete.
    void SetErr(std::string err);
    // Drops every handler and clears the done flag; the error stays.
    virtual void ResetIsDone();

    // ---- shared operations
    static const std::shared_ptr<Operation>& empty();
    static const std::shared_ptr<YieldOperation>& yield();     // re-armed at each read
    static const std::shared_ptr<WaitBusyOperation>& busy();   // re-armed at each read
    static void ResetShared();                                 // tests: fresh shared operations

protected:
    Operation() = default;

private:
    // Shared, so that copying the list's array on each add copies a pointer, not the function.
    struct Entry {
        HandlerId id;
        Handler fn;
    };
    Engine::HandlerList<std::shared_ptr<const Entry>> handlers_;
    std::string _err;
    uint64_t completions_ = 0;
    bool _isDone = false;
};

// Completes inside its constructor.
class EmptyOperation : public Operation {
public:
    EmptyOperation() { InvokeComplete(); }
    float progress() const override { return 1; }
};

// An operation stepped once per asset-loop update while it has begun.
class LoopOperation : public Operation {
public:
    ~LoopOperation() override;  // forgets every step of it on the loop

    // Adds one more copy of its step to the loop (no check for one already there), then OnBegin.
    LoopOperation& Begin();
    // Removes one copy of its step, then completes (nothing more if already done).
    void InvokeComplete() override;

protected:
    virtual void OnBegin() {}
    virtual void OnUpdate() = 0;

private:
    friend class AssetsLoop;
};

// Done on the second loop update after `yield` is read once; each read adds a step copy, so
// with several readers it can be done on the first update.
class YieldOperation : public LoopOperation {
public:
    float progress() const override { return isDone() ? 1.f : 0.f; }
    int32_t index = 0;

protected:
    void OnBegin() override { index = 0; }
    void OnUpdate() override;
};

// Done on the first loop update in which the loop is not busy.
class WaitBusyOperation : public LoopOperation {
public:
    float progress() const override { return isDone() ? 1.f : 0.f; }

protected:
    void OnUpdate() override;
};

}  // namespace LumoAsset
