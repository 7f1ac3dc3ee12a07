/*
 * Fills handles with objects from a loaded bundle. InternalLoad is the shared path: it turns down
 * a failed bundle or one without objects, works out the type name, then calls LoadSync or
 * LoadAsync. SubAsset overrides those two to bring the sub-objects along and keeps the whole list
 * beside the value. Both routes end in SetResult, which completes the handle.
 */
#include "assets/Asset.h"

#include "assets/AssetsHelper.h"
#include "assets/Bundle.h"

namespace LumoAsset {

namespace {
const std::vector<Engine::Object*> kNone;
}

// ---- Asset

const std::type_info* Asset::GetAssetType() const {
    // The null test matters: typeid on a dereferenced null pointer throws std::bad_typeid.
    Engine::Object* obj = isDone() && !isErr() ? value() : nullptr;
    return obj != nullptr ? &typeid(*obj) : nullptr;
}

float Asset::progress() const {
    if (isDone()) return 1;
    const float bundleProgress = bundle() != nullptr ? bundle()->progress() : 0.f;
    if (!async()) return bundleProgress;
    // With the bundle at 0.6 and no request yet this gives 0.3; with the request at 0.5 it gives
    // 0.75.
    return loadOp != nullptr ? 0.5f + 0.5f * loadOp->progress() : 0.5f * bundleProgress;
}

void Asset::SetResult(Engine::Object* value) {
    // Stored before completing, so completion handlers can already read it. A null value completes
    // the handle as well, with no error set here.
    _value = value;
    InvokeComplete();
}

void Asset::InternalLoad() {
    // FailFromBundle has already completed the handle when it returns true; past this line
    // bundle() is not null.
    if (FailFromBundle()) return;
    if (!bundle()->value) {  // a raw bundle: its bytes are no object of any type
        SetErr("Can not Load Asset " + path() + ": bundle " + bundleName() + " holds no objects");
        InvokeComplete();
        return;
    }
    const std::string type(AssetsHelper::GetAssetType(assetType(), this->type()));
    if (!async()) {
        SetResult(LoadSync(path(), type));
        return;
    }
    loadOp = LoadAsync(path(), type);
    // Weak, so that a pending request does not keep its own handle alive.
    std::weak_ptr<Asset> weak = std::static_pointer_cast<Asset>(shared_from_this());
    auto end = [weak](Operation& op) {
        std::shared_ptr<Asset> self = weak.lock();
        if (self == nullptr || self->released()) return;
        // Everything is read before the request goes: it may be freed or serve another load then.
        auto& request = static_cast<AssetRequest&>(op);
        Engine::Object* value = request.asset();
        self->OnLoadAsyncEnd(request);
        self->loadOp.reset();
        self->SetResult(value);
    };
    // A request can come back already complete, as it does for a null engine request.
    if (loadOp->isDone())
        end(*loadOp);
    else
        loadOp->AddCompleted(end);
}

std::shared_ptr<AssetRequest> Asset::LoadAsync(const std::string& path, const std::string& type) {
    return RuntimeAssetRequest::Request(bundle()->LoadAssetAsync(path, type));
}

Engine::Object* Asset::LoadSync(const std::string& path, const std::string& type) {
    return bundle()->LoadAsset(path, type);
}

// ---- SubAsset

const std::vector<Engine::Object*>& SubAsset::allAssets() const { return isDone() && !isErr() ? assets : kNone; }

std::shared_ptr<AssetRequest> SubAsset::LoadAsync(const std::string& path, const std::string& type) {
    return RuntimeAssetRequest::Request(bundle()->LoadAssetWithSubAssetsAsync(path, type));
}

Engine::Object* SubAsset::LoadSync(const std::string& path, const std::string& type) {
    // The sync route fills the list here, as OnLoadAsyncEnd runs on the async route only.
    assets = bundle()->LoadAssetWithSubAssets(path, type);
    return assets.empty() ? nullptr : assets.front();
}

}  // namespace LumoAsset
