/*
 * Gives game code static entry points that mostly forward to AssetsInternal, which does the
 * loading, counting and manifest lookups. Loads share one registry call and then narrow the handle
 * to the kind asked for, while the query helpers build filters, unique picks and raw file
 * locations on top of the manifest lookups. The state kept here is the keyed asset collections and
 * the list of bridges that tie a loaded asset to a context object. Collections are cleared and
 * handed back by key or all together; bridges are released once their context is gone.
 */
#include "assets/Assets.h"

#include "assets/AssetMap.h"
#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/Bundle.h"
#include "assets/DownLoader.h"

namespace LumoAsset {

namespace {

// The map and the order list describe the same set of keys, so whatever stores or removes a
// collection has to change both.
struct FacadeState {
    StringMap<std::shared_ptr<AssetCollection>> assetCollections;
    std::vector<std::string> collectionOrder;  // keys in the order they were stored
    std::vector<std::shared_ptr<IAssetBridge>> m_Assets;
};

// Created on first use and never deleted, so it can still be reached by code that runs during
// static destruction at exit.
FacadeState& state() {
    static auto* s = new FacadeState();
    return *s;
}

// Gives null both for a null handle and for a handle of another kind, so a caller can't tell the
// two apart from the result. The cast leaves the registry's count as it is.
template <class Kind>
std::shared_ptr<Kind> As(std::shared_ptr<AssetHandle> handle) {
    return std::dynamic_pointer_cast<Kind>(std::move(handle));
}

}  // namespace

// ---- setup and versions

void Assets::SetAssetsSetting(std::shared_ptr<AssetsSetting> setting) { AssetsInternal::SetAssetsSetting(std::move(setting)); }
bool Assets::Initialized() { return AssetsInternal::Initialized(); }

std::shared_ptr<Operation> Assets::InitAsync(std::string version, bool ignoreLocalVersion, bool again,
                                             GetPkgs getPkgs) {
    return AssetsInternal::InitAsync(std::move(version), ignoreLocalVersion, again, std::move(getPkgs));
}

std::shared_ptr<LoadRemoteVersionsOperation> Assets::LoadRemoteVersions() { return AssetsInternal::LoadRemoteVersions(); }

std::shared_ptr<LoadVersionDataOperation> Assets::DownloadVersionData(std::string version) {
    return AssetsInternal::DownloadVersionData(std::move(version));
}

std::shared_ptr<VersionCompareOperation> Assets::CompareVersion(VersionData version, std::vector<PackageData> pkgs,
                                                                VersionCompareType compareType) {
    return AssetsInternal::CompareVersion(std::move(version), std::move(pkgs), compareType);
}

std::shared_ptr<Operation> Assets::CopyToSandBox() { return AssetsInternal::CopyToSandBox(); }

std::shared_ptr<FileDownLoader> Assets::DownLoadBundleFile(std::string_view version, std::string_view bundleName) {
    return AssetsInternal::DownLoadBundleFile(version, bundleName);
}

// ---- loads

std::shared_ptr<Asset> Assets::LoadAsset(std::string_view path, std::string_view type) {
    // The first flag asks for sub-assets and the second for an asynchronous load; the loads below
    // differ only in these two and in the type name.
    return As<Asset>(AssetsInternal::LoadAsset(path, false, false, type));
}
std::shared_ptr<Asset> Assets::LoadAssetAsync(std::string_view path, std::string_view type) {
    return As<Asset>(AssetsInternal::LoadAsset(path, false, true, type));
}
std::shared_ptr<SubAsset> Assets::LoadSubAsset(std::string_view path, std::string_view type) {
    return As<SubAsset>(AssetsInternal::LoadAsset(path, true, false, type));
}
std::shared_ptr<SubAsset> Assets::LoadSubAssetAsync(std::string_view path, std::string_view type) {
    return As<SubAsset>(AssetsInternal::LoadAsset(path, true, true, type));
}
std::shared_ptr<RawAsset> Assets::LoadRawAsset(std::string_view path) {
    // Neither flag asks for a raw asset: the registry settles the handle's kind, and the cast only
    // checks it. The scene loads below work the same way.
    return As<RawAsset>(AssetsInternal::LoadAsset(path, false, false, {}));
}
std::shared_ptr<RawAsset> Assets::LoadRawAssetAsync(std::string_view path) {
    return As<RawAsset>(AssetsInternal::LoadAsset(path, false, true, {}));
}
std::shared_ptr<SceneAsset> Assets::LoadSceneAsset(std::string_view path) {
    return As<SceneAsset>(AssetsInternal::LoadAsset(path, false, false, {}));
}
std::shared_ptr<SceneAsset> Assets::LoadSceneAssetAsync(std::string_view path) {
    return As<SceneAsset>(AssetsInternal::LoadAsset(path, false, true, {}));
}

// ---- release

void Assets::Release(std::string_view assetPath) { AssetsInternal::Release(assetPath); }

void Assets::Release(const std::shared_ptr<AssetHandle>& handle) {
    // A handle the registry no longer holds was released already: its path may name a newer one.
    if (handle != nullptr && AssetsInternal::assets().Find(handle->path()) == handle) Release(handle->path());
}

std::shared_ptr<Engine::AsyncRequest> Assets::UnloadSceneAsync(std::string_view path) {
    std::shared_ptr<SceneAsset> scene = As<SceneAsset>(AssetsInternal::assets().Find(path));
    if (scene == nullptr) return nullptr;
    // The unload has to start while the handle still counts as loaded, so it comes before
    // Release(path), which may drop the last reference. The local `scene` keeps the handle object
    // alive across both calls.
    std::shared_ptr<Engine::AsyncRequest> request = scene->UnloadSceneAsync();
    Release(path);
    return request;
}

void Assets::UnloadBundles() { AssetsInternal::UnloadBundles(); }

// ---- queries

bool Assets::GetIsAssetLoaded(std::string_view assetPath) { return AssetsInternal::GetIsAssetLoaded(assetPath); }
const std::vector<std::string>* Assets::GetAssetTags(std::string_view assetPath) {
    return AssetsInternal::GetAssetTags(assetPath);
}
const std::vector<std::string_view>& Assets::GetAllAssetPaths() { return AssetsInternal::GetAllAssetPaths(); }
const std::vector<std::string>* Assets::GetTagAssetPaths(std::string_view tag) {
    return AssetsInternal::GetTagAssetPaths(tag);
}
const std::vector<std::string>& Assets::GetAllTags() { return AssetsInternal::GetAllTags(); }
const std::vector<std::string>* Assets::GetAllAssetPaths(std::string_view bundleName) {
    return AssetsInternal::GetAllAssetPaths(bundleName);
}
const std::vector<std::string_view>* Assets::GetAssetsByAssetName(std::string_view name) {
    return AssetsInternal::GetAssetsByAssetName(name);
}
std::shared_ptr<AssetData> Assets::GetAssetData(std::string_view assetPath) {
    return AssetsInternal::GetAssetData(assetPath);
}

std::string Assets::GetUniqueAssetPathByTag(std::string_view tag) {
    const std::vector<std::string>* paths = GetTagAssetPaths(tag);
    return paths != nullptr && paths->size() == 1 ? paths->front() : std::string();
}

std::optional<std::vector<std::string>> Assets::GetAssetPath(const Fit& fit) {
    const std::vector<std::string_view>& all = GetAllAssetPaths();
    // Tested before the empty check, so an empty manifest without a filter gives an empty list
    // rather than nullopt. A filter that accepts nothing also gives an empty list. The paths are
    // copied into strings, so the result outlives the manifest's views.
    if (!fit) return std::vector<std::string>(all.begin(), all.end());
    if (all.empty()) return std::nullopt;
    std::vector<std::string> out;
    for (std::string_view path : all)
        if (std::shared_ptr<AssetData> data = GetAssetData(path); data != nullptr && fit(*data)) out.emplace_back(path);
    return out;
}

std::string Assets::GetUniqueAssetPath(const Fit& fit) {
    const std::vector<std::string_view>& all = GetAllAssetPaths();
    // Has to come before front(), which is undefined on an empty vector.
    if (all.empty()) return {};
    if (!fit) return std::string(all.front());
    for (std::string_view path : all)
        if (std::shared_ptr<AssetData> data = GetAssetData(path); data != nullptr && fit(*data)) return std::string(path);
    return {};
}

std::string Assets::GetRawAssetLocalPath(std::string_view assetPath) {
    std::shared_ptr<AssetData> data = GetAssetData(assetPath);
    if (data == nullptr) return {};
    // A bundle without a local path gives the same empty string as an unknown asset.
    return AssetsInternal::GetBundleLocalPath(data->bundleName()).value_or(std::string());
}

std::string Assets::GetRawAssetRemoteUrl(std::string_view assetPath) {
    std::shared_ptr<AssetData> data = GetAssetData(assetPath);
    if (data == nullptr) return {};
    // The URL is built for the version in use now, so a result kept across a version change may
    // name the old one.
    return AssetsInternal::GetUrlFromBundleName(AssetsInternal::GetVersion(), data->bundleName());
}

std::string Assets::GetRawAssetUrlOrPath(std::string_view assetPath) {
    // Outside normal mode the path comes back unchanged and the manifest isn't consulted, so an
    // unknown path is not turned into an empty string here.
    if (!AssetsInternal::isNormalMode()) return std::string(assetPath);
    std::shared_ptr<AssetData> data = GetAssetData(assetPath);
    if (data == nullptr) return {};
    // Only FromFile leads to the local path; each other load type gets the remote URL.
    if (Bundle::GetLoadType(data->bundleName()) == Bundle::BundleLoadType::FromFile)
        return GetRawAssetLocalPath(assetPath);
    return GetRawAssetRemoteUrl(assetPath);
}

// ---- collections

std::shared_ptr<AssetCollection> Assets::FindAssetCollection(std::string_view key) {
    auto it = state().assetCollections.find(key);
    return it == state().assetCollections.end() ? nullptr : it->second;
}

std::shared_ptr<AssetCollection> Assets::GetAssetCollection(std::string_view key) {
    if (std::shared_ptr<AssetCollection> found = FindAssetCollection(key)) return found;
    std::shared_ptr<AssetCollection> made = AssetCollection::Get();
    // The key is copied into both containers, so the caller's view need not outlive the call.
    state().assetCollections.emplace(std::string(key), made);
    state().collectionOrder.emplace_back(key);
    return made;
}

void Assets::ClearAssetCollection(std::string_view key) {
    auto it = state().assetCollections.find(key);
    if (it == state().assetCollections.end()) return;
    // Taken out of the map and the order list before Clear runs, so a lookup made during Clear
    // can't return a collection that is being emptied. It is handed back through Set only once it
    // has been cleared.
    std::shared_ptr<AssetCollection> collection = std::move(it->second);
    state().assetCollections.erase(it);
    std::erase(state().collectionOrder, key);
    collection->Clear();
    AssetCollection::Set(std::move(collection));
}

void Assets::ClearAllAssetCollection() {
    // Both containers are moved out first, so a collection stored while the loop runs lands in the
    // emptied state and survives this pass. The explicit clear() calls are needed because a
    // moved-from container has an unspecified content. Walking `order` clears the collections in
    // the order they were stored.
    std::vector<std::string> order = std::move(state().collectionOrder);
    state().collectionOrder.clear();
    StringMap<std::shared_ptr<AssetCollection>> held = std::move(state().assetCollections);
    state().assetCollections.clear();
    for (const std::string& key : order) {
        auto it = held.find(key);
        if (it == held.end()) continue;
        it->second->Clear();
        AssetCollection::Set(std::move(it->second));
    }
}

// ---- preparation

std::shared_ptr<AssetsGroupOperation> Assets::PrepareAssets(const std::vector<std::string>* paths) {
    return AssetsGroupOperation::Start(paths);
}

std::shared_ptr<AssetsGroupOperation> Assets::PrepareAssetsByTag(std::string_view tag) {
    // A tag without a path list passes null on, which gives a group with no members that is done
    // at once.
    return PrepareAssets(GetTagAssetPaths(tag));
}

// ---- instantiation and bridges

std::shared_ptr<InstantiateObjectOperation> Assets::InstantiateAsync(std::string_view path, Engine::Node* parent) {
    // The last argument tells the overloads apart: true when the load was made here for the
    // operation, false when the asset and its reference belong to the caller.
    return InstantiateObjectOperation::Start(LoadAssetAsync<Engine::Template>(path), parent, true);
}

std::shared_ptr<InstantiateObjectOperation> Assets::InstantiateAsync(std::shared_ptr<Asset> asset,
                                                                     Engine::Node* parent) {
    return InstantiateObjectOperation::Start(std::move(asset), parent, false);
}

void Assets::Destroy(Engine::Node* node) {
    if (node == nullptr) return;
    // The node is destroyed first because ReleaseBridge takes only a bridge whose CouldRelease()
    // holds, that is, whose context is gone. In the other order the bridge would stay listed until
    // ReleaseUselessBridges.
    Engine::Object::Destroy(node);
    ReleaseBridge(node);
}

void Assets::AddBridge(std::shared_ptr<IAssetBridge> bridge) {
    // Null is turned away here, which lets the sweep below call each entry without a check.
    if (bridge != nullptr) bridges().push_back(std::move(bridge));
}

void Assets::ReleaseUselessBridges() {
    auto& list = bridges();
    // Works in two passes: the bridges to drop are moved to `gone` while the list is filtered, and
    // released only afterwards. A Release that adds or removes bridges would otherwise change the
    // list while erase_if walks it. `gone` also keeps them alive in between and in list order.
    std::vector<std::shared_ptr<IAssetBridge>> gone;
    std::erase_if(list, [&gone](const std::shared_ptr<IAssetBridge>& b) {
        if (!b->CouldRelease()) return false;
        gone.push_back(b);
        return true;
    });
    for (const std::shared_ptr<IAssetBridge>& b : gone) b->Release();
}

size_t Assets::GetBridgeCount() { return bridges().size(); }

std::vector<std::shared_ptr<IAssetBridge>>& Assets::bridges() { return state().m_Assets; }

// Calls neither Clear on the collections nor Release on the bridges; it just lets go of them, then
// empties the collection pool as well.
void Assets::Reset() {
    state().assetCollections.clear();
    state().collectionOrder.clear();
    state().m_Assets.clear();
    AssetCollection::ResetPool();
}

}  // namespace LumoAsset
