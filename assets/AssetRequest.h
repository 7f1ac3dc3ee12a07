// Asynchronous object loads from a bundle as operations. RuntimeAssetRequest wraps the engine's
// request and is pooled: once it completes it goes back to the pool, so a waiter reads `asset`
// and `allAssets` inside the completion call and never keeps the request afterwards.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "assets/Operation.h"
#include "engine/bundle/AssetBundle.h"

namespace LumoAsset {

class AssetRequest : public Operation {
public:
    virtual Engine::Object* asset() const = 0;                       // none before completion
    virtual const std::vector<Engine::Object*>& allAssets() const = 0;  // empty before completion
};

class RuntimeAssetRequest : public AssetRequest {
public:
    // A pooled request (or a new one) that completes with the engine request.
    static std::shared_ptr<RuntimeAssetRequest> Request(std::shared_ptr<Engine::AssetBundleRequest> request);
    static size_t PooledCount();  // idle requests
    static void ResetPool();      // tests: forget idle requests

    float progress() const override;
    Engine::Object* asset() const override;
    const std::vector<Engine::Object*>& allAssets() const override;

private:
    void Wait();

    std::shared_ptr<Engine::AssetBundleRequest> request;
};

}  // namespace LumoAsset
