// AOTGame: the bootstrap, the first Game. It sits on the one node of the start scene with three
// authored references (the start-up configuration, the text table and the game's template) and:
//   Init     publishes the configuration, sets 60 frames per second, installs the console
//            logger and the log switches, writes "Init 开始", sets up preferences, hands one
//            recorder to localization and audio, sets the default language and the text table;
//   Startup  writes "Post Res Ver", installs the asset settings and binds the start-up step.
// The step, once per frame: initialise the asset system, prepare the assets tagged
// "HotAssembly", load the supplementary metadata and then the game assembly from them, release
// them, unbind itself and instantiate the game's template; then the bootstrap node destroys itself.
// The step also runs again from the completion of each operation it waits for, so each stage
// begins in the frame where the one before it ended rather than at the next frame's step.
// A failure on that road is written to the console as an error and the start-up stops there.
#pragma once

#include <memory>
#include <string_view>

#include "assets/AssetReference.h"
#include "assets/AssetsGroupOperation.h"
#include "assets/Operation.h"
#include "core/Game.h"
#include "engine/core/Task.h"
#include "engine/data/Template.h"
#include "localization/ActorAssets.h"
#include "startup/AOTDefine.h"
#include "startup/InlineAsset.h"

namespace AOT {

class AOTGame : public Corvane::Game {
public:
    // ---- authored, in declared order
    InlineAsset<AOTDefine> set;
    InlineAsset<LumoLocalization::LocalizationData> LocalizationData;
    // The template object that carries the game's own Game component.
    LumoAsset::AssetReference<Engine::Template> GGame;

    // ---- start-up state
    std::shared_ptr<LumoAsset::Operation> init;  // none until started
    std::shared_ptr<LumoAsset::AssetsGroupOperation> prepareOperation;  // none until started

protected:
    void Init() override;
    void Startup() override;
    // Also unbinds the start-up step, so a bootstrap destroyed part-way is never called again.
    void OnDisable() override;

private:
    void EnterGameUpdate();
    void StepWhenDone(LumoAsset::Operation& op);  // runs the step once more when `op` completes
    bool stepping_ = false;                       // the step is bound
    // False, with an error on the console, when a code asset is missing or not raw, or the
    // game assembly does not load.
    bool LoadCode(LumoAsset::AssetsGroupOperation& operation);
    static void Refuse(std::string_view reason, std::string_view detail);  // the error line alone
    // The error line, then the prepared assets released and the step unbound.
    void Stop(std::string_view reason, std::string_view detail);
    Engine::Task CreateGGame();
};

}  // namespace AOT
