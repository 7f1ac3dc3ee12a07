/*
 * Forwards each lookup to whatever manifest() returns at the time of the call, so answers change
 * as soon as a derived mode swaps its manifest. Without a manifest, lookups that return pointers
 * give null, while those that return references fall back to shared empty lists. Nothing is cached
 * here.
 */
#include "assets/AssetsMode.h"

namespace LumoAsset {

namespace {
// Static storage keeps a returned reference to either list valid after the call.
const std::vector<std::string> kNoStrings;
const std::vector<std::string_view> kNoPaths;
}

std::shared_ptr<AssetData> AssetsMode::GetAssetData(std::string_view assetPath) const {
    return manifest() != nullptr ? manifest()->GetAssetData(assetPath) : nullptr;
}

std::shared_ptr<AssetData> AssetsMode::GetFuzzyAssetData(std::string_view path) const {
    return manifest() != nullptr ? manifest()->GetFuzzyAssetData(path) : nullptr;
}

std::shared_ptr<BundleData> AssetsMode::GetBundleData(std::string_view bundleName) const {
    return manifest() != nullptr ? manifest()->GetBundleData(bundleName) : nullptr;
}

const std::vector<std::string_view>& AssetsMode::GetAllAssetPaths() const {
    return manifest() != nullptr ? manifest()->allPaths() : kNoPaths;
}

const std::vector<std::string>* AssetsMode::GetTagAssetPaths(std::string_view tag) const {
    return manifest() != nullptr ? manifest()->GetTagAssetPaths(tag) : nullptr;
}

const std::vector<std::string>& AssetsMode::GetAllTags() const {
    return manifest() != nullptr ? manifest()->allTags() : kNoStrings;
}

const std::vector<std::string_view>* AssetsMode::GetAssetsByAssetName(std::string_view name) const {
    return manifest() != nullptr ? manifest()->GetAssetsByAssetName(name) : nullptr;
}

// Unlike the overload without arguments, this one returns a pointer, so callers must test for null
// before iterating.
const std::vector<std::string>* AssetsMode::GetAllAssetPaths(std::string_view bundleName) const {
    return manifest() != nullptr ? manifest()->GetAssets(bundleName) : nullptr;
}

const std::string* AssetsMode::GUIDToAssetPath(std::string_view guid) const {
    return manifest() != nullptr ? manifest()->GUIDToAssetPath(guid) : nullptr;
}

}  // namespace LumoAsset
