/*
 * Carries out the facade calls that need no template parameters: starting, restarting and
 * recycling contexts, building groups, and keeping the cached sample contexts. Calls that need the
 * scheduler fetch it anew through GetScheduler and end quietly when there is none. The templates
 * in the header come back here for the state they share, which is the sample map and the two event
 * lists. First runs and restarts both end in RunContext, so a context enters the run list in one
 * way.
 */
#include "tween/Tween.h"

#include "engine/core/Console.h"
#include "engine/core/Time.h"

namespace LumoTween {
namespace {
// Built on first use, so a sampler called during static initialisation still finds a constructed
// map.
std::unordered_map<std::string, ITweenContext<>>& samples() {
    static std::unordered_map<std::string, ITweenContext<>> map;
    return map;
}
}  // namespace

Engine::HandlerList<Tween::ContextEvent> Tween::onContextAllocate;
Engine::HandlerList<Tween::ContextEvent> Tween::onContextRecycle;

TweenScheduler* Tween::GetScheduler() {
    TweenScheduler_Runtime* runtime = TweenScheduler_Runtime::Instance();
    return runtime ? &runtime->scheduler : nullptr;
}

void Tween::RaiseAllocate(TweenContextBase& c) { onContextAllocate.Invoke(c.handle()); }

ITweenContext<> Tween::DoWait(float duration, bool autoRun) {
    auto* c = Allocate<float, void*>(autoRun);
    if (!c) return {};
    c->WaitConfig(duration);
    return c->handle();
}

void Tween::SampleWait(float duration, float progress) {
    if (auto* c = GetSample<float, void*>()) c->WaitConfig(duration).Sample(duration * progress);
}

ITweenContext<> Tween::FindSample(const std::string& key) {
    auto it = samples().find(key);
    return it == samples().end() ? ITweenContext<>() : it->second;
}

// Overwrites, so the entry of a recycled context gives way to its replacement.
void Tween::KeepSample(const std::string& key, TweenContextBase& c) { samples()[key] = c.handle(); }

void Tween::ResetSamples() { samples().clear(); }

// ---- groups

ITweenGroup Tween::Group(TweenContextBase* g) {
    // None passes through as an empty handle, and no allocate event is raised for it.
    if (!g) return {};
    RaiseAllocate(*g);
    return ITweenGroup(g);
}

ITweenGroup Tween::Sequence() {
    TweenScheduler* s = GetScheduler();
    return Group(s ? s->AllocateSequence() : nullptr);
}

ITweenGroup Tween::Parallel() {
    TweenScheduler* s = GetScheduler();
    return Group(s ? s->AllocateParallel() : nullptr);
}

ITweenGroup Tween::NewContext(ITweenGroup group, TweenFactory factory) {
    // The cast is unchecked: it relies on group handles being made from groups, as Group does
    // here.
    if (auto* g = static_cast<TweenGroup*>(group.Get())) g->NewContext(std::move(factory));
    return group;
}

ITweenGroup Tween::SetLoops(ITweenGroup group, int32_t loops) {
    if (auto* g = static_cast<TweenGroup*>(group.Get())) g->SetLoops(loops);
    return group;
}

// ---- running and recycling

void Tween::RunContext(TweenContextBase& c) {
    TweenScheduler* s = GetScheduler();
    if (!s) return;
    // Taken before Start, because an onBegin callback may recycle the context; the scheduler is
    // then given the handle of the use that was started, not of a later one.
    const ITweenContext<> h = c.handle();
    std::exception_ptr error;  // a throwing onBegin: started and listed all the same
    if (c.Start(error)) s->AddToRun(h);
    Raise(error);
}

void Tween::ReStartContext(const ITweenContext<>& context) {
    TweenContextBase* c = context.Get();
    if (!c) {
        // The raw pointer can still be read for the message, since pools are never destroyed.
        TweenContextBase* raw = context.raw();
        Engine::Console::Error("The {0} have be in pool,{1}:{2}", raw ? raw->TypeName() : "null", "autoCycle",
                               raw && raw->autoCycle());
        return;
    }
    if (!GetScheduler()) return;
    // Stopped without recycling, so it is never run while back in its pool.
    const bool cycle = c->autoCycle();
    c->SetAutoCycle(false);
    c->Stop();
    c->SetAutoCycle(cycle);
    RunContext(*c);
}

void Tween::RecycleContext(TweenContextBase& context) {
    if (context.schedulerId_ == 0) {
        context.ReturnToPool();  // made by hand from its pool, never scheduled
    } else if (TweenScheduler_Runtime* runtime = TweenScheduler_Runtime::Existing()) {
        runtime->scheduler.CycleContext(context);
    } else {
        // With no runtime left nothing takes the context back, so the recycle event is skipped as
        // well.
        return;
    }
    onContextRecycle.Invoke(context.handle());
}

// ---- cleanup and queries

void Tween::KillTweens(const void* obj) {
    if (TweenScheduler* s = GetScheduler()) s->KillTweens(obj);
}

void Tween::KillTweens(std::span<const void* const> owners) {
    if (TweenScheduler* s = GetScheduler()) s->KillTweens(owners);
}

void Tween::KillTweens() {
    if (TweenScheduler* s = GetScheduler()) s->KillTweens();
}

std::vector<std::type_index> Tween::GetSupportTypes() { return CalculatorRegistry::SupportTypes(); }

float Tween::GetDeltaTime() { return Engine::Time::deltaTime(); }

}  // namespace LumoTween
