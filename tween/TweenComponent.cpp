#include "tween/TweenComponent.h"

#include "engine/core/Node.h"

namespace LumoTween {

ENGINE_TYPE(TweenComponent, Engine::Component) {
    type.Field("mode", &TweenComponent::mode)
        .Field("timeScale", &TweenComponent::timeScale)
        .Field("loops", &TweenComponent::loops)
        .Field("id", &TweenComponent::id)
        .Field("PlayOnAwake", &TweenComponent::PlayOnAwake)
        .Field("actors", &TweenComponent::actors)
        .Field("onRewind", &TweenComponent::onRewind)
        .Field("onCancel", &TweenComponent::onCancel)
        .Field("onBegin", &TweenComponent::onBegin)
        .Field("onComplete", &TweenComponent::onComplete)
        .Field("onTick", &TweenComponent::onTick);
}

// The abstract actor bases, under their own names, so that concrete actors load as them.
[[maybe_unused]] static const bool actorBasesRegistered = Engine::TypeRegistry::AddRegistrar([] {
    Engine::TypeBuilder<TweenComponentActor<>>("TweenComponentActor")
        .Field("id", &TweenComponentActor<>::id)
        .Field("duration", &TweenComponentActor<>::duration)
        .Field("active", &TweenComponentActor<>::active);
    Engine::TypeBuilder<TweenComponentContextActor, TweenComponentActor<>>("TweenComponentContextActor")
        .Field("curve", &TweenComponentContextActor::curve)
        .Field("ease", &TweenComponentContextActor::ease)
        .Field("curveType", &TweenComponentContextActor::curveType)
        .Field("loopType", &TweenComponentContextActor::loopType)
        .Field("loops", &TweenComponentContextActor::loops)
        .Field("delay", &TweenComponentContextActor::delay)
        .Field("sourceDelta", &TweenComponentContextActor::sourceDelta)
        .Field("snap", &TweenComponentContextActor::snap);
    Engine::TypeBuilder<TweenGroupComponentActor<>, TweenComponentActor<>>("TweenGroupComponentActor")
        .Field("loops", &TweenGroupComponentActor<>::loops)
        .Field("snap", &TweenGroupComponentActor<>::snap);
});

TweenComponent::~TweenComponent() { Forget(); }

// ---- operations

void TweenComponent::Play() {
    if (hasValue()) {
        ReStart();
        return;
    }
    context_ = mode == Mode::Parallel ? Tween::Parallel() : Tween::Sequence();
    if (!context_) return;
    for (const auto& actor : actors) {
        if (!actor || !actor->active) continue;
        actor->transform = node();
        Tween::NewContext(context_, [actor] { return actor->Create(); });
    }
    // The group's callbacks reach this component only while it holds the group: every way the
    // component lets go of it (disable, destruction, a new Awake) recycles it first, which
    // clears them.
    Tween::SetAutoCycle(context_, false);
    Tween::SetTimeScale(context_, timeScale);
    Tween::OnBegin(context_, [this](ITweenContext<> g) { onBegin.Invoke(g); });
    Tween::OnComplete(context_, [this](ITweenContext<> g) { onComplete.Invoke(g); });
    Tween::OnTick(context_, [this](ITweenContext<> g, float time, float delta) { onTick.Invoke(g, time, delta); });
    Tween::OnCancel(context_, [this](ITweenContext<> g) { onCancel.Invoke(g); });
    Tween::OnRewind(context_, [this](ITweenContext<> g) { onRewind.Invoke(g); });
    Tween::SetId(context_, id);
    Tween::Run(context_);
    // Read first when the first pass ends.
    Tween::SetLoops(context_, loops);
}

void TweenComponent::ReStart() {
    if (!hasValue()) return;
    Tween::SetTimeScale(context_, timeScale);
    Tween::ReStart(context_);
}

void TweenComponent::Pause() { Tween::Pause(context_); }
void TweenComponent::UnPause() { Tween::UnPause(context_); }
void TweenComponent::Stop() { Tween::Stop(context_); }
void TweenComponent::Rewind() { Tween::Rewind(context_); }
void TweenComponent::Cancel() { Tween::Cancel(context_); }

bool TweenComponent::paused() const {
    const TweenContextBase* g = context_.Get();
    return g == nullptr || g->paused();
}

bool TweenComponent::hasValue() const { return static_cast<bool>(context_); }

// ---- life cycle

void TweenComponent::Awake() {
    Forget();
    if (PlayOnAwake) Play();
}

void TweenComponent::OnDisable() {
    // A group that has not ended raises onCancel and recycles itself; one that had ended
    // (completed, canceled or stopped) is recycled silently, so nothing stays listed.
    Tween::SetAutoCycle(context_, true);
    Tween::Cancel(context_);
    Forget();
}

void TweenComponent::Forget() {
    Tween::Stop(context_);
    Tween::Recycle(context_);
    context_ = {};
}

}  // namespace LumoTween
