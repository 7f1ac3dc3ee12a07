// Initialisation's one operation: settle the content version, get that version's data from the
// local folder or the server, get the manifest of each of its packages the same way, merge them
// and prepare the result. Progress runs 0, 0.1, 0.3, then 0.5 and upward per package.
//
// It completes with a manifest and no error; with a manifest and an error (a package failed: the
// packages merged before it, prepared); or with an error and no manifest (no version list or
// version data). Local files are used only when web requests are not forced, and only when they
// decode and belong to the version in use; fetched files are saved when the save flag is on.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/ManifestData.h"
#include "assets/ManifestTypes.h"
#include "assets/Operation.h"
#include "assets/VersionData.h"

namespace LumoAsset {

// Picks the packages of a version to load, in load order.
using GetPkgs = std::function<std::vector<PackageData>(const VersionData&)>;

class LoadManifestOperation : public Operation {
public:
    // `version` empty: no target. `ignoreLocalVersion`: without a target, fetch rather than use
    // the local version. `loadedBundles`: the merge's preference list.
    static std::shared_ptr<LoadManifestOperation> Start(std::vector<std::string> loadedBundles, std::string version,
                                                        bool ignoreLocalVersion, bool fuzzySearch,
                                                        FileNameSearchType fileNameSearchType, GetPkgs getPkgs);

    float progress() const override { return isDone() ? 1.f : _progress; }
    const std::string& GetVersion() const { return initVersion; }  // used or attempted
    const std::shared_ptr<ManifestData>& manifest() const { return _manifest; }  // none until it has one

private:
    struct Package;

    void FirstStep(const std::string& target, bool ignoreLocalVersion);
    void LocalPath(const std::string& target, const std::string& localPath);
    void FetchPath(const std::string& target);
    void CheckStep(const std::string& target);
    void VersionStep(const std::string& v);
    void PackagesStep(VersionData record);
    bool RefuseBadVersion(const VersionData& record);  // true, with the operation failed, for a bad name
    void NextPackage();
    void FetchPackage();
    void Merge(ManifestData& pkg);
    void FinishPackages();
    void Fail(const std::string& version, const std::string& err);
    std::shared_ptr<LoadManifestOperation> self();

    float _progress = 0;
    std::shared_ptr<ManifestData> _manifest;
    std::string initVersion;
    bool fuzzySearch = false;
    FileNameSearchType fileNameSearchType = FileNameSearchType::FileName;
    GetPkgs getPkgs;
    std::vector<std::string> loadedBundles;
    bool forced_ = false;  // web requests forced, read once at the start

    // The packages step in progress.
    VersionData record_;
    std::vector<PackageData> pkgs_;
    size_t next_ = 0;
    std::shared_ptr<ManifestData> merged_;
};

}  // namespace LumoAsset
