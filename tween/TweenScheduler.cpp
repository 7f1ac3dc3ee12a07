/*
 * Steps running tweens once per frame, starts waiting ones, and kills or recycles them on demand.
 * A context enters through Adopt, may sit in the waiting list, and moves to the running or group
 * list in AddToRun. Its listed_ and listIndex_ name the one entry it holds, so each move between
 * lists must update both. Exceptions from callbacks are collected and rethrown after the work is
 * done. The step kinds at the top let a record name its step function and accessors by a small
 * number, and the runtime component at the end ties one scheduler to a persistent node.
 */
#include "tween/TweenScheduler.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "tween/Tween.h"
#include "tween/TweenGroups.h"

namespace LumoTween {
namespace {
TweenScheduler* live = nullptr;  // the scheduler whose run list moves lines
uint32_t lastId = 0;

void KeepFirst(std::exception_ptr& error) {
    // Must run inside a catch block, since it reads the exception being handled. Later exceptions
    // are dropped once one is held.
    if (!error) error = std::current_exception();
}

struct KindHash {
    // The different multipliers make position count, so swapping getter and setter normally gives
    // another hash.
    std::size_t operator()(const StepKind& k) const {
        const std::hash<const void*> h;
        return h(reinterpret_cast<const void*>(k.step)) ^ (h(reinterpret_cast<const void*>(k.getter)) * 31) ^
               (h(reinterpret_cast<const void*>(k.setter)) * 961);
    }
};
struct Kinds {
    // Index 0 is taken by the empty kind, so real ids start at 1 and id equals index.
    std::vector<StepKind> all{StepKind{}};
    std::unordered_map<StepKind, uint32_t, KindHash> ids;
    // The two kinds asked for last and their ids (0: none yet): a factory with captureless
    // accessors asks for two in turn.
    StepKind recent[2];
    uint32_t recentId[2] = {};
};
Kinds& kinds() {
    static Kinds k;
    return k;
}
}  // namespace

// ---- step kinds

uint32_t KindOf(const StepKind& kind) {
    Kinds& k = kinds();
    for (int i = 0; i < 2; ++i)
        if (k.recentId[i] != 0 && kind == k.recent[i]) return k.recentId[i];
    // The size is read before the push, so a new kind's id is its index: with 3 entries in all, it
    // gets id 3 and lands at all[3].
    auto [it, added] = k.ids.try_emplace(kind, uint32_t(k.all.size()));
    if (added) k.all.push_back(kind);
    // Only a miss shifts the two slots. Kinds asked for as A, B, A, B therefore reach the map at
    // most twice, then hit here.
    k.recent[1] = k.recent[0];
    k.recentId[1] = k.recentId[0];
    k.recent[0] = kind;
    k.recentId[0] = it->second;
    return it->second;
}

StepKind StepKindAt(uint32_t id) {
    const Kinds& k = kinds();
    return id < k.all.size() ? k.all[id] : StepKind{};
}

void TweenScheduler::Keep() { KeepFirst(error_); }

TweenScheduler::TweenScheduler()
    : contexts_run(&Moved), contexts_wait_to_run(&MovedWaiting), contexts_group(&MovedGroup), id_(++lastId) {
    live = this;
}

TweenScheduler::~TweenScheduler() {
    // Contexts outlive their scheduler: their step state goes back home.
    for (std::size_t i = 0; i < contexts_run.size(); ++i)
        if (TweenContext<>* c = contexts_run.item(i)) c->PlaceLine(nullptr);
    if (live == this) live = nullptr;
}

// ---- passes

void TweenScheduler::Update() {
    const float delta = Engine::Time::deltaTime();
    std::exception_ptr error;
    {
        Engine::RunList<TweenContext<>, RunRecord>::Walk walk(contexts_run);
        for (std::size_t i = 0; i < contexts_run.size();) {
            const uint32_t kind = contexts_run.record(i).head().kind;
            // The step handles a whole run and returns the first index it did not reach: three
            // matching records at 0 to 2 make step(0) return 3.
            i = kind ? StepKindAt(kind).step(*this, i, delta) : i + 1;  // kind 0: a tombstone
        }
        // Taking the error out clears it for the next frame, and puts it ahead of any error from
        // the waiting pass.
        error = std::exchange(error_, nullptr);
    }
    {
        Engine::RunList<TweenContext<>>::Walk walk(contexts_wait_to_run);
        for (std::size_t i = 0; i < contexts_wait_to_run.size(); ++i) {
            TweenContext<>* c = contexts_wait_to_run.item(i);
            if (!c) continue;
            try {
                Tween::RunContext(*c);
            } catch (...) {
                KeepFirst(error);
            }
        }
    }
    Engine::Task::FreeAbandoned();
    // Raised last, so a failing frame still completes both passes and frees abandoned tasks.
    Raise(error);
}

// ---- allocation and lists

void TweenScheduler::Adopt(TweenContextBase& c, bool autoRun) {
    c.schedulerId_ = id_;
    c.listed_ = TweenContextBase::Listed::None;
    // Groups must pass false: the cast below holds only for per-frame contexts.
    if (!autoRun) return;
    c.listIndex_ = uint32_t(contexts_wait_to_run.Add(static_cast<TweenContext<>*>(&c)));
    c.listed_ = TweenContextBase::Listed::Wait;
}

TweenSequence* TweenScheduler::AllocateSequence() {
    TweenSequence* g = ContextPool<TweenSequence>::Shared().Get();
    Adopt(*g, false);
    return g;
}

TweenParallel* TweenScheduler::AllocateParallel() {
    TweenParallel* g = ContextPool<TweenParallel>::Shared().Get();
    Adopt(*g, false);
    return g;
}

void TweenScheduler::AddToRun(const ITweenContext<>& handle) {
    TweenContextBase* context = handle.Get();
    if (!context) return;
    // Ids start at 1, so 0 means no scheduler has claimed the context yet. One claimed elsewhere
    // is left alone, as its listIndex_ refers to that scheduler's lists.
    if (context->schedulerId_ == 0) context->schedulerId_ = id_;
    if (context->schedulerId_ != id_) return;
    using L = TweenContextBase::Listed;
    // A second entry would leave the first unreachable, because a context remembers one index.
    if (context->listed_ == L::Run || context->listed_ == L::Group) return;
    auto* perFrame = dynamic_cast<TweenContext<>*>(context);
    if (!perFrame) {
        context->listIndex_ = uint32_t(contexts_group.Add(context));
        context->listed_ = L::Group;
        return;
    }
    // Must come before AddRun, which overwrites the waiting index.
    if (context->listed_ == L::Wait) contexts_wait_to_run.Remove(context->listIndex_);
    AddRun(*perFrame);
}

void TweenScheduler::AddRun(TweenContext<>& c) {
    const std::size_t i = contexts_run.Add(&c);
    c.listIndex_ = uint32_t(i);
    c.listed_ = TweenContextBase::Listed::Run;
    c.PlaceLine(&contexts_run.record(i));
    // Adding may have moved the record storage, leaving the other contexts' line pointers at the
    // old address.
    if (contexts_run.records() != recordsAt_) RebindLines();
}

void TweenScheduler::RebindLines() {
    recordsAt_ = contexts_run.records();
    // Only pointers are renewed here; the line contents already moved with the records.
    for (std::size_t i = 0; i < contexts_run.size(); ++i)
        if (TweenContext<>* c = contexts_run.item(i)) c->LineMovedTo(&contexts_run.record(i));
}

void TweenScheduler::Unlist(TweenContextBase& c) {
    using L = TweenContextBase::Listed;
    switch (c.listed_) {
    case L::Run:
        // The step state is copied back into the context while its record still holds it; Remove
        // comes after.
        static_cast<TweenContext<>&>(c).PlaceLine(nullptr);
        contexts_run.Remove(c.listIndex_);
        break;
    case L::Wait: contexts_wait_to_run.Remove(c.listIndex_); break;
    case L::Group: contexts_group.Remove(c.listIndex_); break;
    case L::None: break;
    }
    c.listed_ = L::None;
}

void TweenScheduler::CycleContext(TweenContextBase& context) {
    if (context.schedulerId_ != id_) return;
    Unlist(context);
    context.ReturnToPool();
}

// Keeps the stored index true when an entry shifts, since Unlist removes by that index.
void TweenScheduler::Moved(TweenContext<>* c, std::size_t index) {
    c->listIndex_ = uint32_t(index);
    if (live) c->LineMovedTo(&live->contexts_run.record(index));
}
void TweenScheduler::MovedWaiting(TweenContext<>* c, std::size_t index) { c->listIndex_ = uint32_t(index); }
void TweenScheduler::MovedGroup(TweenContextBase* c, std::size_t index) { c->listIndex_ = uint32_t(index); }

// ---- kills

template <class Match>
void TweenScheduler::Kill(Match match) {
    std::exception_ptr error;
    Engine::RunList<TweenContextBase>::Walk g(contexts_group);
    Engine::RunList<TweenContext<>>::Walk w(contexts_wait_to_run);
    Engine::RunList<TweenContext<>, RunRecord>::Walk r(contexts_run);
    auto sweep = [&](auto& list) {
        // Walking down from the end keeps the unsigned index from wrapping at 0 and runs no turn
        // for an empty list.
        for (std::size_t i = list.size(); i-- > 0;) {
            if (i >= list.size()) continue;  // gone with an earlier stop
            TweenContextBase* c = list.item(i);
            if (!c || !match(c->owner())) continue;
            try {
                c->Stop();
            } catch (...) {
                KeepFirst(error);
            }
            // Outside the try, so a context whose Stop threw is recycled too.
            c->Recycle();
        }
    };
    sweep(contexts_group);
    sweep(contexts_wait_to_run);
    sweep(contexts_run);
    Raise(error);
}

void TweenScheduler::KillTweens() {
    Kill([](const void*) { return true; });
}

void TweenScheduler::KillTweens(const void* owner) {
    Kill([owner](const void* o) { return o == owner; });
}

void TweenScheduler::KillTweens(std::span<const void* const> owners) {
    // An empty span matches nothing, not even tweens without an owner.
    Kill([owners](const void* o) { return std::find(owners.begin(), owners.end(), o) != owners.end(); });
}

// ---- the "Tween" node

namespace {
Engine::Ref<TweenScheduler_Runtime> ins;
TweenScheduler_Runtime* dying = nullptr;  // the instance whose destruction is killing its tweens
}

// While its node is destroyed the instance reads as none, yet its kill recycles through it.
TweenScheduler_Runtime* TweenScheduler_Runtime::Existing() { return dying ? dying : ins.Get(); }

void TweenScheduler_Runtime::OnDestroy() {
    struct Mark {
        explicit Mark(TweenScheduler_Runtime* r) { dying = r; }
        // Clears the mark even when KillTweens rethrows a callback's exception.
        ~Mark() { dying = nullptr; }
    } mark(this);
    scheduler.KillTweens();
}

TweenScheduler_Runtime* TweenScheduler_Runtime::Instance() {
    // Callers must handle none here. While playing, a destroyed instance no longer resolves
    // through ins, so the next call builds a new node.
    if (!Engine::Application::isPlaying()) return nullptr;
    if (TweenScheduler_Runtime* runtime = ins.Get()) return runtime;
    Engine::Node* node = Engine::Node::Create("Tween");
    Engine::Node::DontDestroyOnLoad(node);
    TweenScheduler_Runtime* runtime = node->AddComponent<TweenScheduler_Runtime>();
    ins = runtime;
    return runtime;
}

}  // namespace LumoTween
