/*
 * Resolves an identifier to a path and passes it to the Assets facade. Every load, Release and
 * Instantiate goes through path(), so the first of them after initialisation does the lookup and
 * the others reuse its result.
 */
#include "assets/AssetReference.h"

#include "assets/Assets.h"
#include "assets/AssetsInternal.h"

namespace LumoAsset {

const std::string& AssetReference<Engine::Object>::path() {
    // Before initialisation `set` stays false, so a later call tries again.
    if (!set && AssetsInternal::Initialized()) {
        const std::string* found = AssetsInternal::GUIDToAssetPath(guid);
        // An unknown guid gives "", and that is kept as well. The guid must therefore be in place
        // before the first read after initialisation.
        _path = found != nullptr ? *found : std::string();
        set = true;
    }
    return _path;
}

std::shared_ptr<Asset> AssetReference<Engine::Object>::LoadAsset() { return Assets::LoadAsset(path()); }
std::shared_ptr<Asset> AssetReference<Engine::Object>::LoadAssetAsync() { return Assets::LoadAssetAsync(path()); }
std::shared_ptr<SubAsset> AssetReference<Engine::Object>::LoadSubAsset() { return Assets::LoadSubAsset(path()); }
std::shared_ptr<SubAsset> AssetReference<Engine::Object>::LoadSubAssetAsync() {
    return Assets::LoadSubAssetAsync(path());
}
std::shared_ptr<RawAsset> AssetReference<Engine::Object>::LoadRawAsset() { return Assets::LoadRawAsset(path()); }
std::shared_ptr<RawAsset> AssetReference<Engine::Object>::LoadRawAssetAsync() {
    return Assets::LoadRawAssetAsync(path());
}
std::shared_ptr<SceneAsset> AssetReference<Engine::Object>::LoadSceneAsset() { return Assets::LoadSceneAsset(path()); }
std::shared_ptr<SceneAsset> AssetReference<Engine::Object>::LoadSceneAssetAsync() {
    return Assets::LoadSceneAssetAsync(path());
}
// Goes by path because the reference keeps no handle from its loads.
void AssetReference<Engine::Object>::Release() { Assets::Release(path()); }

std::shared_ptr<InstantiateObjectOperation> AssetReference<Engine::Object>::Instantiate(Engine::Node* parent) {
    return Assets::InstantiateAsync(path(), parent);
}

}  // namespace LumoAsset
