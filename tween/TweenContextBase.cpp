/*
 * Carries a pooled tween from hand-out through run and ending to its reset. Handle reads go
 * through Get and fall back to neutral values when the context is gone. Start clears the flags and
 * fires onBegin; Complete and Cancel set their flag, fire their list and pass to Finish, while
 * Stop reaches Finish without a callback. The counter use_ ties these together: operations note it
 * before user code runs and touch the context afterwards only if it is unchanged.
 */
#include "tween/TweenContextBase.h"

#include "tween/Tween.h"

namespace LumoTween {

// ---- handles

TweenContextBase* ITweenContext<>::Unreissued() const {
    // Only generations are compared, not whether the context is idle. The groups' OnRewind relies
    // on this to reach children that have already ended.
    TweenContextBase* c = h_.object();
    return c && c->generation() == h_.generation() ? c : nullptr;
}

const std::string& ITweenContext<>::id() const {
    static const std::string none;
    TweenContextBase* c = Get();
    return c ? c->id() : none;
}
bool ITweenContext<>::isDone() const {
    TweenContextBase* c = Get();
    return c && c->isDone();
}
bool ITweenContext<>::autoCycle() const {
    TweenContextBase* c = Get();
    return c && c->autoCycle();
}
bool ITweenContext<>::paused() const {
    TweenContextBase* c = Get();
    return c && c->paused();
}
TweenContextState ITweenContext<>::state() const {
    TweenContextBase* c = Get();
    // A stale handle reads as Sleep, the same state OnSet gives a pooled context.
    return c ? c->state() : TweenContextState::Sleep;
}
float ITweenContext<>::GetPercent() const {
    TweenContextBase* c = Get();
    return c ? c->GetPercent() : 0;
}

// ---- settings and life

void TweenExtras::Clear() {
    onBegin.Clear();
    onComplete.Clear();
    onCancel.Clear();
    onRewind.Clear();
    onTick.Clear();
    id.clear();
}

const std::string& TweenContextBase::id() const {
    static const std::string none;
    const TweenExtras* x = extras_.get();
    return x ? x->id : none;
}

void TweenContextBase::SetId(std::string id) {
    // An empty id creates no extras block, but it does overwrite the id in a block that exists.
    if (!id.empty() || extras_.get()) extras_.Use().id = std::move(id);
}

void TweenContextBase::OnTick(TweenTickAction action) {
    Add(&TweenExtras::onTick, std::move(action));
    Changed();
}

void TweenContextBase::SetTimeScale(float timeScale) {
    if (!valid()) return;
    timeScale_ = timeScale;
    Changed();
}

void TweenContextBase::Pause() {
    if (!valid() || paused_) return;
    paused_ = true;
    state_ = TweenContextState::Pause;
    Changed();
}

void TweenContextBase::UnPause() {
    if (!valid() || !paused_) return;
    paused_ = false;
    state_ = TweenContextState::Run;
    Changed();
}

void TweenContextBase::BeginRun() {
    state_ = TweenContextState::Run;
    paused_ = isDone_ = canceled_ = false;
    NewUse();
}

bool TweenContextBase::Run() {
    std::exception_ptr error;
    const bool same = Start(error);
    // Raised only once Start is through, so a throwing onBegin does not keep overrides of Start
    // from launching their work.
    Raise(error);
    return same;
}

bool TweenContextBase::Start(std::exception_ptr& error) {
    BeginRun();
    // Read after BeginRun, whose own increment must not count as a new use.
    const uint32_t u = use_;
    Fire(&TweenExtras::onBegin, error, handle());
    return use_ == u;
}

void TweenContextBase::Stop() {
    if (!valid()) return;
    canceled_ = true;
    NewUse();
    std::exception_ptr error;
    Finish(use_, error);
}

void TweenContextBase::Complete(bool callComplete) {
    if (isDone_ || canceled_) return;
    if (callComplete) Complete();
    else Cancel();
}

void TweenContextBase::Rewind() {
    Stop();
    // Stop may have recycled the context and advanced the use, so it is read only now. Such a
    // recycle also released the callback lists, so onRewind callbacks need autoCycle off.
    const uint32_t u = use_;
    std::exception_ptr error;
    Fire(&TweenExtras::onRewind, error, handle());
    if (use_ == u) OnRewind();
    Raise(error);
}

void TweenContextBase::Recycle() {
    if (valid()) Tween::RecycleContext(*this);
}

void TweenContextBase::Complete() {
    std::exception_ptr error;
    // False means the context was already done or onComplete started a new use; in both cases
    // stopping children and recycling are not this call's job.
    if (!InvokeComplete(error)) return Raise(error);
    Finish(use_, error);
}

void TweenContextBase::Cancel() {
    std::exception_ptr error;
    if (!InvokeCancel(error)) return Raise(error);
    Finish(use_, error);
}

// Children stop before the recycle because a group's Reset drops the handles StopChildren needs.
// The use is compared again in case it changed meanwhile.
void TweenContextBase::Finish(uint32_t u, std::exception_ptr& error) {
    if (use_ == u) {
        try {
            StopChildren();
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    if (use_ == u && autoCycle_) Recycle();
    Raise(error);
}

// The flag is set before the callbacks, so a nested Complete returns at once. With use_ at 7,
// NewUse makes it 8 and u is 8; a callback that reruns the context moves it to 9, and the result
// is false.
bool TweenContextBase::InvokeComplete(std::exception_ptr& error) {
    if (isDone_) return false;
    isDone_ = true;
    NewUse();
    const uint32_t u = use_;
    Fire(&TweenExtras::onComplete, error, handle());
    return use_ == u;
}

bool TweenContextBase::InvokeCancel(std::exception_ptr& error) {
    if (canceled_) return false;
    canceled_ = true;
    NewUse();
    const uint32_t u = use_;
    Fire(&TweenExtras::onCancel, error, handle());
    return use_ == u;
}

void TweenContextBase::SetCancel() {
    canceled_ = true;
    NewUse();
}

void TweenContextBase::InvokeTick(float time, float tick, std::exception_ptr& error) {
    Fire(&TweenExtras::onTick, error, handle(), time, tick);
}

void TweenContextBase::TryRecycle() {
    if (autoCycle_) Recycle();
}

void TweenContextBase::NewUse() {
    ++use_;
    Changed();
}

// ---- pool contract

void TweenContextBase::OnGet() {
    state_ = TweenContextState::Allocate;
    Reset();
}

void TweenContextBase::OnSet() {
    state_ = TweenContextState::Sleep;
    Reset();
}

void TweenContextBase::Reset() {
    paused_ = isDone_ = canceled_ = false;
    extras_.Release();  // the callback lists and the id
    autoCycle_ = true;
    timeScale_ = 1;
    owner_ = nullptr;
    // The counter advances and is not zeroed, so a use noted before a recycle does not match
    // afterwards.
    NewUse();
}

// ---- per-frame tweens

bool TweenContext<>::Start(std::exception_ptr& error) {
    SetTime(0);
    if (!TweenContextBase::Start(error)) return false;
    OnRun();
    return true;
}

void TweenContext<>::Update(float deltaTime) {
    if (paused() || isDone() || canceled()) return;
    // MoveNext can run user code that ends or reruns this context; EndStep would then act on the
    // wrong run.
    const uint32_t u = use();
    const bool goesOn = MoveNext(deltaTime);  // a throwing getter or setter leaves the step here
    if (use() == u) EndStep(goesOn, deltaTime);
}

void TweenContext<>::EndStep(bool goesOn, float deltaTime) {
    std::exception_ptr error;
    if (goesOn) {
        InvokeTick(time(), deltaTime, error);
        return Raise(error);
    }
    // A context already done skips the callback and goes on to the recycle. If onComplete started
    // a new use, returning here keeps that run from being recycled.
    if (!isDone() && !InvokeComplete(error)) return Raise(error);
    if (autoCycle()) Recycle();
    Raise(error);
}

}  // namespace LumoTween
