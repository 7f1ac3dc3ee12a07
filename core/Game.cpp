/*
 * Builds a game's storage before its hooks run, and on disable stops the tick before disposing the
 * modules it drives.
 */
#include "core/Game.h"

#include "engine/core/Node.h"

namespace Corvane {

Game* Game::Current() {
    Launcher* launcher = Launcher::Instance();
    return launcher != nullptr ? launcher->game() : nullptr;
}

void Game::Awake() {
    values = std::make_unique<ValueContainer>();
    ownedModules_.reset(new Modules());
    _modules = ownedModules_.get();
    if (Launcher* launcher = Launcher::Instance()) {
        node()->SetParent(launcher->node());
        launcher->game(this);
    }
    Init();
    Startup();
    BindUpdate(Action::Bind<&Modules::Update>(_modules));
}

void Game::OnDisable() {
    // A second disable, or one without a preceding Awake, finds no registry and does nothing.
    if (_modules == nullptr) return;
    UnBindUpdate(Action::Bind<&Modules::Update>(_modules));
    _modules->Dispose();
    values->Clear();
    _modules = nullptr;
}

}  // namespace Corvane
