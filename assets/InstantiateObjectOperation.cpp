/*
 * Turns a loaded template asset into a node and ties the node's lifetime to one reference on the
 * asset. Start stores the request and waits for the asset; Instantiate then makes the copy,
 * secures the reference, builds and registers the bridge, and completes. A failure on the way ends
 * in an error and the same completion.
 */
#include "assets/InstantiateObjectOperation.h"

#include "assets/Assets.h"
#include "assets/AssetsInternal.h"
#include "assets/OperationChain.h"
#include "engine/data/Template.h"

namespace LumoAsset {

void ReleaseBridgeHandle(const std::shared_ptr<AssetHandle>& handle) { Assets::Release(handle); }

std::shared_ptr<InstantiateObjectOperation> InstantiateObjectOperation::Start(std::shared_ptr<Asset> asset,
                                                                              Engine::Node* parent, bool transfer) {
    auto op = std::make_shared<InstantiateObjectOperation>();
    op->asset_ = std::move(asset);
    op->parent_ = parent;
    // Remembered apart from parent_, so that a parent destroyed while the asset loads is told from
    // no parent given: the first fails, the second instantiates with none.
    op->hasParent_ = parent != nullptr;
    op->transfer_ = transfer;
    if (op->asset_ == nullptr) {
        op->SetErr("could not load node from : none");
        op->InvokeComplete();
        return op;
    }
    WhenDone(op->asset_, [op] { op->Instantiate(); });
    return op;
}

void InstantiateObjectOperation::Instantiate() {
    if (asset_->isErr()) {
        SetErr(asset_->error());
        InvokeComplete();
        return;
    }
    Engine::Template* tpl = asset_->GetAsset<Engine::Template>();
    Engine::Node* parent = parent_.Get();
    if (tpl == nullptr || (hasParent_ && parent == nullptr)) {
        SetErr("could not load node from : " + asset_->path());
        InvokeComplete();
        return;
    }
    Engine::Node* instance = nullptr;
    try {
        instance = tpl->Instantiate(parent);
    } catch (const std::exception& e) {
        SetErr("could not load node from : " + asset_->path() + " " + e.what());
    }
    // Each bridge holds a reference of its own: the one given to the operation, or a new one.
    if (instance != nullptr && !transfer_ && !AssetsInternal::RetainAsset(asset_)) {
        Engine::Object::Destroy(instance);
        instance = nullptr;
        SetErr("could not load node from : " + asset_->path() + " (released)");
    }
    if (instance != nullptr) {
        _node = instance;
        _bridge = std::make_shared<NodeBridge>(instance, asset_);
        Assets::AddBridge(_bridge);
    } else if (!isErr()) {
        // Only when neither the exception nor the refused reference has already left a more exact
        // message.
        SetErr("could not load node from : " + asset_->path());
    }
    InvokeComplete();
}

void InstantiateObjectOperation::Destroy() { Assets::Destroy(_node.Get()); }

}  // namespace LumoAsset
