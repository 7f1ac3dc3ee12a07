/*
 * Starts the operations behind the asset system's normal mode and keeps just one of them, the
 * manifest load. That operation is the mode's source for both the manifest and the final version,
 * so InitAsync comes before any use of manifest(). The other methods hand their arguments on and
 * store nothing here.
 */
#include "assets/NormalAssetsMode.h"

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/Bundle.h"
#include "assets/CopyStreamBundlesOperation.h"
#include "assets/VersionCompareOperation.h"
#include "assets/VersionOperations.h"

namespace LumoAsset {

// The pointer is not owning: InitAsync with `again` lets go of the operation it came from, so do
// not keep it across that call.
const ManifestData* NormalAssetsMode::manifest() const {
    return Initialized() ? manifestOp->manifest().get() : nullptr;
}

std::shared_ptr<Operation> NormalAssetsMode::InitAsync(std::string version, bool ignoreLocalVersion, bool again,
                                                       bool fuzzySearch, FileNameSearchType fileNameSearchType,
                                                       GetPkgs getPkgs) {
    SetVersion(version);
    if (again) {
        // Emptying the member is what makes the test below start a new load. Without `again`, an
        // existing operation is reused and the new version and search options have no lasting
        // effect.
        manifestOp.reset();
        AssetsInternal::UnloadBundles();
        AssetsHelper::Log("Still exist " + std::to_string(AssetsInternal::GetLoadedBundleCount()) +
                          " bundles when init again");
    }
    if (manifestOp == nullptr)
        manifestOp = LoadManifestOperation::Start(AssetsInternal::GetLoadedBundleNames(), std::move(version),
                                                  ignoreLocalVersion, fuzzySearch, fileNameSearchType,
                                                  std::move(getPkgs));
    std::shared_ptr<LoadManifestOperation> op = manifestOp;
    // Reads the latest initialisation's version, so one replaced by a repeated call that ends
    // later cannot bring back the version it attempted.
    auto complete = [mode = weak_from_this()] {
        // The mode holds the operation and the operation holds this callback, so a strong capture
        // would form a cycle. The member can be null if a completion arrives between the reset and
        // the new start.
        if (std::shared_ptr<NormalAssetsMode> self = mode.lock(); self != nullptr && self->manifestOp != nullptr)
            self->SetVersion(self->manifestOp->GetVersion());
    };
    if (op->isDone())
        complete();
    else
        op->AddCompleted([complete](Operation&) { complete(); });
    return op;
}

std::shared_ptr<LoadRemoteVersionsOperation> NormalAssetsMode::LoadRemoteVersions() {
    return LoadRemoteVersionsOperation::Start();
}

// The name is ignored; the bundle is built from args alone.
std::shared_ptr<Bundle> NormalAssetsMode::CreateBundle(std::string_view, const BundleLoadArgs& args) {
    return std::make_shared<Bundle>(args);
}

std::shared_ptr<Operation> NormalAssetsMode::CopyToSandBox(std::string from, std::string to) {
    return CopyStreamBundlesOperation::Start(std::move(from), std::move(to));
}

std::shared_ptr<VersionCompareOperation> NormalAssetsMode::CompareVersion(VersionData version,
                                                                          std::vector<PackageData> pkgs,
                                                                          VersionCompareType compareType) {
    return VersionCompareOperation::Start(std::move(version), std::move(pkgs), compareType);
}

}  // namespace LumoAsset
