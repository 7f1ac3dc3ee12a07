/*
 * Drives the engine's frame from one shared state: a list of pump callbacks, a list of components
 * and a queue of objects to free. A frame opens the clock's frame and runs the pumps, then takes
 * the fixed steps, starts new components and makes the update and late update passes. Only after
 * these are queued objects deleted and the component list compacted, so list positions hold still
 * during a pass. Focus and pause notices walk the same components, while scene loading and reset
 * work from copies of the root list.
 */
#include "engine/core/Host.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/CallbackGuard.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"

namespace Engine {
namespace {

struct Pump {
    Host::PumpId id;
    std::function<void()> call;
    // Cleared by RemovePump; the entry itself stays until no walk can be using it.
    bool alive;
};

struct State {
    std::vector<Pump> pumps;
    std::vector<Pump> pumpsAdded;  // added while the pumps are walked
    bool walkingPumps = false;
    Host::PumpId nextPumpId = 1;

    std::vector<Component*> components;  // creation order; null where one was destroyed
    size_t deadComponents = 0;

    std::vector<Object*> pendingFree;
    bool inFrame = false;
};

State& state() {
    static State s;
    return s;
}

// Walks the components present when the pass begins; later ones join the next pass.
template <class F>
void ForEachComponent(F&& f) {
    // A callback may register components and so reallocate the vector, which is why the loop
    // indexes it and fixes n beforehand.
    auto& list = state().components;
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c != nullptr) f(c);
    }
}

// True when survivors moved down; their registry indexes must then be renumbered.
bool CompactComponents() {
    State& s = state();
    if (s.deadComponents == 0) return false;
    auto& list = s.components;
    // [A, null, B] becomes [A, B], so B's stored index 2 is stale until Frame rewrites it as 1.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    s.deadComponents = 0;
    return true;
}

void FreePending() {
    auto& pending = state().pendingFree;
    // A destructor may queue more; those are freed in the same sweep.
    for (size_t i = 0; i < pending.size(); ++i) delete pending[i];
    pending.clear();
}

void RunPumps() {
    State& s = state();
    s.walkingPumps = true;
    for (size_t i = 0; i < s.pumps.size(); ++i)
        if (s.pumps[i].alive) Guarded([&] { s.pumps[i].call(); });
    s.walkingPumps = false;
    std::erase_if(s.pumps, [](const Pump& p) { return !p.alive; });
    // Pumps added during the walk first run in the next frame; one removed before the walk ended
    // is dropped here.
    for (Pump& p : s.pumpsAdded)
        if (p.alive) s.pumps.push_back(std::move(p));
    s.pumpsAdded.clear();
}

}  // namespace

// ---- registries

void Host::QueueFree(Object* obj) { state().pendingFree.push_back(obj); }

void Host::RegisterComponent(Component* component) {
    auto& list = state().components;
    component->registryIndex_ = uint32_t(list.size());
    list.push_back(component);
}

void Host::UnregisterComponent(Component* component) {
    State& s = state();
    uint32_t i = component->registryIndex_;
    // The stored index alone proves nothing: a component that was never registered holds 0, which
    // may be another's slot.
    if (i < s.components.size() && s.components[i] == component) {
        s.components[i] = nullptr;
        ++s.deadComponents;
    }
}

Host::PumpId Host::AddPump(std::function<void()> pump) {
    State& s = state();
    // Ids are not reused, even across Reset, so an old id cannot remove a newer pump.
    PumpId id = s.nextPumpId++;
    (s.walkingPumps ? s.pumpsAdded : s.pumps).push_back(Pump{id, std::move(pump), true});
    return id;
}

void Host::RemovePump(PumpId id) {
    State& s = state();
    for (auto* list : {&s.pumps, &s.pumpsAdded})
        for (Pump& p : *list)
            if (p.id == id) p.alive = false;  // erased after the walk: it may be the one running
    if (!s.walkingPumps) std::erase_if(s.pumps, [](const Pump& p) { return !p.alive; });
}

// ---- frame

void Host::Frame() {
    State& s = state();
    if (s.inFrame) return;  // a callback cannot run a frame inside a frame
    s.inFrame = true;

    Time::BeginFrame();
    RunPumps();

    // Runs zero or more times a frame. Start comes after this loop, so a component gets no
    // FixedUpdate in the frame that starts it.
    while (Time::TakeFixedStep()) {
        Time::SetInFixedStep(true);
        ForEachComponent([](Component* c) {
            if (c->started_ && c->isActiveAndEnabled()) Guarded([c] { c->FixedUpdate(); });
        });
        Time::SetInFixedStep(false);
    }

    // A component registered during this pass is not started by it, and the passes below skip it
    // until a later frame has run its Start.
    ForEachComponent([](Component* c) {
        if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) c->RunStart();
    });
    ForEachComponent([](Component* c) {
        if (c->started_ && c->isActiveAndEnabled()) Guarded([c] { c->Update(); });
    });
    ForEachComponent([](Component* c) {
        if (c->started_ && c->isActiveAndEnabled()) Guarded([c] { c->LateUpdate(); });
    });

    FreePending();
    if (CompactComponents())  // so that Unregister finds each survivor at its new position
        for (size_t i = 0; i < s.components.size(); ++i) s.components[i]->registryIndex_ = uint32_t(i);
    s.inFrame = false;
}

void Host::Run() {
    using Clock = std::chrono::steady_clock;
    while (!Application::quitRequested()) {
        int target = Time::targetFrameRate();
        auto begin = Clock::now();
        // A manual clock moves by a set amount and never sleeps: a target of 50 adds 0.02 s per
        // frame, and no target adds one fixed step.
        if (Time::manualClock()) Time::AdvanceClock(target > 0 ? 1.0 / target : Time::fixedDeltaTime());
        Frame();
        // Measured from the frame's beginning, so at a target of 50 a frame that took 5 ms sleeps
        // about 15 ms, and one over 20 ms does not sleep.
        if (!Time::manualClock() && target > 0)
            std::this_thread::sleep_until(begin + std::chrono::duration<double>(1.0 / target));
    }
}

// ---- notices

void Host::SetFocus(bool focused) {
    Application::SetFocused(focused);
    ForEachComponent([focused](Component* c) {
        // Having started is not required here, unlike in the update passes.
        if (c->awoken_ && c->isActiveAndEnabled()) Guarded([c, focused] { c->OnApplicationFocus(focused); });
    });
}

void Host::SetPause(bool paused) {
    Application::SetPaused(paused);
    ForEachComponent([paused](Component* c) {
        if (c->awoken_ && c->isActiveAndEnabled()) Guarded([c, paused] { c->OnApplicationPause(paused); });
    });
}

// ---- scenes

void Host::LoadScene() {
    // Its own copy: a destroy callback may start another scene load.
    const std::span<Node* const> roots = Node::Roots();
    const std::vector<Node*> snapshot(roots.begin(), roots.end());
    for (Node* root : snapshot)
        if (!root->destroyed() && !root->kept_) Object::Destroy(root);
}

void Host::Reset() {
    State& s = state();
    Task::DestroyAll();
    const std::span<Node* const> roots = Node::Roots();
    const std::vector<Node*> snapshot(roots.begin(), roots.end());
    // Kept roots go too, unlike in LoadScene.
    for (Node* root : snapshot) Object::Destroy(root);
    // Whatever else the engine owns (assets, loose components), then what callbacks left behind.
    for (uint32_t i = 0; i < ObjectTable::SlotCount(); ++i) {
        Object* obj = ObjectTable::At(i);
        if (obj != nullptr && obj->engineOwned_) Object::Destroy(obj);
    }
    Task::DestroyAll();
    FreePending();
    Node::ResetScene();

    s.pumps.clear();
    s.pumpsAdded.clear();
    s.walkingPumps = false;
    // Emptied only after FreePending, whose destructors may still reach these lists.
    s.components.clear();
    s.deadComponents = 0;
    s.inFrame = false;

    Time::Reset();
    Application::Reset();
    Random::InitState(0);
}

}  // namespace Engine
