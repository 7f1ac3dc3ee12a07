// Asset modes: the object through which the registry initialises the package and asks the
// manifest its questions. IAssetsMode is the contract; AssetsMode answers every manifest question
// from its manifest, and answers none (or an empty list) while it has none.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/BundleLoadArgs.h"
#include "assets/LoadManifestOperation.h"
#include "assets/ManifestData.h"
#include "assets/Operation.h"

namespace LumoAsset {

class Bundle;
class LoadRemoteVersionsOperation;
class VersionCompareOperation;
enum class VersionCompareType;

class IAssetsMode {
public:
    virtual ~IAssetsMode() = default;

    virtual const std::string& version() const = 0;
    virtual bool Initialized() const = 0;
    virtual std::shared_ptr<Operation> InitAsync(std::string version, bool ignoreLocalVersion, bool again,
                                                 bool fuzzySearch, FileNameSearchType fileNameSearchType,
                                                 GetPkgs getPkgs) = 0;
    virtual std::shared_ptr<LoadRemoteVersionsOperation> LoadRemoteVersions() = 0;
    virtual std::shared_ptr<Bundle> CreateBundle(std::string_view bundleName, const BundleLoadArgs& args) = 0;
    // The packaged-bundle copy from the packaged folder `from` into the local folder `to`.
    virtual std::shared_ptr<Operation> CopyToSandBox(std::string from, std::string to) = 0;
    virtual std::shared_ptr<VersionCompareOperation> CompareVersion(VersionData version, std::vector<PackageData> pkgs,
                                                                    VersionCompareType compareType) = 0;

    // ---- manifest questions (the manifest's own records and lists; callers only read them)
    virtual std::shared_ptr<AssetData> GetAssetData(std::string_view assetPath) const = 0;
    virtual std::shared_ptr<AssetData> GetFuzzyAssetData(std::string_view path) const = 0;
    virtual std::shared_ptr<BundleData> GetBundleData(std::string_view bundleName) const = 0;
    virtual const std::vector<std::string_view>& GetAllAssetPaths() const = 0;
    virtual const std::vector<std::string>* GetTagAssetPaths(std::string_view tag) const = 0;
    virtual const std::vector<std::string>& GetAllTags() const = 0;
    virtual const std::vector<std::string_view>* GetAssetsByAssetName(std::string_view name) const = 0;
    virtual const std::vector<std::string>* GetAllAssetPaths(std::string_view bundleName) const = 0;
    virtual const std::string* GUIDToAssetPath(std::string_view guid) const = 0;
};

class AssetsMode : public IAssetsMode {
public:
    virtual const ManifestData* manifest() const = 0;  // none while there is none

    const std::string& version() const override { return _version; }
    void SetVersion(std::string version) { _version = std::move(version); }

    std::shared_ptr<AssetData> GetAssetData(std::string_view assetPath) const override;
    std::shared_ptr<AssetData> GetFuzzyAssetData(std::string_view path) const override;
    std::shared_ptr<BundleData> GetBundleData(std::string_view bundleName) const override;
    const std::vector<std::string_view>& GetAllAssetPaths() const override;
    const std::vector<std::string>* GetTagAssetPaths(std::string_view tag) const override;
    const std::vector<std::string>& GetAllTags() const override;
    const std::vector<std::string_view>* GetAssetsByAssetName(std::string_view name) const override;
    const std::vector<std::string>* GetAllAssetPaths(std::string_view bundleName) const override;
    const std::string* GUIDToAssetPath(std::string_view guid) const override;

private:
    std::string _version;
};

}  // namespace LumoAsset
