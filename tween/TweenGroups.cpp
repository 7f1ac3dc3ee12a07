/*
 * Runs child tweens made by stored factories, either one after another or all together, and
 * repeats the pass as loops asks. Each pass calls the factories again through Make and hooks the
 * group onto the new children's callbacks. A sequence moves on when its current child completes or
 * cancels; a parallel counts a pass once its entries have ended. Time scale, pause and stop are
 * passed down to the children, whose ticks come back up as the group's own onTick.
 */
#include "tween/TweenGroups.h"

#include <algorithm>

#include "engine/core/EndedEntries.h"
#include "tween/ContextPool.h"
#include "tween/Tween.h"

namespace LumoTween {

// ---- shared

void TweenGroup::NewContext(TweenFactory factory) {
    if (factory) list.push_back(std::move(factory));
}

// Accepts -1 (endless) and positive counts; anything else becomes 1, so 0 and -3 both mean a
// single pass.
void TweenGroup::SetLoops(int32_t value) { loops = value == -1 || value > 0 ? value : 1; }

void TweenGroup::SetTimeScale(float scale) {
    if (!valid()) return;
    // The group's own value is stored as well, because children made later take timeScale() when
    // they are created.
    TweenContextBase::SetTimeScale(scale);
    ForEachChild([](TweenContextBase& c, float s) { Tween::SetTimeScale(c.handle(), s); }, scale);
}

void TweenGroup::Pause() {
    if (!valid() || paused()) return;
    TweenContextBase::Pause();
    ForEachChild([](TweenContextBase& c, float) { Tween::Pause(c.handle()); }, 0);
}

void TweenGroup::UnPause() {
    if (!valid() || !paused()) return;
    TweenContextBase::UnPause();
    ForEachChild([](TweenContextBase& c, float) { Tween::UnPause(c.handle()); }, 0);
}

bool TweenGroup::Start(std::exception_ptr& error) {
    if (!TweenContextBase::Start(error)) return false;
    _loops = 0;
    OnceLoop();
    return true;
}

void TweenGroup::Reset() {
    TweenContextBase::Reset();
    loops = 1;
    _loops = 0;
    list.clear();
}

// Returns false only when the factory ended or reran this group, and the caller must then leave
// the group's state alone. True with an empty child means there is nothing to run for this entry.
bool TweenGroup::Make(std::size_t i, ITweenContext<>& child) {
    child = {};
    if (!list[i]) return true;  // it is running further up: this group was rerun from inside it
    // Called from outside the list, which the factory may empty (ending this group) or grow;
    // it goes back to its place while this hand-out lasts, also when it throws.
    struct PutBack {
        TweenGroup& g;
        std::size_t i;
        uint32_t gen;
        TweenFactory factory;
        ~PutBack() {
            // A recycle has emptied the list, so writing to index i is allowed only while this is
            // still the same hand-out.
            if (g.valid() && g.generation() == gen) g.list[i] = std::move(factory);
        }
    } held{*this, i, generation(), std::move(list[i])};
    const uint32_t u = use();
    ITweenContext<> made = held.factory();
    if (use() != u) return false;
    if (made.Get()) child = made;
    return true;
}

bool TweenSequence::ReturnToPool() { return ContextPool<TweenSequence>::Shared().Set(this); }
bool TweenParallel::ReturnToPool() { return ContextPool<TweenParallel>::Shared().Set(this); }

// ---- sequence

void TweenSequence::Reset() {
    TweenGroup::Reset();
    _queue = 0;
    _runed.clear();
    inner = {};
}

void TweenSequence::OnceLoop() {
    _queue = 0;
    _runed.clear();
    RunNext({});
}

// Both the start of a pass and the end of a child lead here; the argument is not used. The loop
// passes over factories that give no child and returns as soon as one is running.
void TweenSequence::RunNext(ITweenContext<>) {
    for (;;) {
        if (canceled() || isDone()) return;
        if (_queue == list.size()) {
            // A pass that made no child completes the group even when loops is -1; otherwise
            // OnceLoop and RunNext would call each other without end.
            if (_runed.empty()) return Complete();
            ++_loops;
            // With loops 3, _loops is 1 and then 2 after the first passes, which both start
            // another; at 3 the group completes.
            if (loops == -1 || _loops < loops) return OnceLoop();
            return Complete();
        }
        ITweenContext<> child;
        // The index advances before the factory is called, so the next call to RunNext takes the
        // following entry.
        if (!Make(_queue++, child)) return;
        TweenContextBase* c = child.Get();
        if (!c) continue;
        inner = child;
        Tween::OnTick(child, ForGroup(&TweenSequence::Tick));
        // A canceled child moves the sequence on just as a completed one does. Stop fires neither
        // callback, so StopChildren does not start the next child.
        Tween::OnCancel(child, ForGroup(&TweenSequence::RunNext));
        Tween::OnComplete(child, ForGroup(&TweenSequence::RunNext));
        Tween::SetTimeScale(child, timeScale());
        _runed.push_back(child);
        return;
    }
}

// Listeners receive the group's handle, but time is the current child's clock, not a total over
// the sequence.
void TweenSequence::Tick(ITweenContext<>, float time, float delta) {
    std::exception_ptr error;
    Fire(&TweenExtras::onTick, error, handle(), time, delta);
    Raise(error);
}

void TweenSequence::StopChildren() {
    Tween::Stop(inner);
    inner = {};
}

// The base Rewind stops the group first. With autoCycle on, that recycle has already emptied
// _runed, so children are rewound only for a group that keeps itself.
void TweenSequence::OnRewind() {
    for (const ITweenContext<>& child : _runed)
        if (TweenContextBase* c = child.Unreissued()) c->Rewind();
}

void TweenSequence::ForEachChild(void (*f)(TweenContextBase&, float), float arg) {
    if (TweenContextBase* c = inner.Get()) f(*c, arg);
}

float TweenSequence::GetPercent() const {
    TweenContextBase* c = inner.Get();
    if (!c || list.empty()) return isDone() ? 1 : 0;
    // Finished children count as 1 each: with four factories and the third child at 0.5, this
    // gives (0.5 + 2) / 4 = 0.625.
    return (c->GetPercent() + float(_runed.size() - 1)) / float(list.size());
}

// ---- parallel

void TweenParallel::Reset() {
    TweenGroup::Reset();
    contexts.clear();
    _time = _delta = -1;
}

void TweenParallel::OnceLoop() {
    contexts.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        ITweenContext<> child;
        if (!Make(i, child)) return;
        if (!child.Get()) continue;
        // The position is taken from contexts, not from i, since skipped factories leave no entry:
        // if the second of three gives none, the third child sits at 1. The group is held by
        // handle, so a late callback finds none after a recycle.
        auto end = [h = group(), at = contexts.size()](ITweenContext<> c) {
            if (TweenContextBase* g = h.Get()) static_cast<TweenParallel*>(g)->OnContextEnd(c, at);
        };
        Tween::OnCancel(child, end);
        Tween::OnComplete(child, end);
        Tween::OnTick(child, ForGroup(&TweenParallel::Tick));
        Tween::SetTimeScale(child, timeScale());
        contexts.push_back(child);
    }
    if (contexts.empty()) Complete();
}

void TweenParallel::OnContextEnd(ITweenContext<> child, std::size_t at) {
    if (canceled() || isDone()) return;
    // A child of an earlier pass finds another at its entry, which stays.
    if (!Engine::EndEntry(contexts, at, child)) return;
    ++_loops;
    // The next pass is built inside the callback of the child that ended this one.
    if (loops == -1 || _loops < loops) OnceLoop();
    else Complete();
}

void TweenParallel::Tick(ITweenContext<>, float time, float delta) {
    // Children in step report the same pair, so three ticks of 0.5 and 0.02 raise onTick once.
    // Only the last pair is remembered: times 0.5, 0.3, 0.5 raise it three times.
    if (time == _time && delta == _delta) return;
    _time = time;
    _delta = delta;
    std::exception_ptr error;
    Fire(&TweenExtras::onTick, error, handle(), time, delta);
    Raise(error);
}

void TweenParallel::StopChildren() {
    // Stopping fires no callback, so the list stays as it is; the index guards it anyway.
    for (std::size_t i = 0; i < contexts.size(); ++i) Tween::Stop(contexts[i]);
}

void TweenParallel::OnRewind() {
    for (const ITweenContext<>& child : contexts)
        if (TweenContextBase* c = child.Unreissued()) c->Rewind();
}

void TweenParallel::ForEachChild(void (*f)(TweenContextBase&, float), float arg) {
    for (const ITweenContext<>& child : contexts)
        if (TweenContextBase* c = child.Get()) f(*c, arg);
}

float TweenParallel::GetPercent() const {
    float least = 0;
    bool any = false;
    for (const ITweenContext<>& child : contexts) {
        if (TweenContextBase* c = child.Get()) {
            float p = c->GetPercent();
            // The slowest live child decides: 0.8 and 0.3 give 0.3. The first value is taken as it
            // is, since a minimum against the initial 0 would stay 0.
            least = any ? std::min(least, p) : p;
            any = true;
        }
    }
    return least;
}

}  // namespace LumoTween
