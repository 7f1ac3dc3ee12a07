// The handle of a scene asset: it completes once its bundle has; the scene opens on request.
#pragma once

#include <memory>

#include "assets/AssetHandle.h"
#include "engine/bundle/AssetBundle.h"

namespace LumoAsset {

class SceneAsset : public AssetHandle {
public:
    using AssetHandle::AssetHandle;

    float progress() const override;  // 1 when done, else the bundle's

    // Each opens the scene named by the path's file name; none (an empty scene) unless done
    // without error.
    Engine::SceneInstance LoadScene(Engine::SceneLoadMode mode);
    std::shared_ptr<Engine::SceneRequest> LoadSceneAsync(Engine::SceneLoadMode mode);
    std::shared_ptr<Engine::AsyncRequest> UnloadSceneAsync();

protected:
    void InternalLoad() override;

private:
    bool ready() const { return isDone() && !isErr() && bundle() != nullptr; }
};

}  // namespace LumoAsset
