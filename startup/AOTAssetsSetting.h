// The start-up's asset settings: every file of the asset system, versioned or not, is read from
// the packaged data folder as <packaged folder>/<build target>/<file name>.bytes, always through
// a web request (a plain path is a file address), with the bundle cache on, nothing saved
// locally and no life policy.
#pragma once

#include "assets/AssetsSetting.h"
#include "startup/AOTHelper.h"

namespace AOT {

class AOTHelper::AOTAssetsSetting : public LumoAsset::AssetsSetting {
public:
    std::string GetBaseUrl() override;  // the packaged read-only data folder
    std::string GetUrlByBundleName(std::string_view buildTarget, std::string_view bundleName) override;
    // The version is ignored: packaged files sit in one folder.
    std::string GetUrlByBundleName(std::string_view buildTarget, std::string_view version,
                                   std::string_view bundleName) override;
    bool GetCachesDownloadedBundles() override { return true; }
    bool GetBundleAlwaysFromWebRequest() override { return true; }
    std::shared_ptr<LumoAsset::IAssetLife<>> GetAssetLife() override { return nullptr; }
};

}  // namespace AOT
