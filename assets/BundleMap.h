// The registry's bundles by name. Each reference to a bundle holds one reference to each of its
// dependencies, so a bundle with n references holds n on each direct dependency. A bundle keeps
// the dependency list it was made with: its retains and releases walk that list, so a manifest
// changed by a later initialisation cannot unbalance the counts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/Bundle.h"
#include "assets/BundleLoadArgs.h"
#include "assets/NameMap.h"
#include "assets/StringMap.h"

namespace LumoAsset {

class BundleMap : public NameMap<Bundle, BundleLoadArgs> {
public:
    // The bundle `bundleName`, made (after its dependencies) or retained once more. None, with
    // "Not Found Bundle: " logged, for a new name that the manifest lacks, and with "Bundle depends
    // on itself: " logged for a bundle whose own dependencies are being made.
    std::shared_ptr<Bundle> LoadBundle(std::string_view bundleName, bool async);
    // One reference less, unloaded at 0 when auto-unload is on, then each dependency released.
    void Release(std::string_view uid) override;
    // With auto-unload off: unloads every bundle at 0, in the order they were made.
    void UnloadBundles();
    void Reset();  // tests

protected:
    void BeforeLoad(bool create, BundleLoadArgs& args) override;
    std::shared_ptr<Bundle> CreateNew(BundleLoadArgs& args) override;
    void OnRealUnload(std::string_view uid) override {
        if (auto it = dependencies_.find(uid); it != dependencies_.end()) dependencies_.erase(it);
    }

private:
    StringMap<std::vector<std::string>> dependencies_;  // per bundle: what its references retain
    std::vector<std::string> useless;                   // reused by the sweep
    std::vector<std::string> making_;                   // bundles whose dependencies are being made
};

}  // namespace LumoAsset
