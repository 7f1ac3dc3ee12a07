/*
 * Passes lifetime events of asset handles and bundles on to registered policies. A runtime cast
 * finds which listener interfaces a policy implements, on adding and again on removal. Events walk
 * the list of their type synchronously, inside the load or release that raised them.
 */
#include "assets/MixedAssetLife.h"

#include <algorithm>

namespace LumoAsset {

namespace {

template <class T>
void Add(std::vector<std::shared_ptr<IAssetLife<T>>>& list, const std::shared_ptr<IAssetLife<>>& life) {
    // Null when the policy does not listen to T, which leaves this list unchanged. Duplicates are
    // kept: a policy added twice is called twice per event.
    if (auto typed = std::dynamic_pointer_cast<IAssetLife<T>>(life)) list.push_back(std::move(typed));
}

template <class T>
void Remove(std::vector<std::shared_ptr<IAssetLife<T>>>& list, const std::shared_ptr<IAssetLife<>>& life) {
    auto typed = std::dynamic_pointer_cast<IAssetLife<T>>(life);
    if (typed == nullptr) return;
    // Takes out the first match only, so a policy added twice stays once; erase keeps the others
    // in order.
    if (auto it = std::find(list.begin(), list.end(), typed); it != list.end()) list.erase(it);
}

// By position, so the walk sees adds and removes made during it; each policy is kept alive
// through its own call.
template <class T, class F>
void Each(const std::vector<std::shared_ptr<IAssetLife<T>>>& list, F call) {
    // size() is read again at each step: with two policies, one appended by the second lands at
    // position 2 and is called next. That append could invalidate an iterator held across the
    // call.
    for (size_t i = 0; i < list.size(); ++i)
        if (std::shared_ptr<IAssetLife<T>> life = list[i]) call(*life);
}

}  // namespace

void MixedAssetLife::AddLife(const std::shared_ptr<IAssetLife<>>& life) {
    if (life == nullptr) return;
    Add(assets, life);
    Add(bundles, life);
}

void MixedAssetLife::RemoveAssetLife(const std::shared_ptr<IAssetLife<>>& life) {
    if (life == nullptr) return;
    Remove(assets, life);
    Remove(bundles, life);
}

void MixedAssetLife::OnAssetCreate(std::string_view path, const std::shared_ptr<AssetHandle>& asset) {
    Each(assets, [&](IAssetLife<AssetHandle>& l) { l.OnAssetCreate(path, asset); });
}
void MixedAssetLife::OnAssetRetain(const std::shared_ptr<AssetHandle>& asset, int32_t count) {
    Each(assets, [&](IAssetLife<AssetHandle>& l) { l.OnAssetRetain(asset, count); });
}
void MixedAssetLife::OnAssetRelease(const std::shared_ptr<AssetHandle>& asset, int32_t count) {
    Each(assets, [&](IAssetLife<AssetHandle>& l) { l.OnAssetRelease(asset, count); });
}
void MixedAssetLife::OnAssetUnload(std::string_view path, const std::shared_ptr<AssetHandle>& asset) {
    Each(assets, [&](IAssetLife<AssetHandle>& l) { l.OnAssetUnload(path, asset); });
}

void MixedAssetLife::OnAssetCreate(std::string_view path, const std::shared_ptr<Bundle>& asset) {
    Each(bundles, [&](IAssetLife<Bundle>& l) { l.OnAssetCreate(path, asset); });
}
void MixedAssetLife::OnAssetRetain(const std::shared_ptr<Bundle>& asset, int32_t count) {
    Each(bundles, [&](IAssetLife<Bundle>& l) { l.OnAssetRetain(asset, count); });
}
void MixedAssetLife::OnAssetRelease(const std::shared_ptr<Bundle>& asset, int32_t count) {
    Each(bundles, [&](IAssetLife<Bundle>& l) { l.OnAssetRelease(asset, count); });
}
// NameMap has already dropped its entry when it reports this, so a policy should work from the
// pointer passed in, not look the name up.
void MixedAssetLife::OnAssetUnload(std::string_view path, const std::shared_ptr<Bundle>& asset) {
    Each(bundles, [&](IAssetLife<Bundle>& l) { l.OnAssetUnload(path, asset); });
}

}  // namespace LumoAsset
