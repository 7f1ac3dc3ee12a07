/*
 * Runs the waits that precede a handle's own loading: OnLoad waits out a busy loop, WaitBundle
 * waits for the bundle, and InternalLoad of the derived class does the rest. Unloading early sets
 * released_ and completes the handle with an error. The callbacks hold weak pointers and check
 * that flag, so a late one does nothing.
 */
#include "assets/AssetHandle.h"

#include "assets/AssetsLoop.h"
#include "assets/Bundle.h"

namespace LumoAsset {

AssetHandle::AssetHandle(AssetLoadArgs loadArgs, std::shared_ptr<Bundle> bundle)
    : _loadArgs(std::move(loadArgs)), _bundle(std::move(bundle)) {}

AssetHandle::~AssetHandle() = default;

void AssetHandle::OnLoad() {
    AssetsLoop* loop = AssetsLoop::instance();
    if (loop != nullptr && loop->isBusy()) {
        std::weak_ptr<AssetHandle> weak = std::static_pointer_cast<AssetHandle>(shared_from_this());
        Operation::busy()->AddCompleted([weak](Operation&) {
            std::shared_ptr<AssetHandle> self = weak.lock();
            if (self == nullptr || self->released_) return;
            self->WaitBundle();
        });
        return;
    }
    WaitBundle();
}

void AssetHandle::WaitBundle() {
    // A missing bundle goes straight on too, so that InternalLoad can report it through
    // FailFromBundle.
    if (_bundle == nullptr || _bundle->isDone()) {
        InternalLoad();
        return;
    }
    std::weak_ptr<AssetHandle> weak = std::static_pointer_cast<AssetHandle>(shared_from_this());
    bundleWait_ = _bundle->AddCompleted([weak](Operation&) {
        std::shared_ptr<AssetHandle> self = weak.lock();
        if (self == nullptr || self->released_) return;
        // 0 means no handler is registered, so OnUnLoad has nothing to remove.
        self->bundleWait_ = 0;
        self->InternalLoad();
    });
}

void AssetHandle::OnUnLoad() {
    // A finished handle has no wait to cancel and keeps its result.
    if (isDone()) return;
    released_ = true;
    // The busy wait is shared and re-armed by every read, so its handler stays and checks the flag.
    if (bundleWait_ != 0 && _bundle != nullptr) _bundle->RemoveCompleted(bundleWait_);
    bundleWait_ = 0;
    SetErr("Asset released before it was loaded: " + path());
    InvokeComplete();
}

bool AssetHandle::FailFromBundle() {
    if (_bundle == nullptr) {
        SetErr("Can not Load Bundle " + bundleName());
    } else if (_bundle->isErr()) {
        SetErr(_bundle->error());
    } else {
        // False means the bundle exists and has no error; whether it is done is not tested here.
        return false;
    }
    InvokeComplete();
    return true;
}

}  // namespace LumoAsset
