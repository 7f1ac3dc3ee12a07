// Bridges tie an asset reference to the live object made from it: a bridge holds one reference on
// its handle while its context exists, and releases it once a release call finds the context gone.
#pragma once

#include <memory>

#include "assets/AssetHandle.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace LumoAsset {

class IAssetBridge {
public:
    virtual ~IAssetBridge() = default;
    virtual void Release() = 0;  // drops the handle's reference
    virtual bool CouldRelease() const = 0;
};

template <class T>
class AssetBridge : public IAssetBridge {
public:
    AssetBridge(T context, std::shared_ptr<AssetHandle> handle) : handle(std::move(handle)), context(std::move(context)) {}

    void Release() override;  // Assets::Release(handle)

    std::shared_ptr<AssetHandle> handle;
    T context;
};

// An engine object context: releasable once the object is gone (none or destroyed).
template <class T>
class ObjectBridge : public AssetBridge<Engine::Ref<T>> {
public:
    using AssetBridge<Engine::Ref<T>>::AssetBridge;
    bool CouldRelease() const override { return !this->context; }
};

class NodeBridge : public ObjectBridge<Engine::Node> {
public:
    NodeBridge(Engine::Node* context, std::shared_ptr<AssetHandle> handle)
        : ObjectBridge<Engine::Node>(Engine::Ref<Engine::Node>(context), std::move(handle)) {}
};

void ReleaseBridgeHandle(const std::shared_ptr<AssetHandle>& handle);  // Assets::Release, without the facade header

template <class T>
void AssetBridge<T>::Release() {
    ReleaseBridgeHandle(handle);
}

}  // namespace LumoAsset
