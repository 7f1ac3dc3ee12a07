/*
 * Turns changes in a component's state into life-cycle callbacks, using flags to keep Awake single
 * and OnEnable paired with OnDisable. Each flag is set before its callback runs, so a callback
 * that throws or re-enters does not trigger a repeat.
 */
#include "engine/core/Component.h"

#include <exception>

#include "engine/core/CallbackGuard.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"

namespace Engine {

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed() && node_ != nullptr && node_->activeInHierarchy();
}

void Component::enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before Awake, or on an inactive node, only the flag is recorded.
    if (destroyed() || !awoken_ || node_ == nullptr || !node_->activeInHierarchy()) return;
    if (value)
        RunEnable();
    else
        RunDisable();
}

void Component::RunAwake() {
    if (awoken_) return;
    awoken_ = true;
    Guarded([this] { Awake(); });
}

void Component::RunEnable() {
    if (enableSent_ || destroyed()) return;
    enableSent_ = true;
    Guarded([this] { OnEnable(); });
}

void Component::RunDisable() {
    if (!enableSent_) return;
    enableSent_ = false;
    Guarded([this] { OnDisable(); });
}

void Component::RunStart() {
    started_ = true;
    Guarded([this] { Start(); });
}

// RunDisable does not test destroyed(), so a pending OnDisable is still delivered here, ahead of
// OnDestroy.
void Component::OnDestroyRequested() {
    if (node_ != nullptr) node_->RemoveComponent(this);
    Host::UnregisterComponent(this);
    RunDisable();
    if (awoken_) Guarded([this] { OnDestroy(); });
}

}  // namespace Engine
