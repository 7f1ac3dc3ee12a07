/*
 * Takes a bundle from its manifest record to a loaded platform bundle or raw bytes. The
 * constructor copies the record and picks a first load type, OnLoad checks a local file and
 * creates the matching mode, and SetResult stores the outcome and completes the operation. Asset
 * loads then go through value, while progress and raw bytes come from the mode. Unloading releases
 * value first and the mode second.
 */
#include "assets/Bundle.h"

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/BundleModes.h"
#include "engine/io/Files.h"

namespace LumoAsset {

// ---- load type

Bundle::BundleLoadType Bundle::GetLoadType(std::string_view bundleName) {
    if (AssetsInternal::GetBundleAlwaysFromWebRequest()) return BundleLoadType::FromRequest;
    std::optional<std::string> path = AssetsInternal::GetBundleLocalPath(bundleName);
    return path && AssetsHelper::ExistsFile(*path) ? BundleLoadType::FromFile : BundleLoadType::FromRequest;
}

// ---- the bundle

Bundle::Bundle(const BundleLoadArgs& loadArgs) {
    const BundleData& data = loadArgs.data;
    bundleName = data.bundleName;
    encrypt = loadArgs.encrypt;
    raw = data.raw;
    rawLength = data.length;
    dependence = loadArgs.dependence;
    compress = data.compress;
    bundleCrc = data.bundleCrc;
    bundleHash = Engine::Hash128::Parse(data.bundleHash);
    check = BundleCheck{data.length, data.hash};
    _path = AssetsInternal::GetBundleLocalPath(bundleName).value_or(std::string());
    _async = loadArgs.async;
    type = GetLoadType(bundleName);
    // A request cannot finish within the call, so it overrides a synchronous loadArgs.async.
    if (type == BundleLoadType::FromRequest) _async = true;
}

Bundle::~Bundle() {
    // The flag keeps an explicit unload from being repeated here. During destruction the call
    // reaches Bundle's own OnUnLoad, not an override in a derived class.
    if (!unloaded_) OnUnLoad();
}

float Bundle::progress() const { return mode ? mode->progress() : 0.f; }

void Bundle::SetResult(Engine::AssetBundle* result) {
    // A raw bundle may complete with null because its content is served by the mode's rawObject.
    // The error is set before InvokeComplete so that listeners can see it.
    if (!raw && result == nullptr) SetErr("Can not Load Bundle " + bundleName);
    value = result;
    _length = rawLength;
    InvokeComplete();
}

void Bundle::OnLoad() {
    std::string damaged;
    if (type == BundleLoadType::FromFile) damaged = check.VerifyFile(_path);
    // A local file that fails the manifest's check is no dead end: while downloads can run it is
    // deleted and fetched again; otherwise the load fails with the check's reason.
    if (!damaged.empty() && DownLoader::RequestCountAtSameTime > 0) {
        AssetsHelper::LogError(damaged + ": " + _path);
        Engine::Files::Delete(_path);
        damaged.clear();
        type = BundleLoadType::FromRequest;
        // The constructor may have left this false for a local file, so async() can change from
        // false to true during OnLoad.
        _async = true;
    }
    if (type == BundleLoadType::FromRequest) mode = std::make_unique<FromRequestMode>(*this);
    else mode = std::make_unique<FromFileMode>(*this);
    // The reason is non-empty only for a local file that failed its check while downloads are
    // disabled; after a switch to a request it has been cleared.
    mode->Load(damaged);
}

void Bundle::OnUnLoad() {
    unloaded_ = true;
    if (Engine::AssetBundle* v = value.Get()) v->Unload(true);
    value = nullptr;
    // The mode is unloaded but kept, so progress and rawObject still ask it afterwards.
    if (mode) mode->UnLoad();
}

// ---- objects and scenes

const RawObject* Bundle::rawObject() const { return mode ? mode->rawObject() : nullptr; }

// The type parameter hides the member of the same name and means the asset's type, not the load
// type.
Engine::Object* Bundle::LoadAsset(std::string_view name, std::string_view type) {
    Engine::AssetBundle* v = value.Get();
    return v ? v->LoadAsset(name, type) : nullptr;
}

std::vector<Engine::Object*> Bundle::LoadAssetWithSubAssets(std::string_view name, std::string_view type) {
    Engine::AssetBundle* v = value.Get();
    return v ? v->LoadAssetWithSubAssets(name, type) : std::vector<Engine::Object*>();
}

std::shared_ptr<Engine::AssetBundleRequest> Bundle::LoadAssetAsync(std::string name, std::string type) {
    Engine::AssetBundle* v = value.Get();
    return v ? v->LoadAssetAsync(std::move(name), std::move(type)) : nullptr;
}

std::shared_ptr<Engine::AssetBundleRequest> Bundle::LoadAssetWithSubAssetsAsync(std::string name, std::string type) {
    Engine::AssetBundle* v = value.Get();
    return v ? v->LoadAssetWithSubAssetsAsync(std::move(name), std::move(type)) : nullptr;
}

// Uses no state of this object: "Levels/Cave.scene" is passed on as "Cave", so scenes that differ
// only by folder look the same here.
Engine::SceneInstance Bundle::LoadScene(std::string_view path, Engine::SceneLoadMode parameters) {
    return Engine::AssetBundle::LoadScene(AssetsHelper::GetFileNameWithoutExtension(path), parameters);
}

std::shared_ptr<Engine::SceneRequest> Bundle::LoadSceneAsync(std::string_view path,
                                                             Engine::SceneLoadMode parameters) {
    return Engine::AssetBundle::LoadSceneAsync(AssetsHelper::GetFileNameWithoutExtension(path), parameters);
}

std::shared_ptr<Engine::AsyncRequest> Bundle::UnloadSceneAsync(std::string_view path) {
    return Engine::AssetBundle::UnloadSceneAsync(AssetsHelper::GetFileNameWithoutExtension(path));
}

}  // namespace LumoAsset
