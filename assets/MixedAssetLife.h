// The registry's one listener of both maps: it hands each event to the policies added to it,
// handle events to the handle policies and bundle events to the bundle policies, in the order
// they were added.
#pragma once

#include <memory>
#include <vector>

#include "assets/IAssetLife.h"

namespace LumoAsset {

class AssetHandle;
class Bundle;

class MixedAssetLife final : public IAssetLife<AssetHandle>, public IAssetLife<Bundle> {
public:
    // A policy of both kinds joins both lists; none: nothing.
    void AddLife(const std::shared_ptr<IAssetLife<>>& life);
    void RemoveAssetLife(const std::shared_ptr<IAssetLife<>>& life);  // from each list it is in

    // Each list is read afresh at every step: a policy added or removed during an event
    // changes who hears the rest of it.
    void OnAssetCreate(std::string_view path, const std::shared_ptr<AssetHandle>& asset) override;
    void OnAssetRetain(const std::shared_ptr<AssetHandle>& asset, int32_t count) override;
    void OnAssetRelease(const std::shared_ptr<AssetHandle>& asset, int32_t count) override;
    void OnAssetUnload(std::string_view path, const std::shared_ptr<AssetHandle>& asset) override;
    void OnAssetCreate(std::string_view path, const std::shared_ptr<Bundle>& asset) override;
    void OnAssetRetain(const std::shared_ptr<Bundle>& asset, int32_t count) override;
    void OnAssetRelease(const std::shared_ptr<Bundle>& asset, int32_t count) override;
    void OnAssetUnload(std::string_view path, const std::shared_ptr<Bundle>& asset) override;

    std::vector<std::shared_ptr<IAssetLife<AssetHandle>>> assets;
    std::vector<std::shared_ptr<IAssetLife<Bundle>>> bundles;
};

}  // namespace LumoAsset
