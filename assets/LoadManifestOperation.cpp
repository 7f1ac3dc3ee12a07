/*
 * Drives initialisation as a chain of steps that start a read, download or write and continue in a
 * callback. FirstStep picks the local or the remote route, both of which lead to PackagesStep;
 * NextPackage, FetchPackage and Merge then work through the packages one at a time, sharing pkgs_,
 * next_ and merged_. FinishPackages publishes the merged manifest, while Fail completes without
 * one. Broken local files lead to a download, whereas failed downloads end the chain.
 */
#include "assets/LoadManifestOperation.h"

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/DownLoader.h"
#include "assets/FileOperations.h"
#include "assets/OperationChain.h"
#include "assets/VersionOperations.h"
#include "engine/io/Paths.h"

namespace LumoAsset {

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// A decoding exception becomes an empty result, which the callers treat like an unreadable file:
// they download instead of failing.
template <class T>
std::optional<T> Decode(std::span<const uint8_t> bytes) {
    try {
        return AssetsHelper::ReadBufferObject<T>(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Writes the record's encoding to `path`; none when it cannot be encoded (logged).
template <class T>
std::shared_ptr<Operation> Save(T& record, const std::string& path) {
    try {
        return AssetsHelper::WriteBufferObject(record, path);
    } catch (const std::exception& e) {
        AssetsHelper::LogError("can not save " + path + ": " + e.what());
        // Both callers take null as a sign to go on with the record in memory, unsaved.
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<LoadManifestOperation> LoadManifestOperation::Start(std::vector<std::string> loadedBundles,
                                                                    std::string version, bool ignoreLocalVersion,
                                                                    bool fuzzySearch,
                                                                    FileNameSearchType fileNameSearchType,
                                                                    GetPkgs getPkgs) {
    auto op = std::make_shared<LoadManifestOperation>();
    op->loadedBundles = std::move(loadedBundles);
    op->fuzzySearch = fuzzySearch;
    op->fileNameSearchType = fileNameSearchType;
    op->getPkgs = std::move(getPkgs);
    op->FirstStep(version, ignoreLocalVersion);
    return op;
}

// Each callback captures this pointer, so the operation lives until its last step even if the
// caller drops it. It needs an object already owned by a shared_ptr, as Start makes it.
std::shared_ptr<LoadManifestOperation> LoadManifestOperation::self() {
    return std::static_pointer_cast<LoadManifestOperation>(shared_from_this());
}

// _manifest is left unset, so a completed operation with no manifest means that no package was
// ever started.
void LoadManifestOperation::Fail(const std::string& version, const std::string& err) {
    initVersion = version;
    SetErr(err);
    InvokeComplete();
}

// ---- choosing the version

void LoadManifestOperation::FirstStep(const std::string& target, bool ignoreLocalVersion) {
    _progress = 0;
    const std::string localPath = *AssetsInternal::GetBundleLocalPath(AssetsHelper::VersionDataName);
    forced_ = AssetsInternal::GetBundleAlwaysFromWebRequest();
    // A given target overrides ignoreLocalVersion: with target 1.2 and an existing local file, not
    // forced, the file is read and its version compared first. Without a target the flag alone is
    // enough to download.
    const bool download = forced_ || (ignoreLocalVersion && target.empty()) || !AssetsHelper::ExistsFile(localPath);
    AssetsHelper::Log(std::string("LoadManifest AlwaysFromWebRequest:") + TrueFalse(forced_) +
                      "  download:" + TrueFalse(download) + " ignoreLocalVersion:" + TrueFalse(ignoreLocalVersion));
    _progress = 0.1f;
    if (download)
        FetchPath(target);
    else
        LocalPath(target, localPath);
}

void LoadManifestOperation::LocalPath(const std::string& target, const std::string& localPath) {
    std::shared_ptr<ReadFileOperation> read = AssetsHelper::ReadFile(localPath, true);
    auto me = self();
    WhenDone(read, [me, read, target] {
        std::optional<VersionData> local;
        if (!read->isErr()) local = Decode<VersionData>(read->bytes);
        if (!local) AssetsHelper::Log("Local version file broken  Let us download");
        // An empty target accepts whatever version is stored; with target 1.3 a stored 1.2 is
        // passed over and the remote route is taken.
        if (local && (target.empty() || target == local->version)) {
            me->PackagesStep(std::move(*local));
            return;
        }
        AssetsHelper::Log("Local version wrong local:" + (local ? local->version : std::string()) + " target:" + target);
        me->FetchPath(target);
    });
}

void LoadManifestOperation::FetchPath(const std::string& target) {
    // Without a target the list is needed to choose one. A given target skips the list, and is
    // requested as it stands, unless checking against the list is switched on.
    if (target.empty() || AssetsInternal::CheckVersionByVersionCollection())
        CheckStep(target);
    else
        VersionStep(target);
}

void LoadManifestOperation::CheckStep(const std::string& target) {
    std::shared_ptr<LoadRemoteVersionsOperation> list = AssetsInternal::LoadRemoteVersions();
    auto me = self();
    WhenDone(list, [me, list, target] {
        const VersionCollectionData* remote = list->Versions();
        if (list->isErr() || remote == nullptr) {
            me->Fail(target, " can not load VersionCollection");
            return;
        }
        if (remote->versions.empty()) {  // nothing to fall back on
            me->Fail(target, " VersionCollection has no version");
            return;
        }
        std::string use = target;
        // A target missing from the list is replaced by the newest version instead of failing the
        // operation.
        if (remote->FindVersion(target) == nullptr) {
            use = remote->NewestVersion();
            AssetsHelper::Log("target version:" + target + " not exist ,so newest:" + use);
        }
        me->VersionStep(use);
    });
}

void LoadManifestOperation::VersionStep(const std::string& v) {
    std::shared_ptr<LoadVersionDataOperation> load = AssetsInternal::DownloadVersionData(v);
    auto me = self();
    WhenDone(load, [me, load, v] {
        const VersionData* record = load->GetVersion();
        if (load->isErr() || record == nullptr) {
            me->Fail(v, "can not download VersionData with " + v);
            return;
        }
        VersionData copy = *record;
        // Checked before saving, so a refused name never reaches the local version file.
        if (me->RefuseBadVersion(copy)) return;
        if (!AssetsInternal::GetSaveBytesWhenPlaying()) {
            me->PackagesStep(std::move(copy));
            return;
        }
        // The version data is written before any manifest, so a stopped update is seen as one.
        std::shared_ptr<Operation> write =
            Save(copy, *AssetsInternal::GetBundleLocalPath(AssetsHelper::VersionDataName));
        if (write == nullptr) {
            me->PackagesStep(std::move(copy));
            return;
        }
        // The outcome of the write is not looked at; the record in memory serves either way. The
        // lambda is mutable so that its copy can be moved on.
        WhenDone(write, [me, copy]() mutable { me->PackagesStep(std::move(copy)); });
    });
}

// ---- the packages

bool LoadManifestOperation::RefuseBadVersion(const VersionData& record) {
    // The version names a folder on the server and a part of every address.
    if (Engine::Paths::IsSafeName(record.version)) return false;
    Fail(record.version, "Bad version name: " + record.version);
    return true;
}

void LoadManifestOperation::PackagesStep(VersionData record) {
    // Needed again here, since a record read from the local file arrives without the check in
    // VersionStep.
    if (RefuseBadVersion(record)) return;
    _progress = 0.3f;
    record_ = std::move(record);
    if (getPkgs) {
        pkgs_ = getPkgs(record_);
        // An empty choice fails only when a picker made it; a version whose own list is empty
        // completes with an empty manifest.
        if (pkgs_.empty()) {
            Fail(record_.version, "no package to load in version " + record_.version);
            return;
        }
    } else {
        pkgs_ = record_.pkgs;
    }
    merged_ = std::make_shared<ManifestData>();
    next_ = 0;
    NextPackage();
}

// Starts the package at next_, or finishes once next_ has passed the last one. A refused or failed
// package ends the run through FinishPackages, so later packages are not tried.
void LoadManifestOperation::NextPackage() {
    if (next_ >= pkgs_.size()) {
        FinishPackages();
        return;
    }
    const PackageData& pkg = pkgs_[next_];
    std::optional<std::string> localPath = AssetsInternal::GetBundleLocalPath(pkg.manifestFileName());
    if (!localPath) {  // the name would leave the local folder: the package is refused
        SetErr("Bad package name: " + pkg.name);
        FinishPackages();
        return;
    }
    if (forced_ || !AssetsHelper::ExistsFile(*localPath)) {
        FetchPackage();
        return;
    }
    std::shared_ptr<ReadFileOperation> read = AssetsHelper::ReadFile(*localPath, true);
    auto me = self();
    WhenDone(read, [me, read] {
        std::optional<ManifestData> local;
        if (!read->isErr()) local = Decode<ManifestData>(read->bytes);
        // A manifest of another version is what a stopped update leaves: fetch this version's.
        if (!local || local->version != me->record_.version) {
            AssetsHelper::Log("Local ManifestData file broken " + me->pkgs_[me->next_].name + " Let us download");
            me->FetchPackage();
            return;
        }
        me->Merge(*local);
    });
}

void LoadManifestOperation::FetchPackage() {
    const PackageData& pkg = pkgs_[next_];
    std::shared_ptr<BytesDownLoader> down = AssetsInternal::DownloadVersion(record_.version, pkg.manifestFileName());
    auto me = self();
    WhenDone(down, [me, down] {
        if (down->isErr()) {
            me->SetErr(down->error());
            me->FinishPackages();
            return;
        }
        // Shared, because the merge may wait for the write and the decoded manifest must outlive
        // this callback.
        auto fetched = std::make_shared<ManifestData>();
        try {
            BufferReader reader(down->data);
            fetched->ReadData(reader);
        } catch (const std::exception&) {
            me->SetErr("ManifestData broken:" + down->url());
            me->FinishPackages();
            return;
        }
        std::shared_ptr<Operation> write;
        if (AssetsInternal::GetSaveBytesWhenPlaying())
            write = Save(*fetched, *AssetsInternal::GetBundleLocalPath(me->pkgs_[me->next_].manifestFileName()));
        if (write == nullptr) {
            me->Merge(*fetched);
            return;
        }
        WhenDone(write, [me, fetched] { me->Merge(*fetched); });
    });
}

void LoadManifestOperation::Merge(ManifestData& pkg) {
    ManifestData::Merge(pkg, *merged_, loadedBundles);
    // Uses next_ before it moves on: with four packages the values are 0.5, 0.625, 0.75 and 0.875,
    // and completion reports 1.
    _progress = 0.5f + 0.5f * float(next_) / float(pkgs_.size());
    ++next_;
    NextPackage();
}

void LoadManifestOperation::FinishPackages() {
    // Also reached after a failed package, so the indexes are built over whatever was merged. It
    // must precede InvokeComplete, whose handlers may query the manifest at once.
    merged_->Prepare(fuzzySearch, fileNameSearchType);
    initVersion = record_.version;
    _manifest = std::move(merged_);
    AssetsHelper::Log("init by version " + initVersion);
    InvokeComplete();
}

}  // namespace LumoAsset
