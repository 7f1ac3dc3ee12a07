// Assets: the public face of the asset package. Game code reaches the package through it, through
// AssetReference fields, and through the operations and handles these return.
//
// Sections: setup and versions - loads - release - queries - collections - preparation -
// instantiation and bridges. Loads count one reference in the registry before the kind is
// compared: a load that answers none because the path's handle is of another kind still holds a
// reference, which only Release(path) drops.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetBridge.h"
#include "assets/AssetCollection.h"
#include "assets/AssetReference.h"
#include "assets/AssetsGroupOperation.h"
#include "assets/AssetsSetting.h"
#include "assets/InstantiateObjectOperation.h"
#include "assets/LoadManifestOperation.h"
#include "assets/ObjectTypeName.h"
#include "assets/RawAsset.h"
#include "assets/SceneAsset.h"
#include "assets/VersionCompareOperation.h"
#include "assets/VersionOperations.h"

namespace LumoAsset {

class FileDownLoader;

class Assets {
public:
    // ---- setup and versions
    static void SetAssetsSetting(std::shared_ptr<AssetsSetting> setting);  // before anything else
    static bool Initialized();
    static std::shared_ptr<Operation> InitAsync(std::string version = {}, bool ignoreLocalVersion = false,
                                                bool again = false, GetPkgs getPkgs = {});
    static std::shared_ptr<LoadRemoteVersionsOperation> LoadRemoteVersions();
    static std::shared_ptr<LoadVersionDataOperation> DownloadVersionData(std::string version);
    static std::shared_ptr<VersionCompareOperation> CompareVersion(VersionData version, std::vector<PackageData> pkgs,
                                                                   VersionCompareType compareType);
    static std::shared_ptr<Operation> CopyToSandBox();  // packaged bundles into the local folder
    static std::shared_ptr<FileDownLoader> DownLoadBundleFile(std::string_view version, std::string_view bundleName);

    // ---- loads: none for a path the manifest lacks ("Not Found Asset: " logged) or of another kind
    static std::shared_ptr<Asset> LoadAsset(std::string_view path, std::string_view type = "Object");
    static std::shared_ptr<Asset> LoadAssetAsync(std::string_view path, std::string_view type = "Object");
    static std::shared_ptr<SubAsset> LoadSubAsset(std::string_view path, std::string_view type = "Object");
    static std::shared_ptr<SubAsset> LoadSubAssetAsync(std::string_view path, std::string_view type = "Object");
    template <class T>
    static std::shared_ptr<Asset> LoadAsset(std::string_view path) { return LoadAsset(path, ObjectTypeName<T>()); }
    template <class T>
    static std::shared_ptr<Asset> LoadAssetAsync(std::string_view path) {
        return LoadAssetAsync(path, ObjectTypeName<T>());
    }
    template <class T>
    static std::shared_ptr<SubAsset> LoadSubAsset(std::string_view path) {
        return LoadSubAsset(path, ObjectTypeName<T>());
    }
    template <class T>
    static std::shared_ptr<SubAsset> LoadSubAssetAsync(std::string_view path) {
        return LoadSubAssetAsync(path, ObjectTypeName<T>());
    }
    static std::shared_ptr<RawAsset> LoadRawAsset(std::string_view path);
    static std::shared_ptr<RawAsset> LoadRawAssetAsync(std::string_view path);
    static std::shared_ptr<SceneAsset> LoadSceneAsset(std::string_view path);
    static std::shared_ptr<SceneAsset> LoadSceneAssetAsync(std::string_view path);

    // ---- release
    static void Release(std::string_view assetPath);  // one reference, by the exact path
    // Release(handle->path()) while the registry holds this very handle; else nothing.
    static void Release(const std::shared_ptr<AssetHandle>& handle);
    // The scene handle of exactly that path: unloads its scene, then Release(path). None, and
    // nothing released, when the path has no scene handle.
    static std::shared_ptr<Engine::AsyncRequest> UnloadSceneAsync(std::string_view path);
    static void UnloadBundles();  // the zero-count sweep; only with auto-unload off

    // ---- queries
    static bool GetIsAssetLoaded(std::string_view assetPath);
    static const std::vector<std::string>* GetAssetTags(std::string_view assetPath);
    // Paths as views of the manifest's records: valid until the manifest is replaced.
    static const std::vector<std::string_view>& GetAllAssetPaths();
    static const std::vector<std::string>* GetTagAssetPaths(std::string_view tag);
    static const std::vector<std::string>& GetAllTags();
    static const std::vector<std::string>* GetAllAssetPaths(std::string_view bundleName);
    static const std::vector<std::string_view>* GetAssetsByAssetName(std::string_view name);
    static std::shared_ptr<AssetData> GetAssetData(std::string_view assetPath);
    static std::string GetUniqueAssetPathByTag(std::string_view tag);  // "" unless exactly one
    using Fit = std::function<bool(const AssetData&)>;
    // Every path without `fit`; with one, none for an empty manifest, else the accepted ones in order.
    static std::optional<std::vector<std::string>> GetAssetPath(const Fit& fit = {});
    static std::string GetUniqueAssetPath(const Fit& fit = {});  // the first accepted, or ""
    // The raw-path queries: "" for a path the manifest lacks.
    static std::string GetRawAssetLocalPath(std::string_view assetPath);
    static std::string GetRawAssetRemoteUrl(std::string_view assetPath);
    static std::string GetRawAssetUrlOrPath(std::string_view assetPath);

    // ---- collections
    static std::shared_ptr<AssetCollection> FindAssetCollection(std::string_view key);
    static std::shared_ptr<AssetCollection> GetAssetCollection(std::string_view key);
    static void ClearAssetCollection(std::string_view key);
    static void ClearAllAssetCollection();

    // ---- preparation
    static std::shared_ptr<AssetsGroupOperation> PrepareAssets(const std::vector<std::string>* paths);
    static std::shared_ptr<AssetsGroupOperation> PrepareAssetsByTag(std::string_view tag);

    // ---- instantiation and bridges
    // Loads the template asynchronously for the operation; on failure the caller releases the path.
    static std::shared_ptr<InstantiateObjectOperation> InstantiateAsync(std::string_view path,
                                                                        Engine::Node* parent = nullptr);
    // The bridge of a successful copy holds a reference of its own; the caller keeps its own.
    static std::shared_ptr<InstantiateObjectOperation> InstantiateAsync(std::shared_ptr<Asset> asset,
                                                                        Engine::Node* parent = nullptr);
    static void Destroy(Engine::Node* node);  // destroys, then ReleaseBridge(node)
    static void AddBridge(std::shared_ptr<IAssetBridge> bridge);
    // The first bridge of this very context whose context is gone: removed and released.
    template <class T>
    static void ReleaseBridge(T* context);
    static void ReleaseUselessBridges();  // every bridge whose context is gone, in order
    static size_t GetBridgeCount();

    static void Reset();  // tests: the registry, collections and bridges forgotten

private:
    static std::vector<std::shared_ptr<IAssetBridge>>& bridges();
};

template <class T>
void Assets::ReleaseBridge(T* context) {
    if (context == nullptr) return;
    auto& list = bridges();
    for (auto it = list.begin(); it != list.end(); ++it) {
        auto* bridge = dynamic_cast<AssetBridge<Engine::Ref<T>>*>(it->get());
        // Identity by slot: the handle keeps it after the object is destroyed.
        if (bridge == nullptr || bridge->context.slotIndex() != context->slotIndex() ||
            bridge->context.slotGeneration() != context->slotGeneration() || !(*it)->CouldRelease())
            continue;
        std::shared_ptr<IAssetBridge> found = std::move(*it);
        list.erase(it);
        found->Release();
        return;
    }
}

}  // namespace LumoAsset
