// The package's one asset mode: bundles made from the manifest of the latest initialisation.
// Uninitialised (no operation) -> initialising (running: no manifest) -> initialised (done,
// with or without an error; the manifest may be none after a failure).
#pragma once

#include <memory>

#include "assets/AssetsMode.h"
#include "assets/LoadManifestOperation.h"

namespace LumoAsset {

// Held by std::shared_ptr: a running initialisation reaches its mode only while it exists.
class NormalAssetsMode : public AssetsMode, public std::enable_shared_from_this<NormalAssetsMode> {
public:
    const ManifestData* manifest() const override;
    bool Initialized() const override { return manifestOp != nullptr && manifestOp->isDone(); }
    // Without `again` a second call keeps the first operation, whatever the arguments.
    std::shared_ptr<Operation> InitAsync(std::string version, bool ignoreLocalVersion, bool again, bool fuzzySearch,
                                         FileNameSearchType fileNameSearchType, GetPkgs getPkgs) override;
    std::shared_ptr<LoadRemoteVersionsOperation> LoadRemoteVersions() override;
    std::shared_ptr<Bundle> CreateBundle(std::string_view bundleName, const BundleLoadArgs& args) override;
    std::shared_ptr<Operation> CopyToSandBox(std::string from, std::string to) override;
    std::shared_ptr<VersionCompareOperation> CompareVersion(VersionData version, std::vector<PackageData> pkgs,
                                                            VersionCompareType compareType) override;

private:
    std::shared_ptr<LoadManifestOperation> manifestOp;
};

}  // namespace LumoAsset
