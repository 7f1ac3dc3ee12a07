/*
 * Builds download addresses on top of the overridable base URL and holds the table of stream
 * scramblers by code.
 */
#include "assets/AssetsSetting.h"

namespace LumoAsset {

AssetsSetting::AssetsSetting() {
    map.emplace(0, std::make_unique<NoneAssetStreamEncrypt>());
    map.emplace(1, std::make_unique<DefaultAssetStreamEncrypt>());
    map.emplace(3, std::make_unique<OffsetAssetStreamEncrypt>());
}

// Base "base", target "Android" and name "list" give "base/Android/list".
std::string AssetsSetting::GetUrlByBundleName(std::string_view buildTarget, std::string_view bundleName) {
    std::string url = GetBaseUrl();
    url.append("/").append(buildTarget).append("/").append(bundleName);
    return url;
}

std::string AssetsSetting::GetUrlByBundleName(std::string_view buildTarget, std::string_view version,
                                              std::string_view bundleName) {
    std::string url = GetBaseUrl();
    url.append("/").append(buildTarget).append("/").append(version).append("/").append(bundleName);
    return url;
}

// Uses find because operator[] would insert a null entry for an unknown code. The map keeps
// ownership, so the pointer must not outlive these settings.
IAssetEncrypt* AssetsSetting::GetEncrypt(int32_t code) {
    auto it = map.find(code);
    return it == map.end() ? nullptr : it->second.get();
}

}  // namespace LumoAsset
