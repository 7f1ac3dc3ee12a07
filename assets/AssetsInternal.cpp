/*
 * Static entry points tie together the installed settings, the current mode, the asset and bundle
 * maps and the download system. A load resolves its path through the mode to an AssetData record,
 * which the asset map then turns into a handle. Most option getters ask the current settings again
 * on every call, so a change of settings shows at the next call. A bundle download checks its
 * names, lets the settings build the address, and then goes to DownLoaderSystem. The maps, the
 * mode and the life listener live in one Registry, while the settings, version and local folder
 * are static members; Reset returns both groups to their starting state.
 */
#include "assets/AssetsInternal.h"

#include "assets/AssetMap.h"
#include "assets/AssetsHelper.h"
#include "assets/AssetsLoop.h"
#include "assets/BundleMap.h"
#include "assets/DownLoaderSystem.h"
#include "assets/MixedAssetLife.h"
#include "assets/NormalAssetsMode.h"
#include "assets/VersionOperations.h"
#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/FileStreams.h"

namespace LumoAsset {

namespace {
// Answers with the defaults while no settings are installed.
class DefaultSetting final : public AssetsSetting {};


// `mode` is never null: it starts as the normal mode, and the places that replace it always store
// an object. `mixedlife` stays null until the first policy arrives.
struct Registry {
    AssetMap assets;
    BundleMap bundles;
    std::shared_ptr<IAssetsMode> mode = std::make_shared<NormalAssetsMode>();
    std::shared_ptr<MixedAssetLife> mixedlife;
};

// Never destroyed: handles and bundles outlive the engine objects they would unload at exit.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

AssetsSetting& AssetsInternal::Setting() {
    // The reference is meant for immediate use. Replacing the settings can destroy the object
    // behind it, so it must not be kept across SetAssetsSetting or Reset.
    static DefaultSetting defaults;
    return setting != nullptr ? *setting : defaults;
}

void AssetsInternal::SetAssetsSetting(std::shared_ptr<AssetsSetting> value) {
    // Stored first, so that anything the later steps trigger already reads the new settings
    // through Setting(). Policies that came from earlier settings are not removed here; they stay
    // until RemoveAssetLife or Reset.
    setting = std::move(value);
    if (setting != nullptr)
        if (std::shared_ptr<IAssetLife<>> life = setting->GetAssetLife()) AddAssetLife(std::move(life));
    // The new cap must be in place before RunWaiting, which would otherwise go by the old one.
    // Null settings put the cap back to 0, the same value that Reset uses.
    DownLoader::RequestCountAtSameTime = setting != nullptr ? setting->GetWebRequestCountAtSameTime() : 0;
    DownLoaderSystem::RunWaiting();
    // The loop is up before the first download is made, so it steps that download in the same frame.
    if (setting != nullptr) AssetsLoop::instance();
}

// ---- life policies

void AssetsInternal::AddAssetLife(std::shared_ptr<IAssetLife<>> life) {
    Registry& r = registry();
    // The listener is made once and shared by both maps, so a policy sees asset and bundle events
    // alike. Later policies just join it. Until then the maps have no listener, so a policy gets
    // no report of what happened before it was added.
    if (r.mixedlife == nullptr) {
        r.mixedlife = std::make_shared<MixedAssetLife>();
        r.assets.SetListen(r.mixedlife);
        r.bundles.SetListen(r.mixedlife);
    }
    r.mixedlife->AddLife(life);
}

void AssetsInternal::RemoveAssetLife(const std::shared_ptr<IAssetLife<>>& life) {
    // Only the policy goes. The listener stays attached to both maps even when its last policy has
    // left, so a later AddAssetLife reuses it.
    if (registry().mixedlife != nullptr) registry().mixedlife->RemoveAssetLife(life);
}

// The registry keeps ownership; the pointer must not be used after Reset, which drops the object.
MixedAssetLife* AssetsInternal::mixedlife() { return registry().mixedlife.get(); }

// ---- setting accessors

int64_t AssetsInternal::GetLoadingMaxTimeSlice() { return Setting().GetLoadingMaxTimeSlice(); }
int32_t AssetsInternal::GetWebRequestTimeout() { return Setting().GetWebRequestTimeout(); }
int32_t AssetsInternal::GetWebRequestRetryCount() { return Setting().GetWebRequestRetryCount(); }
bool AssetsInternal::GetCachesDownloadedBundles() { return Setting().GetCachesDownloadedBundles(); }
bool AssetsInternal::GetBundleAlwaysFromWebRequest() { return Setting().GetBundleAlwaysFromWebRequest(); }
IAssetEncrypt* AssetsInternal::GetEncrypt(int32_t enCode) { return Setting().GetEncrypt(enCode); }
bool AssetsInternal::GetFuzzySearch() { return Setting().GetFuzzySearch(); }
FileNameSearchType AssetsInternal::GetFileNameSearchType() { return Setting().GetFileNameSearchType(); }
bool AssetsInternal::GetAutoUnloadBundle() { return Setting().GetAutoUnloadBundle(); }
bool AssetsInternal::CheckVersionByVersionCollection() { return Setting().CheckVersionByVersionCollection(); }
bool AssetsInternal::NeedCopyStreamBundles() { return Setting().NeedCopyStreamBundles(); }
std::string AssetsInternal::GetStreamingFileUrl(std::string url) { return Setting().GetStreamingFileUrl(std::move(url)); }
bool AssetsInternal::GetSaveBytesWhenPlaying() {
    return Setting().GetSaveBytesWhenPlaying() && !Setting().GetBundleAlwaysFromWebRequest();
}

// ---- registries

AssetMap& AssetsInternal::assets() { return registry().assets; }
BundleMap& AssetsInternal::bundles() { return registry().bundles; }

std::shared_ptr<AssetHandle> AssetsInternal::LoadAsset(std::string_view path, bool sub, bool async,
                                                       std::string_view type) {
    // The search for a back slash spares the usual path a string copy: "ui/a.png" is looked up as
    // it is, while "ui\a.png" is first rewritten to "ui/a.png".
    std::shared_ptr<AssetData> data;
    if (path.find('\\') == std::string_view::npos)
        data = GetAssetData(path);
    else
        data = GetAssetData(AssetsHelper::ToRegularPath(path));
    if (data == nullptr) {
        // The message carries the path as the caller wrote it, before any change of slashes. The
        // null result must be checked by the caller, as no exception is thrown.
        AssetsHelper::LogError("Not Found Asset: " + std::string(path));
        return nullptr;
    }
    return assets().LoadAsset(std::move(data), async, std::string(type), sub);
}

bool AssetsInternal::RetainAsset(const std::shared_ptr<AssetHandle>& handle) { return assets().Retain(handle); }

// Unlike LoadAsset, this passes the path on without converting slashes or trying a fuzzy match.
// The same holds for GetIsAssetLoaded.
void AssetsInternal::Release(std::string_view assetPath) { assets().Release(assetPath); }
void AssetsInternal::UnloadBundles() { bundles().UnloadBundles(); }
int32_t AssetsInternal::GetLoadedBundleCount() { return bundles().GetCount(); }
std::vector<std::string> AssetsInternal::GetLoadedBundleNames() { return bundles().GetKeys(); }
bool AssetsInternal::GetIsAssetLoaded(std::string_view assetPath) { return assets().Find(assetPath) != nullptr; }

// ---- mode

IAssetsMode& AssetsInternal::mode() { return *registry().mode; }

void AssetsInternal::mode(std::shared_ptr<IAssetsMode> value) {
    // Null is turned into a fresh normal mode, because mode() dereferences the pointer without a
    // test. The maps are left alone, so handles made under the previous mode stay registered.
    registry().mode = value != nullptr ? std::move(value) : std::make_shared<NormalAssetsMode>();
}

// The cast also accepts classes derived from NormalAssetsMode, so a mode that extends it counts as
// normal.
bool AssetsInternal::isNormalMode() { return dynamic_cast<NormalAssetsMode*>(&mode()) != nullptr; }
bool AssetsInternal::Initialized() { return mode().Initialized(); }

std::shared_ptr<Operation> AssetsInternal::InitAsync(std::string version, bool ignoreLocalVersion, bool again,
                                                     GetPkgs getPkgs) {
    // What writes killed part-way left in the local folder goes first.
    Engine::FileWriter::RemoveStaleTemporaries(GetLocalSaveDir());
    // The search options are passed as values at this moment, whereas GetAssetData reads the fuzzy
    // flag anew at each lookup. Settings installed after this call therefore change the second but
    // not what the mode was given.
    return mode().InitAsync(std::move(version), ignoreLocalVersion, again, GetFuzzySearch(), GetFileNameSearchType(),
                            std::move(getPkgs));
}

std::shared_ptr<LoadRemoteVersionsOperation> AssetsInternal::LoadRemoteVersions() { return mode().LoadRemoteVersions(); }

std::shared_ptr<LoadVersionDataOperation> AssetsInternal::DownloadVersionData(std::string version) {
    // This starts the operation directly and does not ask the mode, unlike LoadRemoteVersions and
    // CompareVersion, so replacing the mode has no effect on this step.
    return LoadVersionDataOperation::Start(std::move(version));
}

std::shared_ptr<VersionCompareOperation> AssetsInternal::CompareVersion(VersionData version,
                                                                        std::vector<PackageData> pkgs,
                                                                        VersionCompareType compareType) {
    return mode().CompareVersion(std::move(version), std::move(pkgs), compareType);
}

std::shared_ptr<Operation> AssetsInternal::CopyToSandBox() {
    return mode().CopyToSandBox(AssetsHelper::StreamBundlePath(), GetLocalSaveDir());
}

std::shared_ptr<Bundle> AssetsInternal::CreateBundle(const BundleLoadArgs& args) {
    return mode().CreateBundle(args.bundleName(), args);
}

std::shared_ptr<AssetData> AssetsInternal::GetAssetData(std::string_view assetPath) {
    // The exact lookup comes first, so a fuzzy match can never hide a path that the manifest
    // really has. With fuzzy search off, a miss stays null.
    std::shared_ptr<AssetData> data = mode().GetAssetData(assetPath);
    if (data == nullptr && GetFuzzySearch()) data = mode().GetFuzzyAssetData(assetPath);
    return data;
}

std::shared_ptr<BundleData> AssetsInternal::GetBundleData(std::string_view bundleName) {
    return mode().GetBundleData(bundleName);
}

const std::string* AssetsInternal::GUIDToAssetPath(std::string_view guid) { return mode().GUIDToAssetPath(guid); }

const std::vector<std::string>* AssetsInternal::GetAssetTags(std::string_view assetPath) {
    std::shared_ptr<AssetData> data = GetAssetData(assetPath);
    // The pointer leads into the record, and the local reference to that record ends on return. It
    // stays valid only while something else still holds the record, so copy the tags to keep them.
    return data != nullptr ? &data->tags : nullptr;
}

const std::vector<std::string_view>& AssetsInternal::GetAllAssetPaths() { return mode().GetAllAssetPaths(); }
const std::vector<std::string>* AssetsInternal::GetTagAssetPaths(std::string_view tag) {
    return mode().GetTagAssetPaths(tag);
}
const std::vector<std::string>& AssetsInternal::GetAllTags() { return mode().GetAllTags(); }
const std::vector<std::string_view>* AssetsInternal::GetAssetsByAssetName(std::string_view name) {
    return mode().GetAssetsByAssetName(name);
}
const std::vector<std::string>* AssetsInternal::GetAllAssetPaths(std::string_view bundleName) {
    return mode().GetAllAssetPaths(bundleName);
}

// ---- version, folders and addresses

const std::string& AssetsInternal::GetVersion() { return Initialized() ? mode().version() : version; }

const std::string& AssetsInternal::GetLocalSaveDir() {
    // An empty string means "not set": with "/data" as the persistent folder, the first call
    // stores and makes "/data/DLC". Setting an empty path therefore brings the default back at the
    // next call.
    if (localSaveDir.empty()) SetLocalSaveDir(Engine::Application::persistentDataPath() + "/DLC");
    return localSaveDir;
}

void AssetsInternal::SetLocalSaveDir(std::string path) {
    localSaveDir = std::move(path);
    // A folder that cannot be made is the error of the operations that fill it: they make it again.
    Engine::Files::CreateDirectories(localSaveDir);
}

std::optional<std::string> AssetsInternal::GetBundleLocalPath(std::string_view bundleName) {
    return AssetsHelper::CombinePath(GetLocalSaveDir(), bundleName);
}

std::string AssetsInternal::GetUrlFromBundleName(std::string_view version, std::string_view bundleName) {
    // No name is checked here. Callers that take names from data must run BadName first, as the
    // bundle downloads below do.
    return Setting().GetUrlByBundleName(AssetsHelper::buildTarget(), version, bundleName);
}

std::string AssetsInternal::GetUrlFromBundleName(std::string_view bundleName) {
    return Setting().GetUrlByBundleName(AssetsHelper::buildTarget(), bundleName);
}

// ---- downloads

namespace {

// Names from data files are checked before any address is built from them: "" when the version
// (empty: none) and the file name are plain names, else why not.
std::string BadName(std::string_view version, std::string_view bundleName) {
    // An empty version skips its test, but the bundle name is tested in every case. The version is
    // judged first, so when both are bad the message names the version.
    if (!version.empty() && !Engine::Paths::IsSafeName(version)) return "Bad version name: " + std::string(version);
    if (!Engine::Paths::IsSafeName(bundleName)) return "Bad bundle name: " + std::string(bundleName);
    return {};
}

// A download that never sends anything, done at once with `error`.
template <class D, class... Args>
std::shared_ptr<D> Refused(const std::string& error, Args&&... args) {
    // The result is a real, non-null object, so callers treat a refusal like any failed download.
    // It is never handed to DownLoaderSystem, so InvokeComplete must be called here or it would
    // never finish. That happens before the caller has the pointer, so code that waits must cope
    // with an operation that is already done.
    auto refused = std::make_shared<D>(std::forward<Args>(args)...);
    refused->SetErr(error);
    refused->InvokeComplete();
    return refused;
}

}  // namespace

std::shared_ptr<BytesDownLoader> AssetsInternal::DownloadBytes(const std::string& url) {
    return DownLoaderSystem::Bytes(url, GetWebRequestTimeout(), GetWebRequestRetryCount());
}

std::shared_ptr<BytesDownLoader> AssetsInternal::DownLoadRawBundle(std::string_view version,
                                                                   std::string_view bundleName) {
    if (std::string bad = BadName(version, bundleName); !bad.empty()) return Refused<BytesDownLoader>(bad, "", 0, 0);
    return DownloadBytes(GetUrlFromBundleName(version, bundleName));
}

std::shared_ptr<BytesDownLoader> AssetsInternal::DownloadVersion(std::string_view version,
                                                                 std::string_view bundleName) {
    return DownLoadRawBundle(version, bundleName);
}

std::shared_ptr<BytesDownLoader> AssetsInternal::DownloadRemoteVersion() {
    return DownloadBytes(GetUrlFromBundleName(AssetsHelper::VersionCollectionName));
}

std::shared_ptr<BundleDownLoader> AssetsInternal::DownLoadBundle(std::string_view version,
                                                                 std::string_view bundleName, uint32_t crc,
                                                                 Engine::Hash128 hash, const BundleCheck& check) {
    // The test comes before the address is built, so a refused name reaches neither the settings'
    // address function nor the download system.
    if (std::string bad = BadName(version, bundleName); !bad.empty())
        return Refused<BundleDownLoader>(bad, "", false, crc, hash, check, 0, 0);
    return DownLoaderSystem::Bundle(GetUrlFromBundleName(version, bundleName), GetCachesDownloadedBundles(), crc,
                                    hash, check, GetWebRequestTimeout(), GetWebRequestRetryCount());
}

std::shared_ptr<FileDownLoader> AssetsInternal::DownLoadFile(const std::string& url, const std::string& path) {
    return DownLoaderSystem::File(url, path, GetWebRequestTimeout(), GetWebRequestRetryCount());
}

std::shared_ptr<FileDownLoader> AssetsInternal::DownLoadBundleFile(std::string_view version,
                                                                   std::string_view bundleName) {
    if (std::string bad = BadName(version, bundleName); !bad.empty())
        return Refused<FileDownLoader>(bad, "", "", 0, 0);
    // Only bytes that match the manifest take the bundle's name in the local folder.
    std::shared_ptr<BundleData> data = GetBundleData(bundleName);
    // Without a manifest record there is no length or hash to compare with, so the download is
    // refused before any request is made.
    if (data == nullptr) return Refused<FileDownLoader>("Not Found Bundle: " + std::string(bundleName), "", "", 0, 0);
    // Dereferencing the local path relies on the BadName test above, since GetBundleLocalPath
    // gives none for a name that would leave the folder.
    std::shared_ptr<FileDownLoader> down = DownLoadFile(GetUrlFromBundleName(version, bundleName),
                                                        *GetBundleLocalPath(bundleName));
    // The expectations are attached before the caller receives the download. A record with length
    // 5000 sets both the expected length and the upper limit to 5000.
    down->check = BundleCheck{data->length, data->hash};
    down->maxLength = data->length;
    return down;
}

// ---- per update

void AssetsInternal::UpdateDownloads() { DownLoaderSystem::Update(); }

void AssetsInternal::Reset() {
    // The maps are emptied and their listeners detached before `mixedlife` is dropped, and the
    // mode is replaced after that.
    registry().assets.Clear();
    registry().bundles.Reset();
    registry().assets.SetListen(nullptr);
    registry().bundles.SetListen(nullptr);
    registry().mixedlife.reset();
    registry().mode = std::make_shared<NormalAssetsMode>();
    // The member is cleared directly and not through SetAssetsSetting(nullptr), which would also
    // call RunWaiting and could start waiting downloads in the middle of the reset.
    setting.reset();
    version.clear();
    // Only the stored path is forgotten; the folder on disk stays. The next GetLocalSaveDir goes
    // back to the default.
    localSaveDir.clear();
    DownLoader::RequestCountAtSameTime = 0;
    DownLoaderSystem::Reset();
}

}  // namespace LumoAsset
