#include "startup/AOTGame.h"

#include <string>

#include "assets/Assets.h"
#include "assets/AssetsAsyncSupport.h"
#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/RawAsset.h"
#include "audio/Audio.h"
#include "core/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/hotupdate/Metadata.h"
#include "engine/hotupdate/ModuleLoader.h"
#include "localization/Localization.h"
#include "startup/AOTAssetsSetting.h"
#include "startup/AOTHelper.h"
#include "startup/AOTLogger.h"
#include "startup/AOTPrefRecorder.h"
#include "startup/MetadataAssemblyList.h"

namespace AOT {

using Corvane::Log;
using Engine::Console;
using LumoAsset::Assets;
using LumoAsset::AssetsHelper;
using LogType = AOTDefine::LogType;
using Engine::Component;

ENGINE_TYPE(AOTGame, Component) {
    type.Field("set", &AOTGame::set).Field("LocalizationData", &AOTGame::LocalizationData).Field("GGame", &AOTGame::GGame);
}

namespace {

// The bytes of a prepared code asset; none when the group lacks it or it is not raw.
const LumoAsset::RawObject* CodeAsset(LumoAsset::AssetsGroupOperation& operation, const std::string& path) {
    auto raw = std::dynamic_pointer_cast<LumoAsset::RawAsset>(operation.FindAsset(path));
    return raw ? raw->GetAsset() : nullptr;
}

// Code is loaded only from a bundle whose manifest entry gives the length and hash it was checked against.
bool Vouched(const std::string& path) {
    std::shared_ptr<LumoAsset::AssetData> asset = LumoAsset::AssetsInternal::GetAssetData(path);
    std::shared_ptr<LumoAsset::BundleData> bundle =
        asset ? LumoAsset::AssetsInternal::GetBundleData(asset->bundleName()) : nullptr;
    return bundle && bundle->length > 0 && !bundle->hash.empty();
}

}  // namespace

void AOTGame::Init() {
    AOTDefine::G = set.ref();  // none without a configuration, so Startup sees it too
    if (!set) {
        Console::Error("Start-up stopped: the start-up configuration is missing");
        Engine::Application::Quit(1);
        return;
    }
    const AOTDefine& g = *AOTDefine::G;
    Engine::Time::targetFrameRate(60);

    Log::logger(std::make_shared<AOTHelper::AOTLogger>());
    Log::enable = true;
    Log::enable_L = AssetsHelper::log_Enable = g.HasLogFlag(LogType::Log);
    Log::enable_W = AssetsHelper::warn_Enable = g.HasLogFlag(LogType::Warn);
    Log::enable_E = AssetsHelper::err_Enable = g.HasLogFlag(LogType::Err);
    Console::Info("Init 开始");

    try {
        AOTHelper::SetDefaultPref();
    } catch (...) {
        Engine::Application::Quit(1);  // a preference store that fails stops the start-up
        throw;
    }
    auto recorder = std::make_shared<AOTHelper::AOTLocalizationAudioPrefRecorder>();
    LumoLocalization::Localization::SetRecorder(recorder);
    LumoLocalization::Localization::SetDefaultLocalizationType(g.LocalizationType);
    LumoLocalization::Localization::context = LocalizationData.ref();
    Corvane::AudioEx::Audio::Init(recorder, recorder);
    Log::L("Init 结束");
}

void AOTGame::Startup() {
    if (!AOTDefine::G) return;  // Init found no configuration
    Log::L("Post Res Ver");
    Assets::SetAssetsSetting(std::make_shared<AOTHelper::AOTAssetsSetting>());
    BindUpdate(Action::Bind<&AOTGame::EnterGameUpdate>(this));
    stepping_ = true;
}

void AOTGame::OnDisable() {
    stepping_ = false;
    UnBindUpdate(Action::Bind<&AOTGame::EnterGameUpdate>(this));
    Game::OnDisable();
}

void AOTGame::StepWhenDone(LumoAsset::Operation& op) {
    op.AddCompleted([self = Engine::Ref<AOTGame>(this)](LumoAsset::Operation&) {
        if (AOTGame* game = self.Get(); game != nullptr && game->stepping_) game->EnterGameUpdate();
    });
}

void AOTGame::EnterGameUpdate() {
    if (!init) {
        init = Assets::InitAsync("", false, false, {});
        StepWhenDone(*init);
    }
    if (!init->isDone()) return;
    if (init->isErr()) return Stop("the asset system did not initialise", init->error());

    if (!prepareOperation) {
        prepareOperation = Assets::PrepareAssetsByTag(AOTDefine::HotAssemblyTag);
        StepWhenDone(*prepareOperation);
    }
    if (!prepareOperation->isDone()) return;
    if (prepareOperation->isErr()) return Stop("the code assets were not prepared", prepareOperation->error());

    stepping_ = false;
    const bool loaded = LoadCode(*prepareOperation);
    prepareOperation->Release();
    UnBindUpdate(Action::Bind<&AOTGame::EnterGameUpdate>(this));
    if (loaded) CreateGGame();
}

bool AOTGame::LoadCode(LumoAsset::AssetsGroupOperation& operation) {
    // The bytes of one code asset, or none once the start-up is refused.
    auto code = [&](const std::string& path) -> const LumoAsset::RawObject* {
        const LumoAsset::RawObject* raw = CodeAsset(operation, path);
        if (raw == nullptr) Refuse("a code asset is missing or not raw", path);
        else if (!Vouched(path)) Refuse("a code asset has no length or hash in the manifest", path);
        else return raw;
        return nullptr;
    };
    const std::string dir = std::string(AOTDefine::ASBDir) + "/";
    for (std::string_view name : MetadataAssemblyList) {
        const std::string path = dir + std::string(name) + ".bytes";
        const LumoAsset::RawObject* raw = code(path);
        if (raw == nullptr) return false;
        Engine::MetadataResult result = Engine::LoadMetadataForAOTAssembly(raw->bytes, Engine::MetadataMode::SuperSet);
        Console::Info("Load metadata {0}: {1}", name, Engine::MetadataResultName(result));
    }

    const std::string path = dir + std::string(GameAssemblyFile);
    const LumoAsset::RawObject* raw = code(path);
    if (raw == nullptr) return false;
    Engine::ModuleLoadResult module = Engine::LoadAssembly(raw->bytes);
    if (!module.ok) {
        Refuse("the game assembly did not load", module.error);
        return false;
    }
    return true;
}

// The player ends after this frame with exit status 1.
void AOTGame::Refuse(std::string_view reason, std::string_view detail) {
    Console::Error("Start-up stopped: {0}: {1}", reason, detail);
    Engine::Application::Quit(1);
}

void AOTGame::Stop(std::string_view reason, std::string_view detail) {
    Refuse(reason, detail);
    stepping_ = false;
    if (prepareOperation) prepareOperation->Release();
    UnBindUpdate(Action::Bind<&AOTGame::EnterGameUpdate>(this));
}

Engine::Task AOTGame::CreateGGame() {
    Engine::Ref<AOTGame> self(this);
    // A template the manifest lacks gives an operation that is done at once with its error.
    std::shared_ptr<LumoAsset::InstantiateObjectOperation> op = co_await GGame.Instantiate(nullptr);
    if (op->isErr()) {
        Console::Error("Start-up: the game did not instantiate: {0}", op->error());
        Engine::Application::Quit(1);
    }
    if (AOTGame* game = self.Get()) Engine::Object::Destroy(game->node());
}

}  // namespace AOT
