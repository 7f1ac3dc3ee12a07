/*
 * Creates handles of the right kind and keeps their references in step with those of their
 * bundles. Creation takes the first bundle reference, OnRetain one more for each reuse, and
 * Release gives one back.
 */
#include "assets/AssetMap.h"

#include "assets/Asset.h"
#include "assets/AssetsInternal.h"
#include "assets/BundleMap.h"
#include "assets/RawAsset.h"
#include "assets/SceneAsset.h"

namespace LumoAsset {

std::shared_ptr<AssetHandle> AssetMap::LoadAsset(std::shared_ptr<AssetData> data, bool async, std::string type,
                                                 bool sub) {
    return LoadAsync(AssetLoadArgs(std::move(data), async, std::move(type), sub));
}

std::shared_ptr<AssetHandle> AssetMap::CreateNew(AssetLoadArgs& args) {
    // This load supplies the bundle reference for the handle's first use, which is why OnRetain
    // adds none when `old` is false.
    std::shared_ptr<Bundle> bundle = AssetsInternal::bundles().LoadBundle(args.data->bundleName(), args.async);
    switch (args.data->type) {
        case AssetType::Scene: return std::make_shared<SceneAsset>(args, std::move(bundle));
        case AssetType::Raw: return std::make_shared<RawAsset>(args, std::move(bundle));
        default:
            if (args.sub) return std::make_shared<SubAsset>(args, std::move(bundle));
            return std::make_shared<Asset>(args, std::move(bundle));
    }
}

void AssetMap::OnRetain(const std::shared_ptr<AssetHandle>& asset, bool old) {
    NameMap::OnRetain(asset, old);
    // Called for the reference it adds; the returned bundle is not needed.
    if (old) AssetsInternal::bundles().LoadBundle(asset->bundleName(), false);
}

bool AssetMap::Retain(const std::shared_ptr<AssetHandle>& handle) {
    // Comparing with the stored handle also rejects an unloaded one whose path now belongs to a
    // newer handle.
    if (handle == nullptr || Find(handle->path()) != handle) return false;
    OnRetain(handle, true);
    return true;
}

void AssetMap::Release(std::string_view path) {
    // This local pointer keeps the handle alive past TryRealUnload, so bundleName() can still be
    // read for the last step.
    std::shared_ptr<AssetHandle> handle = Find(path);
    if (handle == nullptr) return;
    ReleaseRef(handle);
    TryRealUnload(path);
    AssetsInternal::bundles().Release(handle->bundleName());
}

}  // namespace LumoAsset
