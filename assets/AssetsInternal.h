// The package's internal registry. This file holds the installed settings and their accessors,
// the local folder, the download entries and the per-update entries the asset loop calls. The
// registry proper (asset and bundle maps, modes) extends it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assets/AssetsSetting.h"
#include "assets/WebBackend.h"
#include "engine/web/Hash128.h"

namespace LumoAsset {

class BytesDownLoader;
class BundleDownLoader;
class FileDownLoader;

class AssetsInternal {
public:
    // ---- settings
    // Stores the settings and takes the download cap from them.
    static void SetAssetsSetting(std::shared_ptr<AssetsSetting> setting);
    static AssetsSetting* GetSetting() { return setting.get(); }  // none until installed

    // The installed settings' answers; the defaults while none is installed.
    static int64_t GetLoadingMaxTimeSlice();
    static int32_t GetWebRequestTimeout();
    static int32_t GetWebRequestRetryCount();
    static bool GetCachesDownloadedBundles();
    static bool GetBundleAlwaysFromWebRequest();
    static IAssetEncrypt* GetEncrypt(int32_t enCode);

    // ---- version, folders and addresses
    // The manifest version in use; empty before initialisation. The asset mode sets it.
    static const std::string& GetVersion() { return version; }
    static void SetVersion(std::string value) { version = std::move(value); }
    // Persistent data folder + "/DLC" unless set; made when missing.
    static const std::string& GetLocalSaveDir();
    static void SetLocalSaveDir(std::string path);  // stores it and makes the folder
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
    // Into the bundle's local path; a name that would leave the local folder completes with an error.
    static std::shared_ptr<FileDownLoader> DownLoadBundleFile(std::string_view version, std::string_view bundleName);

    // ---- per update
    // The download system's per-update step, run by the asset loop before its own steps.
    static void UpdateDownloads();

    static void Reset();  // tests: no settings, no downloads, default folder and version

private:
    static AssetsSetting& Setting();

    static inline std::shared_ptr<AssetsSetting> setting;
    static inline std::string version;
    static inline std::string localSaveDir;
};

}  // namespace LumoAsset
