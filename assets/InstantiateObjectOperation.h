// Instantiation of a template asset: awaits the handle, copies its template under a parent and
// registers a node bridge that holds one reference on the handle for as long as the copy exists.
// On failure no bridge is made and the reference given to the operation stays with the caller.
#pragma once

#include <memory>

#include "assets/Asset.h"
#include "assets/AssetBridge.h"
#include "assets/Operation.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace LumoAsset {

class InstantiateObjectOperation : public Operation {
public:
    // `transfer`: the operation was given a reference of its own (a load made for it), which its
    // bridge takes over; otherwise the bridge retains one more reference on the caller's handle.
    static std::shared_ptr<InstantiateObjectOperation> Start(std::shared_ptr<Asset> asset, Engine::Node* parent,
                                                             bool transfer);

    Engine::Node* node() const { return _node.Get(); }  // none on failure and once destroyed
    const std::shared_ptr<NodeBridge>& bridge() const { return _bridge; }
    float progress() const override { return isDone() ? 1.f : 0.f; }
    void Destroy();  // Assets::Destroy(node)

private:
    void Instantiate();

    std::shared_ptr<Asset> asset_;
    Engine::Ref<Engine::Node> parent_;
    bool hasParent_ = false;
    bool transfer_ = false;
    Engine::Ref<Engine::Node> _node;
    std::shared_ptr<NodeBridge> _bridge;
};

}  // namespace LumoAsset
