// Which bundles a content version needs fetched and which local files it made obsolete. For each
// package in order the operation fetches the version's manifest and compares it with the
// package's manifest in the local folder (Manifest) or, once all are fetched, the version's
// bundles with the files in the local folder (FileLength, FileHash). It downloads and deletes
// nothing; with the save flag on it also writes the fetched manifests and, when every step
// succeeded, the version file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "assets/FileData.h"
#include "assets/ManifestData.h"
#include "assets/Operation.h"
#include "assets/VersionData.h"

namespace LumoAsset {

enum class VersionCompareType { Manifest = 0, FileLength = 1, FileHash = 2 };

class VersionCompareOperation : public Operation {
public:
    using BundlePtr = std::shared_ptr<BundleData>;

    // Starts comparing at once; a local folder that cannot be made ends it at once with the
    // cause. A failed fetch, a manifest that does not decode or cannot be saved, or a package
    // or bundle name that would leave the local folder ends the walk with an error; the lists
    // then hold what the packages before it gave.
    static std::shared_ptr<VersionCompareOperation> Start(VersionData version, std::vector<PackageData> pkgs,
                                                          VersionCompareType compareType);

    VersionData version;
    std::vector<PackageData> pkgs;
    VersionCompareType compareType = VersionCompareType::Manifest;

    float progress() const override { return isDone() ? 1.f : _progress; }

    // ---- results, read once done (each without repeats)
    std::vector<BundlePtr> change;     // remote bundles whose local copy differs
    std::vector<std::string> delete_;  // local bundle or file names the version no longer has
    std::vector<BundlePtr> add;        // remote bundles not present locally

    // ---- the equality of bundle records (all eight stored values but the lists)
    bool Equals(const BundleData& x, const BundleData& y) const;
    size_t GetHashCode(const BundleData& obj) const;

    // Every file below the local folder; none when the folder is missing.
    static std::vector<FileData> GetLocalBundles();

private:
    void Compare();
    void Fetched(const std::string& localPath, const std::vector<uint8_t>& bytes, const std::string& url);
    void CompareManifest(const std::shared_ptr<ManifestData>& remote, const std::string& localPath);
    // Ends the walk with "Bad file name: " for a bundle name that would leave the local folder.
    bool Refused(const ManifestData& manifest);
    void SaveManifest(const std::shared_ptr<ManifestData>& remote, const std::string& localPath);
    // The record's encoding written to `path`; none, with the error set, when it cannot be encoded.
    template <class T>
    std::shared_ptr<Operation> Save(T& record, const std::string& path);
    void NextPackage();
    void Finish();
    void Complete();
    std::shared_ptr<VersionCompareOperation> self();

    float _progress = 0;
    size_t next_ = 0;
    size_t fetched_ = 0;                  // manifests fetched and decoded
    std::vector<BundlePtr> remoteBundles_;  // file comparison: the bundles of every fetched manifest
};

}  // namespace LumoAsset
