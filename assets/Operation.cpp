/*
 * Runs the completion event of operations and ties loop operations to the asset loop. Begin puts a
 * step on the loop, OnUpdate decides when the work is over, and InvokeComplete takes the step off
 * and runs the handlers. The yield and busy operations are single shared objects re-armed at each
 * read, so their readers share one done flag and one handler list.
 */
#include "assets/Operation.h"

#include <atomic>

#include "assets/AssetsHelper.h"
#include "assets/AssetsLoop.h"

namespace LumoAsset {

namespace {

// Raised before use, so the first id is 1 and 0 stays free for "none". One counter serves all
// operations, so an id never matches a handler of another operation.
std::atomic<Operation::HandlerId> nextHandlerId{0};

struct SharedOperations {
    std::shared_ptr<Operation> empty = std::make_shared<EmptyOperation>();
    std::shared_ptr<YieldOperation> yield = std::make_shared<YieldOperation>();
    std::shared_ptr<WaitBusyOperation> busy = std::make_shared<WaitBusyOperation>();
};

// Never destroyed: the operations outlive the engine objects they would unregister from at exit.
SharedOperations& Shared() {
    static SharedOperations* shared = new SharedOperations();
    return *shared;
}

// Only a done operation is reset: one still pending keeps its earlier readers' handlers and just
// begins again.
template <class T>
const std::shared_ptr<T>& Rearm(const std::shared_ptr<T>& op) {
    if (op->isDone()) op->ResetIsDone();
    op->Begin();
    return op;
}

}  // namespace

// ---- Operation

Operation::HandlerId Operation::AddCompleted(Handler handler) {
    if (!handler || _isDone) return 0;
    const HandlerId id = ++nextHandlerId;
    handlers_.Add(std::make_shared<const Entry>(Entry{id, std::move(handler)}));
    return id;
}

void Operation::RemoveCompleted(HandlerId id) {
    if (id == 0) return;
    handlers_.RemoveLastIf([id](const std::shared_ptr<const Entry>& e) { return e->id == id; });
}

void Operation::InvokeComplete() {
    if (_isDone) return;
    const std::shared_ptr<Operation> keep = weak_from_this().lock();  // a handler may drop the last owner
    // Set before the handlers run, so a handler that completes the operation again returns at
    // once.
    _isDone = true;
    ++completions_;
    // The handlers present now run once and are dropped with what they hold; a handler that
    // re-arms the operation subscribes to the emptied list.
    handlers_.Drain([this](const std::shared_ptr<const Entry>& e) { e->fn(*this); });
}

void Operation::SetErr(std::string err) {
    _err = std::move(err);
    AssetsHelper::LogError(_err);
}

void Operation::ResetIsDone() {
    handlers_.Clear();
    _isDone = false;
}

const std::shared_ptr<Operation>& Operation::empty() { return Shared().empty; }
const std::shared_ptr<YieldOperation>& Operation::yield() { return Rearm(Shared().yield); }
const std::shared_ptr<WaitBusyOperation>& Operation::busy() { return Rearm(Shared().busy); }
// References returned earlier now name the fresh operations; copied pointers keep the old ones.
void Operation::ResetShared() { Shared() = SharedOperations(); }

// ---- LoopOperation

LoopOperation::~LoopOperation() {
    // The loop was given a bare pointer, so no step may outlive the object.
    if (AssetsLoop* loop = AssetsLoop::existing()) loop->ForgetSteps(this);
}

LoopOperation& LoopOperation::Begin() {
    if (AssetsLoop* loop = AssetsLoop::instance()) loop->AddStep(this);
    OnBegin();
    return *this;
}

void LoopOperation::InvokeComplete() {
    // The step goes before the handlers run; otherwise a handler that begins the operation again
    // could lose its new step.
    if (AssetsLoop* loop = AssetsLoop::existing()) loop->RemoveStep(this);
    Operation::InvokeComplete();
}

// ---- YieldOperation, WaitBusyOperation

void YieldOperation::OnUpdate() {
    if (index++ > 0) InvokeComplete();
}

void WaitBusyOperation::OnUpdate() {
    AssetsLoop* loop = AssetsLoop::existing();
    if (loop == nullptr || !loop->isBusy()) InvokeComplete();
}

}  // namespace LumoAsset
