/*
 * Relays each engine callback to the static handler list for that event and keeps a reference to
 * the current game. The lists belong to the class, so handlers can be bound without a launcher
 * instance and remain until unbound or reset.
 */
#include "core/Launcher.h"

#include "core/Game.h"
#include "engine/core/Time.h"

namespace Corvane {

HandlerList<> Launcher::onFixUpdate;
HandlerList<> Launcher::onUpdate;
HandlerList<> Launcher::onLateUpdate;
HandlerList<bool> Launcher::onApplicationFocus;
HandlerList<bool> Launcher::onApplicationPause;
HandlerList<> Launcher::ondisable;

// The downcast holds because the setter, the only writer of the reference, accepts nothing but a
// Game.
Game* Launcher::game() const { return static_cast<Game*>(_game.Get()); }

void Launcher::game(Game* value) {
    if (_game.Get() == value) return;
    _game = value;
}

float Launcher::GetDeltaTime() { return Engine::Time::deltaTime(); }

void Launcher::ResetEvents() {
    onFixUpdate.Clear();
    onUpdate.Clear();
    onLateUpdate.Clear();
    onApplicationFocus.Clear();
    onApplicationPause.Clear();
    ondisable.Clear();
}

void Launcher::FixedUpdate() { onFixUpdate.Invoke(); }
void Launcher::Update() { onUpdate.Invoke(); }
void Launcher::LateUpdate() { onLateUpdate.Invoke(); }
void Launcher::OnApplicationFocus(bool focused) { onApplicationFocus.Invoke(focused); }
void Launcher::OnApplicationPause(bool paused) { onApplicationPause.Invoke(paused); }
void Launcher::OnDisable() { ondisable.Invoke(); }

}  // namespace Corvane
