// Game: the root of a running game. It owns a value container and a module registry, hangs
// itself under the persistent Launcher node and ticks its update modules once per frame.
// Creation (Awake): container, registry, under the launcher, Launcher.game, Init, Startup, then
// the registry's tick is bound to the per-frame event, so steps bound by Init or Startup run
// before the modules in every frame. Disable: unbind the tick, dispose the registry, clear
// the container. A game is single-use: enabling it again does not rebuild its registry.
#pragma once

#include <memory>
#include <typeindex>

#include "core/Launcher.h"
#include "core/Modules.h"
#include "core/ValueContainer.h"
#include "engine/core/Component.h"

namespace Corvane {

class Game : public Engine::Component, public IInjectAble {
public:
    using ValueContainer = Corvane::ValueContainer;

    // ---- values
    void RegisterValue(std::type_index type, std::shared_ptr<IValue> instance) {
        values->RegisterInstance(type, std::move(instance));
    }
    template <class T>
    void RegisterValue(std::shared_ptr<T> instance) {
        values->RegisterInstance(typeid(T), std::move(instance));
    }
    std::shared_ptr<IValue> GetValue(std::type_index type) { return values->Get(type); }
    // None when the value under T is not a T.
    template <class T>
    std::shared_ptr<T> GetValue() {
        return std::dynamic_pointer_cast<T>(values->Get(typeid(T)));
    }
    template <class Requested, class Implementation = Requested>
    void RegisterValueType() {
        values->RegisterType<Requested, Implementation>();
    }
    template <class T>
    void InjectValues(T* obj) {
        values->Inject(obj);
    }

    // ---- modules; none once the game was disabled
    Modules* modules() const { return _modules; }

    // The game created last.
    static Game* Current();

    // ---- per-frame handlers (forward to Launcher)
    using Action = Launcher::Action;
    using FlagAction = Launcher::FlagAction;
    static void BindUpdate(Action a) { Launcher::BindUpdate(a); }
    static void UnBindUpdate(Action a) { Launcher::UnBindUpdate(a); }
    static void BindFixedUpdate(Action a) { Launcher::BindFixedUpdate(a); }
    static void UnBindFixedUpdate(Action a) { Launcher::UnBindFixedUpdate(a); }
    static void BindLateUpdate(Action a) { Launcher::BindLateUpdate(a); }
    static void UnBindLateUpdate(Action a) { Launcher::UnBindLateUpdate(a); }
    static void BindOnApplicationFocus(FlagAction a) { Launcher::BindOnApplicationFocus(a); }
    static void UnBindOnApplicationFocus(FlagAction a) { Launcher::UnBindOnApplicationFocus(a); }
    static void BindOnApplicationPause(FlagAction a) { Launcher::BindOnApplicationPause(a); }
    static void UnBindOnApplicationPause(FlagAction a) { Launcher::UnBindOnApplicationPause(a); }
    static void BindDisable(Action a) { Launcher::BindDisable(a); }
    static void UnBindDisable(Action a) { Launcher::UnBindDisable(a); }

protected:
    Game() = default;

    virtual void Init() = 0;
    virtual void Startup() = 0;

    void Awake() override;
    void OnDisable() override;

private:
    std::unique_ptr<ValueContainer> values;
    // Kept after disable until the game is freed: a dispatch already under way may still
    // call the registry's tick, which does nothing once it is disposed.
    std::unique_ptr<Modules> ownedModules_;
    Modules* _modules = nullptr;
};

}  // namespace Corvane
