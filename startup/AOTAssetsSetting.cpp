#include "startup/AOTAssetsSetting.h"

#include "engine/core/Application.h"

namespace AOT {

std::string AOTHelper::AOTAssetsSetting::GetBaseUrl() { return Engine::Application::streamingAssetsPath(); }

std::string AOTHelper::AOTAssetsSetting::GetUrlByBundleName(std::string_view buildTarget,
                                                           std::string_view bundleName) {
    return AssetsSetting::GetUrlByBundleName(buildTarget, bundleName) + ".bytes";
}

std::string AOTHelper::AOTAssetsSetting::GetUrlByBundleName(std::string_view buildTarget, std::string_view,
                                                           std::string_view bundleName) {
    return GetUrlByBundleName(buildTarget, bundleName);
}

}  // namespace AOT
