// The overridable settings of the asset package: where files come from, whether they are saved,
// network limits, search options, the per-frame time slice, bundle unloading, the life policy
// and the stream scramblers. Every answer is asked for at the moment of use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "assets/AssetEncrypt.h"
#include "assets/IAssetLife.h"
#include "assets/ManifestTypes.h"

namespace LumoAsset {

class AssetsSetting {
public:
    virtual ~AssetsSetting() = default;

    // ---- versions and addresses
    virtual bool CheckVersionByVersionCollection() { return false; }
    virtual std::string GetBaseUrl() { return {}; }
    // Base + "/" + buildTarget + "/" + bundleName: the version list.
    virtual std::string GetUrlByBundleName(std::string_view buildTarget, std::string_view bundleName);
    // Base + "/" + buildTarget + "/" + version + "/" + bundleName: every versioned file.
    virtual std::string GetUrlByBundleName(std::string_view buildTarget, std::string_view version,
                                           std::string_view bundleName);

    // ---- caching and saving
    virtual bool GetCachesDownloadedBundles() { return false; }
    virtual bool GetSaveBytesWhenPlaying() { return true; }
    virtual bool GetBundleAlwaysFromWebRequest() { return true; }  // ignore local files

    // ---- web requests
    virtual int32_t GetWebRequestRetryCount() { return 3; }
    virtual int32_t GetWebRequestTimeout() { return 30; }  // seconds
    virtual int32_t GetWebRequestCountAtSameTime() { return 30; }

    // ---- packaged bundles
    virtual bool NeedCopyStreamBundles() { return true; }
    virtual std::string GetStreamingFileUrl(std::string url) { return url; }

    // ---- lookups and loading
    virtual bool GetFuzzySearch() { return false; }
    virtual FileNameSearchType GetFileNameSearchType() { return FileNameSearchType::FileName; }
    virtual int64_t GetLoadingMaxTimeSlice() { return INT64_MAX; }  // ms per update before the loop counts as busy
    virtual bool GetAutoUnloadBundle() { return true; }
    // The life policy the registry adds when these settings are installed; none by default.
    virtual std::shared_ptr<IAssetLife<>> GetAssetLife() { return nullptr; }
    // The scrambler for a bundle's code, or none for a code without one (0, 1 and 3 are mapped).
    virtual IAssetEncrypt* GetEncrypt(int32_t code);

protected:
    AssetsSetting();  // derive to install: there is no plain settings object

    std::map<int32_t, std::unique_ptr<IAssetEncrypt>> map;
};

}  // namespace LumoAsset
