/*
 * Copies the packaged bundle files into a local folder, guided by a list file that carries a
 * version and the file names. Start builds the paths and calls Copy, which fetches the packaged
 * list; Fetched parses it into the shared `remote` and either copies everything or first compares
 * versions with the local list. Each step runs as the completion callback of the one before. The
 * list itself is written locally at the very end, so its presence with an equal version is what
 * lets a later run skip the copying.
 */
#include "assets/CopyStreamBundlesOperation.h"

#include <vector>

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/FileOperations.h"
#include "assets/OperationChain.h"
#include "engine/io/Files.h"

namespace LumoAsset {

namespace {

// Packaged files carry ".bytes" so the platform packs them as they are; the local copy drops it.
std::string LocalName(std::string name) {
    constexpr std::string_view ext = StreamBundlesData::fileExt;
    // The search resumes at the same index because the erase has moved the rest of the name there;
    // "ui.bytes" becomes "ui".
    for (size_t at = name.find(ext); at != std::string::npos; at = name.find(ext, at)) name.erase(at, ext.size());
    return name;
}

}  // namespace

std::shared_ptr<CopyStreamBundlesOperation> CopyStreamBundlesOperation::Start(std::string srcPath,
                                                                              std::string targetPath) {
    auto op = std::make_shared<CopyStreamBundlesOperation>();
    op->tarFilePath = *AssetsHelper::CombinePath(targetPath, StreamBundlesData::fileName);
    op->srcFilePath = *AssetsHelper::CombinePath(srcPath, StreamBundlesData::fileName);
    op->srcPath = std::move(srcPath);
    op->destPath = std::move(targetPath);
    // Runs only once a shared_ptr owns the operation, because self() relies on shared_from_this.
    op->Copy();
    return op;
}

std::shared_ptr<CopyStreamBundlesOperation> CopyStreamBundlesOperation::self() {
    return std::static_pointer_cast<CopyStreamBundlesOperation>(shared_from_this());
}

void CopyStreamBundlesOperation::Copy() {
    if (!AssetsInternal::NeedCopyStreamBundles()) {
        InvokeComplete();
        return;
    }
    if (Engine::IoResult made = Engine::Files::CreateDirectories(destPath); !made) {
        SetErr(made.error);
        InvokeComplete();
        return;
    }
    // With no local list there is no version to compare, so Fetched goes straight to the full
    // copy.
    const bool full = !AssetsHelper::ExistsFile(tarFilePath);
    std::shared_ptr<BytesDownLoader> down =
        AssetsInternal::DownloadBytes(AssetsInternal::GetStreamingFileUrl(srcFilePath));
    auto me = self();
    // The captured `me` keeps the operation alive until the download is done, even if the caller
    // drops it.
    WhenDone(down, [me, down, full] { me->Fetched(*down, full); });
}

void CopyStreamBundlesOperation::Fetched(const BytesDownLoader& down, bool full) {
    if (down.isErr()) {
        SetErr(down.error());
        InvokeComplete();
        return;
    }
    try {
        remote = AssetsHelper::ReadBufferObject<StreamBundlesData>(down.data);
    } catch (const std::exception&) {
        SetErr("StreamBundleList broken:" + down.url());
        InvokeComplete();
        return;
    }
    if (full) {
        FullCopy();
        return;
    }
    std::shared_ptr<ReadFileOperation> read = AssetsHelper::ReadFile(tarFilePath, true);
    auto me = self();
    WhenDone(read, [me, read] {
        std::optional<StreamBundlesData> local;
        if (!read->isErr()) {
            try {
                local = AssetsHelper::ReadBufferObject<StreamBundlesData>(read->bytes);
            } catch (const std::exception&) {
                // a broken local list: copy everything again
            }
        }
        // An unreadable or broken local list leaves `local` empty and so counts as a different
        // version.
        if (local && local->version == me->remote->version)
            me->InvokeComplete();
        else
            me->FullCopy();
    });
}

void CopyStreamBundlesOperation::FullCopy() {
    std::vector<std::shared_ptr<DownLoader>> copies;
    copies.reserve(remote->fileNames.size());
    for (const std::string& name : remote->fileNames) {
        std::optional<std::string> from = AssetsHelper::CombinePath(srcPath, name);
        std::optional<std::string> to = AssetsHelper::CombinePath(destPath, LocalName(name));
        if (!from || !to) {
            SetErr("Bad file name: " + name);
            // A bad name doesn't stop the other copies, but its error keeps the list from being
            // saved, so the next run copies again.
            continue;
        }
        copies.push_back(AssetsInternal::DownLoadFile(AssetsInternal::GetStreamingFileUrl(*from), *to));
    }
    // The group counts members already done without their errors.
    for (const std::shared_ptr<DownLoader>& c : copies)
        if (c->isDone() && c->isErr()) SetErr(c->error());
    Done(copies);
}

void CopyStreamBundlesOperation::BeforeInvokeComplete() {
    // `remote` is empty when copying is turned off or the packaged list could not be fetched or
    // parsed.
    if (!remote || isErr()) return;
    try {
        std::shared_ptr<Operation> write = AssetsHelper::WriteBufferObject(*remote, tarFilePath);
        if (write->isDone() && write->isErr()) SetErr(write->error());
    } catch (const std::exception& e) {
        SetErr("can not save " + tarFilePath + ": " + e.what());
    }
}

}  // namespace LumoAsset
