#include "assets/AssetsInternal.h"

#include "assets/AssetsHelper.h"
#include "assets/DownLoaderSystem.h"
#include "engine/core/Application.h"

namespace LumoAsset {

namespace {
// Answers with the defaults while no settings are installed.
class DefaultSetting final : public AssetsSetting {};
}  // namespace

AssetsSetting& AssetsInternal::Setting() {
    static DefaultSetting defaults;
    return setting != nullptr ? *setting : defaults;
}

void AssetsInternal::SetAssetsSetting(std::shared_ptr<AssetsSetting> value) {
    setting = std::move(value);
    DownLoader::RequestCountAtSameTime = setting != nullptr ? setting->GetWebRequestCountAtSameTime() : 0;
}

// ---- setting accessors

int64_t AssetsInternal::GetLoadingMaxTimeSlice() {
    return setting != nullptr ? setting->GetLoadingMaxTimeSlice() : INT64_MAX;
}
int32_t AssetsInternal::GetWebRequestTimeout() { return Setting().GetWebRequestTimeout(); }
int32_t AssetsInternal::GetWebRequestRetryCount() { return Setting().GetWebRequestRetryCount(); }
bool AssetsInternal::GetCachesDownloadedBundles() { return Setting().GetCachesDownloadedBundles(); }
bool AssetsInternal::GetBundleAlwaysFromWebRequest() { return Setting().GetBundleAlwaysFromWebRequest(); }
IAssetEncrypt* AssetsInternal::GetEncrypt(int32_t enCode) { return Setting().GetEncrypt(enCode); }

// ---- folders and addresses

const std::string& AssetsInternal::GetLocalSaveDir() {
    if (localSaveDir.empty()) SetLocalSaveDir(Engine::Application::persistentDataPath() + "/DLC");
    return localSaveDir;
}

void AssetsInternal::SetLocalSaveDir(std::string path) {
    localSaveDir = std::move(path);
    AssetsHelper::CreateDirectory(localSaveDir);
}

std::optional<std::string> AssetsInternal::GetBundleLocalPath(std::string_view bundleName) {
    return AssetsHelper::CombinePath(GetLocalSaveDir(), bundleName);
}

std::string AssetsInternal::GetUrlFromBundleName(std::string_view version, std::string_view bundleName) {
    return Setting().GetUrlByBundleName(AssetsHelper::buildTarget(), version, bundleName);
}

std::string AssetsInternal::GetUrlFromBundleName(std::string_view bundleName) {
    return Setting().GetUrlByBundleName(AssetsHelper::buildTarget(), bundleName);
}

// ---- downloads

std::shared_ptr<BytesDownLoader> AssetsInternal::DownloadBytes(const std::string& url) {
    return DownLoaderSystem::Bytes(url, GetWebRequestTimeout(), GetWebRequestRetryCount());
}

std::shared_ptr<BytesDownLoader> AssetsInternal::DownLoadRawBundle(std::string_view version,
                                                                   std::string_view bundleName) {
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
    return DownLoaderSystem::Bundle(GetUrlFromBundleName(version, bundleName), GetCachesDownloadedBundles(), crc,
                                    hash, check, GetWebRequestTimeout(), GetWebRequestRetryCount());
}

std::shared_ptr<FileDownLoader> AssetsInternal::DownLoadFile(const std::string& url, const std::string& path) {
    return DownLoaderSystem::File(url, path, GetWebRequestTimeout(), GetWebRequestRetryCount());
}

std::shared_ptr<FileDownLoader> AssetsInternal::DownLoadBundleFile(std::string_view version,
                                                                   std::string_view bundleName) {
    const std::string url = GetUrlFromBundleName(version, bundleName);
    std::optional<std::string> path = GetBundleLocalPath(bundleName);
    if (!path) {
        auto refused = std::make_shared<FileDownLoader>(url, std::string(), GetWebRequestTimeout(), 0);
        refused->SetErr("Bad bundle name: " + std::string(bundleName));
        refused->InvokeComplete();
        return refused;
    }
    return DownLoadFile(url, *path);
}

// ---- per update

void AssetsInternal::UpdateDownloads() { DownLoaderSystem::Update(); }

void AssetsInternal::Reset() {
    setting.reset();
    version.clear();
    localSaveDir.clear();
    DownLoader::RequestCountAtSameTime = 0;
    DownLoaderSystem::Reset();
}

}  // namespace LumoAsset
