// Launcher: the process-wide source of per-frame callbacks, a component singleton on "Launcher".
// It turns the engine's update, fixed-step and late-update callbacks and its focus, pause and
// disable notices into six static events whose handlers run in subscription order.
// Binding is lock-free; a handler bound or unbound during a dispatch takes effect from the
// next dispatch of that event. A handler must stay valid until it is unbound and the
// dispatch that may still hold it has ended.
#pragma once

#include <string_view>

#include "core/ComponentSingleton.h"
#include "core/HandlerList.h"
#include "engine/core/Ref.h"

namespace Corvane {

class Game;

class Launcher : public ComponentSingleton<Launcher> {
public:
    static constexpr std::string_view ComponentSingletonPath = "Launcher";

    using Action = Delegate<void()>;
    using FlagAction = Delegate<void(bool)>;

    // ---- the current game (the one created last)
    Game* game() const;
    void game(Game* value);  // stored only when it differs from the current one

    static float GetDeltaTime();  // the engine's delta time of this frame, in seconds

    // ---- handlers
    static void BindUpdate(Action a) { onUpdate.Add(a); }
    static void UnBindUpdate(Action a) { onUpdate.Remove(a); }
    static void BindFixedUpdate(Action a) { onFixUpdate.Add(a); }
    static void UnBindFixedUpdate(Action a) { onFixUpdate.Remove(a); }
    static void BindLateUpdate(Action a) { onLateUpdate.Add(a); }
    static void UnBindLateUpdate(Action a) { onLateUpdate.Remove(a); }
    static void BindOnApplicationFocus(FlagAction a) { onApplicationFocus.Add(a); }
    static void UnBindOnApplicationFocus(FlagAction a) { onApplicationFocus.Remove(a); }
    static void BindOnApplicationPause(FlagAction a) { onApplicationPause.Add(a); }
    static void UnBindOnApplicationPause(FlagAction a) { onApplicationPause.Remove(a); }
    static void BindDisable(Action a) { ondisable.Add(a); }
    static void UnBindDisable(Action a) { ondisable.Remove(a); }

    // Drops every handler of the six events; for resetting state between tests.
    static void ResetEvents();

protected:
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;

private:
    static HandlerList<> onFixUpdate;
    static HandlerList<> onUpdate;
    static HandlerList<> onLateUpdate;
    static HandlerList<bool> onApplicationFocus;
    static HandlerList<bool> onApplicationPause;
    static HandlerList<> ondisable;

    Engine::Ref<Engine::Component> _game;  // a Game
};

}  // namespace Corvane
