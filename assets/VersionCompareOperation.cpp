/*
 * Runs a version comparison as a chain of asynchronous steps, one package at a time. NextPackage
 * fetches the manifest that next_ points at, and Fetched either gathers its bundles or goes
 * through CompareManifest and SaveManifest, which lead back to NextPackage. A failure at any step
 * sets the error and goes straight to Finish, as does running out of packages. Finish does the
 * file comparison and writes the version file, and Complete then removes repeats and signals the
 * end. Each callback holds a shared pointer to the operation, so it stays alive between steps.
 */
#include "assets/VersionCompareOperation.h"

#include <filesystem>
#include <functional>
#include <unordered_set>

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/DownLoader.h"
#include "assets/FileOperations.h"
#include "assets/OperationChain.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"

namespace LumoAsset {

namespace {

// Decoding exceptions become a null result, so callers have one failure to test for and nothing is
// thrown out of a completion callback.
std::shared_ptr<ManifestData> Decode(const std::vector<uint8_t>& bytes) {
    auto m = std::make_shared<ManifestData>();
    try {
        BufferReader reader(bytes);
        m->ReadData(reader);
    } catch (const std::exception&) {
        return nullptr;
    }
    return m;
}

// Names the file comparison never lists for deletion: version data and manifests (a stray
// version list is listed).
bool KeptLocally(std::string_view name) {
    if (name == StreamBundlesData::fileName) return true;
    return name.ends_with(AssetsHelper::versionExt) && name != AssetsHelper::VersionCollectionName;
}

template <class F>
void AppendTo(std::vector<F>& to, const std::vector<F>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

std::shared_ptr<VersionCompareOperation> VersionCompareOperation::Start(VersionData version,
                                                                        std::vector<PackageData> pkgs,
                                                                        VersionCompareType compareType) {
    auto op = std::make_shared<VersionCompareOperation>();
    op->version = std::move(version);
    op->pkgs = std::move(pkgs);
    op->compareType = compareType;
    // Runs last because the walk reads the fields set above, and self() needs the shared pointer
    // to exist already. With no packages, Compare gets as far as Finish within this call.
    op->Compare();
    return op;
}

std::shared_ptr<VersionCompareOperation> VersionCompareOperation::self() {
    return std::static_pointer_cast<VersionCompareOperation>(shared_from_this());
}

// ---- equality

bool VersionCompareOperation::Equals(const BundleData& x, const BundleData& y) const {
    return x.bundleName == y.bundleName && x.bundleHash == y.bundleHash && x.bundleCrc == y.bundleCrc &&
           x.enCode == y.enCode && x.hash == y.hash && x.compress == y.compress && x.raw == y.raw &&
           x.length == y.length;
}

// Sums the same eight values that Equals compares, so equal records hash alike. A value added here
// but not to Equals would break that, and Complete could then keep repeats.
size_t VersionCompareOperation::GetHashCode(const BundleData& obj) const {
    return std::hash<std::string>()(obj.bundleName) + std::hash<std::string>()(obj.bundleHash) +
           std::hash<uint32_t>()(obj.bundleCrc) + std::hash<int32_t>()(obj.enCode) +
           std::hash<std::string>()(obj.hash) + std::hash<uint8_t>()(uint8_t(obj.compress)) +
           std::hash<bool>()(obj.raw) + std::hash<int64_t>()(obj.length);
}

// ---- local files

std::vector<FileData> VersionCompareOperation::GetLocalBundles() {
    std::vector<FileData> files;
    const std::string& dir = AssetsInternal::GetLocalSaveDir();
    std::error_code ec;
    // The error code overload keeps a failed check from throwing, so it reads as a missing folder.
    // The listing below can still throw, which Finish catches.
    if (!std::filesystem::is_directory(dir, ec)) return files;
    for (const std::string& path : AssetsHelper::GetDirectoryFiles(dir)) files.push_back(FileData::CreateByFile(path));
    return files;
}

// ---- the walk over the packages

void VersionCompareOperation::Compare() {
    if (Engine::IoResult made = Engine::Files::CreateDirectories(AssetsInternal::GetLocalSaveDir()); !made) {
        SetErr(made.error);
        Finish();
        return;
    }
    NextPackage();
}

void VersionCompareOperation::NextPackage() {
    // Also catches an empty package list, which keeps the division below from having a zero
    // divisor.
    if (next_ >= pkgs.size()) {
        Finish();
        return;
    }
    // Counts finished packages only: with four packages, progress is 0.5 while the third is being
    // handled.
    _progress = float(next_) / float(pkgs.size());
    const PackageData& pkg = pkgs[next_];
    // Resolved before the download in every mode, so a bad package name ends the walk without a
    // request being made.
    std::optional<std::string> localPath = AssetsInternal::GetBundleLocalPath(pkg.manifestFileName());
    if (!localPath) {
        SetErr("Bad package name: " + pkg.name);
        Finish();
        return;
    }
    std::shared_ptr<BytesDownLoader> down = AssetsInternal::DownloadVersion(version.version, pkg.manifestFileName());
    auto me = self();
    WhenDone(down, [me, down, path = std::move(*localPath)] {
        if (down->isErr()) {
            me->SetErr(down->error());
            me->Finish();
            return;
        }
        me->Fetched(path, down->data, down->url());
    });
}

void VersionCompareOperation::Fetched(const std::string& localPath, const std::vector<uint8_t>& bytes,
                                      const std::string& url) {
    std::shared_ptr<ManifestData> remote = Decode(bytes);
    if (remote == nullptr) {
        SetErr("ManifestData broken:" + url);
        Finish();
        return;
    }
    // Refused has already set the error and finished the operation, so nothing more may run here.
    // The manifest is not counted in fetched_ either.
    if (Refused(*remote)) return;
    ++fetched_;
    if (compareType != VersionCompareType::Manifest) {
        // Copies the shared pointers, not the records, so the bundles outlive the manifest they
        // came from.
        AppendTo(remoteBundles_, remote->bundles);
        ++next_;
        NextPackage();
        return;
    }
    CompareManifest(remote, localPath);
}

void VersionCompareOperation::CompareManifest(const std::shared_ptr<ManifestData>& remote,
                                              const std::string& localPath) {
    // Without an earlier manifest there is nothing to compare with, so every bundle of the package
    // counts as added.
    if (!AssetsHelper::ExistsFile(localPath)) {
        AppendTo(add, remote->bundles);
        SaveManifest(remote, localPath);
        return;
    }
    std::shared_ptr<ReadFileOperation> read = AssetsHelper::ReadFile(localPath, true);
    auto me = self();
    WhenDone(read, [me, read, remote, localPath] {
        // A file that cannot be read and one that does not decode end the same way, as a broken
        // manifest.
        std::shared_ptr<ManifestData> local = read->isErr() ? nullptr : Decode(read->bytes);
        if (local == nullptr) {
            me->SetErr("ManifestData broken:" + localPath);
            me->Finish();
            return;
        }
        // The local manifest is checked too, because its bundle names go into delete_.
        if (me->Refused(*local)) return;
        // Equal version strings skip the bundle comparison, and the package then adds nothing to
        // the lists.
        if (local->version != remote->version) {
            std::vector<BundlePtr> changed, deleted, added;
            BundleData::Compare(local->bundles, remote->bundles, changed, deleted, added);
            AppendTo(me->change, changed);
            AppendTo(me->add, added);
            for (const BundlePtr& b : deleted) me->delete_.push_back(b->bundleName);
        }
        // Saving has to follow the read and the comparison, since it writes to the path the local
        // manifest was read from.
        me->SaveManifest(remote, localPath);
    });
}

bool VersionCompareOperation::Refused(const ManifestData& manifest) {
    for (const auto& b : manifest.bundles) {
        if (Engine::Paths::IsSafeName(b->bundleName)) continue;
        SetErr("Bad file name: " + b->bundleName);
        Finish();
        return true;
    }
    return false;
}

template <class T>
std::shared_ptr<Operation> VersionCompareOperation::Save(T& record, const std::string& path) {
    // Only failures thrown by the call itself are caught here. Errors of the write show up later
    // on the returned operation, so callers check both.
    try {
        return AssetsHelper::WriteBufferObject(record, path);
    } catch (const std::exception& e) {
        SetErr("can not save " + path + ": " + e.what());
        return nullptr;
    }
}

void VersionCompareOperation::SaveManifest(const std::shared_ptr<ManifestData>& remote, const std::string& localPath) {
    if (!AssetsInternal::GetSaveBytesWhenPlaying()) {
        ++next_;
        NextPackage();
        return;
    }
    std::shared_ptr<Operation> write = Save(*remote, localPath);
    if (write == nullptr) {
        Finish();
        return;
    }
    auto me = self();
    WhenDone(write, [me, write] {
        if (write->isErr()) {
            me->SetErr(write->error());
            me->Finish();
            return;
        }
        // Advances only after a successful write, so a failed save ends the walk at this package.
        ++me->next_;
        me->NextPackage();
    });
}

// ---- final steps

void VersionCompareOperation::Finish() {
    // With no manifest fetched there is nothing to compare the files with: the lists stay empty.
    if (compareType != VersionCompareType::Manifest && fetched_ > 0) {
        std::vector<FileData> local;
        try {
            // If listing throws, local stays empty and the comparison below still runs. The error
            // set here keeps the version file from being written.
            local = GetLocalBundles();
        } catch (const std::exception& e) {
            SetErr(std::string("can not list the local folder: ") + e.what());
        }
        std::vector<FileData> deleted;
        const auto type = compareType == VersionCompareType::FileLength ? FileData::FileCompareType::Length
                                                                        : FileData::FileCompareType::Hash;
        FileData::Compare(local, remoteBundles_, type, change, deleted, add);
        delete_.clear();
        for (const FileData& f : deleted)
            if (!KeptLocally(f.name)) delete_.push_back(f.name);
    }
    // A version whose manifests were not all compared and saved is not recorded as the local one.
    if (!AssetsInternal::GetSaveBytesWhenPlaying() || isErr()) {
        Complete();
        return;
    }
    const std::string path = *AssetsInternal::GetBundleLocalPath(AssetsHelper::VersionDataName);
    std::shared_ptr<Operation> write = Save(version, path);
    if (write == nullptr) {
        Complete();
        return;
    }
    auto me = self();
    WhenDone(write, [me, write] {
        // A failed write only adds the error; the operation still completes with its lists filled.
        if (write->isErr()) me->SetErr(write->error());
        me->Complete();
    });
}

// Every path through Finish ends here, so the lists are free of repeats before completion is
// signalled. Repeats arise when several packages list the same bundle.
void VersionCompareOperation::Complete() {
    struct Hash {
        const VersionCompareOperation* op;
        size_t operator()(const BundleData* b) const { return op->GetHashCode(*b); }
    };
    struct Equal {
        const VersionCompareOperation* op;
        bool operator()(const BundleData* x, const BundleData* y) const { return op->Equals(*x, *y); }
    };
    auto distinct = [this](std::vector<BundlePtr>& list) {
        // Compares the records behind the pointers, so two separate objects with equal values
        // count as one.
        std::unordered_set<const BundleData*, Hash, Equal> seen(list.size(), Hash{this}, Equal{this});
        size_t kept = 0;
        // Packs the first of each equal group to the front, in order. For A, B, A, C, the second A
        // is skipped, C moves into its slot, and the resize cuts the list to three. Until a repeat
        // is met, an element is moved onto itself, which leaves a shared_ptr unchanged.
        for (BundlePtr& b : list)
            if (seen.insert(b.get()).second) list[kept++] = std::move(b);
        list.resize(kept);
    };
    distinct(add);
    distinct(change);
    InvokeComplete();
}

}  // namespace LumoAsset
