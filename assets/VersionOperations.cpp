/*
 * Fetches the server's version list, or the data of one version, as an operation that ends with
 * either a decoded record or an error. Each Start makes the shared object first and then calls
 * Done, which begins the download and registers a callback through WhenDone. The callback decodes
 * the bytes, stores the record or the error, and calls InvokeComplete last, so listeners find the
 * outcome already in place.
 */
#include "assets/VersionOperations.h"

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/OperationChain.h"

namespace LumoAsset {

// ---- LoadRemoteVersionsOperation

std::shared_ptr<LoadRemoteVersionsOperation> LoadRemoteVersionsOperation::Start() {
    auto op = std::make_shared<LoadRemoteVersionsOperation>();
    op->Done();
    return op;
}

float LoadRemoteVersionsOperation::progress() const {
    if (isDone()) return 1;
    return downloader != nullptr ? downloader->progress() : 0.f;
}

void LoadRemoteVersionsOperation::Done() {
    downloader = AssetsInternal::DownloadRemoteVersion();
    // shared_from_this needs an object that a shared_ptr already owns, which is why Start calls
    // Done after make_shared and no constructor does this work. The captured self keeps the
    // operation alive while the callback is held, even if the caller drops its pointer.
    auto self = std::static_pointer_cast<LoadRemoteVersionsOperation>(shared_from_this());
    WhenDone(downloader, [self] {
        const BytesDownLoader& down = *self->downloader;
        if (down.isErr()) {
            self->SetErr(down.error());
        } else {
            try {
                self->remote = AssetsHelper::ReadBufferObject<VersionCollectionData>(down.data);
            } catch (const std::exception&) {
                self->SetErr("VersionCollection broken:" + down.url());
            }
        }
        AssetsHelper::Log("Check Version Complete");
        self->InvokeComplete();
    });
}

// ---- LoadVersionDataOperation

std::shared_ptr<LoadVersionDataOperation> LoadVersionDataOperation::Start(std::string version) {
    auto op = std::make_shared<LoadVersionDataOperation>();
    op->Done(std::move(version));
    return op;
}

float LoadVersionDataOperation::progress() const {
    if (isDone()) return 1;
    return _downloader != nullptr ? _downloader->progress() : 0.f;
}

void LoadVersionDataOperation::Done(std::string name) {
    // The version names a folder on the server and locally: it must be a plain name.
    if (!AssetsHelper::CombinePath("v", name)) {
        // A refused name completes the operation before Start returns, with no download made.
        // _downloader then stays null, which progress() has to allow for.
        SetErr("Bad version name: " + name);
        InvokeComplete();
        return;
    }
    _downloader = AssetsInternal::DownloadVersion(name, AssetsHelper::VersionDataName);
    auto self = std::static_pointer_cast<LoadVersionDataOperation>(shared_from_this());
    WhenDone(_downloader, [self] {
        const BytesDownLoader& down = *self->_downloader;
        if (down.isErr()) {
            self->SetErr(down.error());
        } else {
            try {
                // When decoding throws, the assignment never happens, so version stays empty and
                // GetVersion() returns null beside the error.
                self->version = AssetsHelper::ReadBufferObject<VersionData>(down.data);
            } catch (const std::exception&) {
                self->SetErr("VersionData broken:" + down.url());
            }
        }
        self->InvokeComplete();
    });
}

}  // namespace LumoAsset
