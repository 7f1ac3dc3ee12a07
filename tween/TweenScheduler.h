// TweenScheduler: the lists of the package's tweens and the per-frame pass. Running per-frame
// tweens sit in contexts_run, each with a dense 32-byte record (its step kind and, for value
// tweens whose state fits, that state itself) in run order; removal leaves a tombstone and the
// list is compacted after the pass. TweenScheduler_Runtime carries it on the persistent "Tween"
// node.
//
// Sections: step kinds - the record - the scheduler - the "Tween" node.
#pragma once

#include <span>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

#include "engine/core/Component.h"
#include "engine/core/RunList.h"
#include "tween/ContextPool.h"
#include "tween/Ease.h"
#include "tween/TweenContextBase.h"

namespace LumoTween {

template <class T, class Target>
class TweenContext;
class TweenScheduler;
class TweenSequence;
class TweenParallel;

// ---- step kinds ----
// What the records of one run share: the step of their context class and the accessors it
// calls. Kinds are numbered from 1 as first seen and kept for the life of the program: there is
// one per context class, step and accessor pair in it. Kind 0 is the empty kind.
using StepFn = std::size_t (*)(TweenScheduler& scheduler, std::size_t index, float delta);
struct StepKind {
    StepFn step = nullptr;
    void (*getter)() = nullptr;
    void (*setter)() = nullptr;
    bool operator==(const StepKind&) const = default;
};
uint32_t KindOf(const StepKind& kind);  // its id; a kind not seen before is added (allocating then only)
StepKind StepKindAt(uint32_t id);       // the empty kind for 0 or an id never given

// ---- the record ----
// A record begins with a RecordHead: the kind (0: a tombstone) and the step's mirrors of the
// context's use and ease and its flags. A value tween whose step state fits lives in the whole
// record; others keep only the head there.
struct RecordHead {
    uint32_t kind = 0;
    uint16_t use = 0;
    uint8_t ease = 0;
    uint8_t flags = 0;
};
struct alignas(32) RunRecord {
    static constexpr std::size_t kBytes = 32;
    alignas(8) unsigned char bytes[kBytes] = {};
    const RecordHead& head() const { return *std::launder(reinterpret_cast<const RecordHead*>(bytes)); }
};

// ---- the scheduler ----
class TweenScheduler {
public:
    TweenScheduler();
    ~TweenScheduler();
    TweenScheduler(const TweenScheduler&) = delete;
    TweenScheduler& operator=(const TweenScheduler&) = delete;

    // One frame: the running pass by the engine's scaled delta, then the waiting pass. A
    // callback's exception does not end a pass; the first one is rethrown after both.
    void Update();

    // From the pool of the class; with autoRun it waits for the next waiting pass.
    template <class T, class Target>
    TweenContext<T, Target>* AllocateContext(bool autoRun) {
        auto* c = ContextPool<TweenContext<T, Target>>::Shared().Get();
        Adopt(*c, autoRun);
        return c;
    }
    TweenSequence* AllocateSequence();
    TweenParallel* AllocateParallel();

    // After its Run, with the handle taken before it: groups to their list, others to run. None
    // for a stale handle: the run ended and recycled it (an empty group), perhaps handed it out anew.
    void AddToRun(const ITweenContext<>& handle);
    void CycleContext(TweenContextBase& context);  // unlisted, then back to its pool; nothing for another scheduler's
    void KillTweens();                              // every listed context and group: Stop, then Recycle
    void KillTweens(const void* owner);             // those whose owner is owner (none: those without one)
    void KillTweens(std::span<const void* const> owners);  // those owned by any of owners, in one walk

    std::size_t runCount() const { return contexts_run.liveCount(); }
    std::size_t waitCount() const { return contexts_wait_to_run.liveCount(); }
    std::size_t groupCount() const { return contexts_group.liveCount(); }

    // The run-list step of a context class calling its accessors through Access, over the run
    // of records from i that share the kind (and, for records that hold the step state, the
    // ease) of record i: each from its record alone when it can, else the full Update, after
    // which the record is marked when the next step may run from it alone. The target of the
    // record kAhead on is fetched meanwhile. A step's exception is kept for the end of the pass.
    template <class C, class Access>
    static std::size_t StepOf(TweenScheduler& s, std::size_t i, float delta) {
        if constexpr (!C::kInlineLine) {
            return StepRun<C, Access, Ease::Linear>(s, i, delta);
        } else {
            const Ease ease = Ease(s.contexts_run.record(i).head().ease);
            return VisitEase(ease, [&](auto e) { return StepRun<C, Access, e.value>(s, i, delta); });
        }
    }

private:
    // How many records ahead a run asks for the target of: a game's targets lie anywhere in
    // memory, and a step that waits for each one in turn waits for memory most of the time.
    static constexpr std::size_t kAhead = 64;
    // One function per curve, so each run's loop is compiled on its own.
    template <class C, class Access, Ease E>
    [[gnu::noinline]] static std::size_t StepRun(TweenScheduler& s, std::size_t i, float delta) {
        auto& list = s.contexts_run;
        const uint32_t kind = list.record(i).head().kind;
        const Access access(StepKindAt(kind));
        auto same = [&list, kind](std::size_t j) {
            if (j >= list.size()) return false;
            const RecordHead& h = list.record(j).head();
            return h.kind == kind && (!C::kInlineLine || h.ease == uint8_t(E));
        };
        for (;;) {
            try {
                do {
                    if constexpr (C::kInlineLine) {
                        if (same(i + kAhead)) C::Prefetch(C::LineIn(list.record(i + kAhead)));
                    }
                    StepOne<C, E>(s, i, delta, access);
                    ++i;
                } while (same(i));
                return i;
            } catch (...) {
                s.Keep();
                ++i;  // past the one that threw
                if (!same(i)) return i;
            }
        }
    }

    template <class C, Ease E, class Access>
    static void StepOne(TweenScheduler& s, std::size_t i, float delta, const Access& access) {
        if constexpr (C::kInlineLine) {
            auto at = [&s, i]() -> typename C::Line& { return C::LineIn(s.contexts_run.record(i)); };
            auto rest = [&s, i, delta](float duration, float e, auto src) { FinishOne<C>(s, i, duration, e, src, delta); };
            if (C::template FastStep<E>(at, delta, access, rest)) return;
        }
        C* c = static_cast<C*>(s.contexts_run.item(i));
        c->Update(delta);
        if (s.contexts_run.item(i) == c) c->RefreshFast();
    }
    // The rest of a step from the line through the context, out of the run's loop; nothing
    // when the entry is a tombstone (its record reset) because the getter recycled it.
    template <class C, class T>
    [[gnu::noinline, gnu::cold]] static void FinishOne(TweenScheduler& s, std::size_t i, float duration, float e, T src,
                                                      float delta) {
        C* c = static_cast<C*>(s.contexts_run.item(i));
        if (!c) return;
        c->FinishStep(duration, e, src, delta);
        if (s.contexts_run.item(i) == c) c->RefreshFast();
    }
    void Keep();  // the current exception, when none is kept yet

    void Adopt(TweenContextBase& c, bool autoRun);
    void Unlist(TweenContextBase& c);
    void AddRun(TweenContext<>& c);
    void RebindLines();
    template <class Match>
    void Kill(Match match);
    static void Moved(TweenContext<>* c, std::size_t index);
    static void MovedWaiting(TweenContext<>* c, std::size_t index);
    static void MovedGroup(TweenContextBase* c, std::size_t index);

    Engine::RunList<TweenContext<>, RunRecord> contexts_run;
    Engine::RunList<TweenContext<>> contexts_wait_to_run;
    Engine::RunList<TweenContextBase> contexts_group;
    std::exception_ptr error_;  // the first exception of the pass under way
    const RunRecord* recordsAt_ = nullptr;  // where the records were when the lines were last bound
    uint32_t id_;
};

// ---- the "Tween" node ----
class TweenScheduler_Runtime : public Engine::Component {
public:
    // None while the application is not playing; otherwise the live instance, made on first use
    // on a new node "Tween" that is kept across scene loads.
    static TweenScheduler_Runtime* Instance();
    static TweenScheduler_Runtime* Existing();  // never makes one

    TweenScheduler scheduler;

protected:
    void Update() override { scheduler.Update(); }
    void OnDestroy() override;  // kills every listed tween, back to their pools
};

}  // namespace LumoTween
