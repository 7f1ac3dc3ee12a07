/*
 * Makes a bundle only after the bundles it needs, and gives the same references back on release. A
 * new name goes from LoadBundle through the manifest to LoadAsync; the BeforeLoad hook calls
 * LoadBundle again for each dependency and leaves the new bundle one operation to wait on. The
 * recursion shares making_ to stop cycles, and dependencies_ remembers which references a later
 * Release has to return.
 */
#include "assets/BundleMap.h"

#include <algorithm>

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/GroupOperation.h"

namespace LumoAsset {

std::shared_ptr<Bundle> BundleMap::LoadBundle(std::string_view bundleName, bool async) {
    // A dependency that leads back to a bundle still making its dependencies is not followed.
    if (std::find(making_.begin(), making_.end(), bundleName) != making_.end()) {
        AssetsHelper::LogError("Bundle depends on itself: " + std::string(bundleName));
        return nullptr;
    }
    if (std::shared_ptr<Bundle> existing = Find(bundleName)) {
        // What LoadAsync does for an existing entry, without a manifest record: the bundle
        // retains the dependencies it was made with, then itself.
        if (auto it = dependencies_.find(bundleName); it != dependencies_.end())
            for (const std::string& name : it->second) LoadBundle(name, async);
        RetainRef(existing);
        return existing;
    }
    std::shared_ptr<BundleData> data = AssetsInternal::GetBundleData(bundleName);
    if (data == nullptr) {
        AssetsHelper::LogError("Not Found Bundle: " + std::string(bundleName));
        return nullptr;
    }
    return LoadAsync(BundleLoadArgs(*data, async, AssetsInternal::GetEncrypt(data->enCode)));
}

void BundleMap::BeforeLoad(bool create, BundleLoadArgs& args) {
    if (!create) return;  // LoadBundle retains existing bundles itself
    std::vector<std::string> deps;
    std::vector<std::shared_ptr<Bundle>> loaded;
    // With A needing B and B needing A, making_ is [A, B] when B asks for A, so that inner call
    // returns none and B is made without A.
    making_.push_back(args.uid());
    for (const std::string& name : args.data.dependence) {
        std::shared_ptr<Bundle> dep = LoadBundle(name, args.async);
        if (dep == nullptr) continue;  // logged; nothing was retained for it
        deps.push_back(name);
        loaded.push_back(std::move(dep));
    }
    making_.pop_back();
    // Holds just the names that were retained, so Release returns no reference that was not taken.
    // A name the manifest lists twice is retained twice and stands here twice.
    dependencies_[args.uid()] = std::move(deps);
    if (loaded.empty()) {
        args.dependence = Operation::empty();
        return;
    }
    auto group = std::make_shared<GroupOperation<Bundle>>();
    group->Done(loaded);
    args.dependence = std::move(group);
}

std::shared_ptr<Bundle> BundleMap::CreateNew(BundleLoadArgs& args) { return AssetsInternal::CreateBundle(args); }

void BundleMap::Release(std::string_view uid) {
    std::shared_ptr<Bundle> bundle = Find(uid);
    if (bundle == nullptr) return;
    std::vector<std::string> deps;
    // A copy, because TryRealUnload can erase this entry through OnRealUnload before the loop
    // below walks the names.
    if (auto it = dependencies_.find(uid); it != dependencies_.end()) deps = it->second;
    ReleaseRef(bundle);
    if (AssetsInternal::GetAutoUnloadBundle()) TryRealUnload(uid);
    for (const std::string& name : deps) Release(name);
}

void BundleMap::UnloadBundles() {
    // With auto-unload on, Release has already tried the unload itself.
    if (AssetsInternal::GetAutoUnloadBundle()) return;
    for (const std::string& uid : GetZeroRefKeys(useless)) TryRealUnload(uid);
}

void BundleMap::Reset() {
    Clear();
    dependencies_.clear();
    useless.clear();
    making_.clear();
}

}  // namespace LumoAsset
