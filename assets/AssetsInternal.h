// The package's internal registry: the installed settings and their accessors, the asset mode
// that answers manifest questions, the local folder, the download entries, and the two counting
// registries (handles by path, bundles by name). Every reference to an asset holds one reference
// to its bundle; every reference to a bundle holds one on each of its dependencies.
//
// Sections: settings - life policies - registries - mode - version, folders and addresses -
// downloads - per update.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assets/AssetsSetting.h"
#include "assets/LoadManifestOperation.h"
#include "assets/WebBackend.h"
#include "engine/web/Hash128.h"

namespace LumoAsset {

class AssetHandle;
class AssetMap;
class Bundle;
class BundleMap;
struct BundleLoadArgs;
class IAssetsMode;
class LoadRemoteVersionsOperation;
class LoadVersionDataOperation;
class VersionCompareOperation;
enum class VersionCompareType;
class BytesDownLoader;
class BundleDownLoader;
class FileDownLoader;
class MixedAssetLife;

class AssetsInternal {
public:
    // ---- settings
    // Stores the settings, adds their life policy, and takes the download cap from them;
    // downloads that waited for a cap start now.
    static void SetAssetsSetting(std::shared_ptr<AssetsSetting> setting);
    static AssetsSetting* GetSetting() { return setting.get(); }  // none until installed

    // The installed settings' answers; the defaults while none is installed.
    static int64_t GetLoadingMaxTimeSlice();
    static int32_t GetWebRequestTimeout();
    static int32_t GetWebRequestRetryCount();
    static bool GetCachesDownloadedBundles();
    static bool GetBundleAlwaysFromWebRequest();
    static IAssetEncrypt* GetEncrypt(int32_t enCode);
    static bool GetFuzzySearch();
    static FileNameSearchType GetFileNameSearchType();
    static bool GetAutoUnloadBundle();
    static bool CheckVersionByVersionCollection();
    static bool NeedCopyStreamBundles();
    static std::string GetStreamingFileUrl(std::string url);
    // The save flag: the setting's answer, and never while web requests are forced.
    static bool GetSaveBytesWhenPlaying();

    // ---- life policies (held until Reset)
    // The first policy makes the listener of both maps, which hands it every event.
    static void AddAssetLife(std::shared_ptr<IAssetLife<>> life);
    static void RemoveAssetLife(const std::shared_ptr<IAssetLife<>>& life);
    static MixedAssetLife* mixedlife();  // none until a policy is added

    // ---- registries
    static AssetMap& assets();
    static BundleMap& bundles();
    // The handle of `path` (back slashes read as forward slashes), made or retained once more;
    // none, with "Not Found Asset: " + path logged, for a path the manifest lacks.
    static std::shared_ptr<AssetHandle> LoadAsset(std::string_view path, bool sub, bool async, std::string_view type);
    // One more reference on a registered handle, as a load of its path gives; false otherwise.
    static bool RetainAsset(const std::shared_ptr<AssetHandle>& handle);
    static void Release(std::string_view assetPath);  // the caller's exact path
    static void UnloadBundles();                       // the zero-count sweep (auto-unload off)
    static int32_t GetLoadedBundleCount();
    static std::vector<std::string> GetLoadedBundleNames();  // in the order they were made
    static bool GetIsAssetLoaded(std::string_view assetPath);  // the caller's exact path

    // ---- mode
    static IAssetsMode& mode();
    static void mode(std::shared_ptr<IAssetsMode> value);  // none: the default normal mode
    static bool isNormalMode();
    static bool Initialized();
    // The mode's initialisation, with the settings' search options.
    static std::shared_ptr<Operation> InitAsync(std::string version, bool ignoreLocalVersion, bool again,
                                                GetPkgs getPkgs);
    static std::shared_ptr<LoadRemoteVersionsOperation> LoadRemoteVersions();
    static std::shared_ptr<LoadVersionDataOperation> DownloadVersionData(std::string version);
    static std::shared_ptr<VersionCompareOperation> CompareVersion(VersionData version, std::vector<PackageData> pkgs,
                                                                   VersionCompareType compareType);
    // The packaged-bundle copy from the packaged bundle folder into the local folder.
    static std::shared_ptr<Operation> CopyToSandBox();
    static std::shared_ptr<Bundle> CreateBundle(const BundleLoadArgs& args);
    // Exact, then without extension when the settings enable fuzzy search.
    static std::shared_ptr<AssetData> GetAssetData(std::string_view assetPath);
    static std::shared_ptr<BundleData> GetBundleData(std::string_view bundleName);
    static const std::string* GUIDToAssetPath(std::string_view guid);
    static const std::vector<std::string>* GetAssetTags(std::string_view assetPath);  // none when unknown
    static const std::vector<std::string_view>& GetAllAssetPaths();
    static const std::vector<std::string>* GetTagAssetPaths(std::string_view tag);
    static const std::vector<std::string>& GetAllTags();
    static const std::vector<std::string_view>* GetAssetsByAssetName(std::string_view name);
    static const std::vector<std::string>* GetAllAssetPaths(std::string_view bundleName);

    // ---- version, folders and addresses
    // The mode's version once initialised; before that the one set here (empty by default).
    static const std::string& GetVersion();
    static void SetVersion(std::string value) { version = std::move(value); }  // tests of bundles
    // Persistent data folder + "/DLC" unless set; made when missing.
    static const std::string& GetLocalSaveDir();
    static void SetLocalSaveDir(std::string path);  // stores it and makes the folder when it can
    // Local folder + "/" + bundle name; none for a name that would leave the folder.
    static std::optional<std::string> GetBundleLocalPath(std::string_view bundleName);
    static std::string GetUrlFromBundleName(std::string_view version, std::string_view bundleName);
    static std::string GetUrlFromBundleName(std::string_view bundleName);  // no version folder

    // ---- downloads (time-out and re-sends read from the settings at each call)
    static std::shared_ptr<BytesDownLoader> DownloadBytes(const std::string& url);
    static std::shared_ptr<BytesDownLoader> DownLoadRawBundle(std::string_view version, std::string_view bundleName);
    static std::shared_ptr<BytesDownLoader> DownloadVersion(std::string_view version, std::string_view bundleName);
    static std::shared_ptr<BytesDownLoader> DownloadRemoteVersion();
    // `check`: the manifest's length and MD5 that the bytes must match before they are opened.
    static std::shared_ptr<BundleDownLoader> DownLoadBundle(std::string_view version, std::string_view bundleName,
                                                            uint32_t crc, Engine::Hash128 hash,
                                                            const BundleCheck& check);
    static std::shared_ptr<FileDownLoader> DownLoadFile(const std::string& url, const std::string& path);
    // Into the bundle's local path, once the bytes match the manifest's length and hash. A bundle the
    // manifest lacks, or a name that is not a plain name, completes with an error at once; so do the
    // other bundle downloads for a version or bundle name that is not a plain name.
    static std::shared_ptr<FileDownLoader> DownLoadBundleFile(std::string_view version, std::string_view bundleName);

    // ---- per update
    // The download system's per-update step, run by the asset loop before its own steps.
    static void UpdateDownloads();

    // Tests: no settings, no life policies, no downloads, no handles or bundles (nothing
    // unloaded), a fresh default mode, default folder and version.
    static void Reset();

private:
    static AssetsSetting& Setting();

    static inline std::shared_ptr<AssetsSetting> setting;
    static inline std::string version;
    static inline std::string localSaveDir;
};

}  // namespace LumoAsset
