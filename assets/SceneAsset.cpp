/*
 * Completes a scene handle without opening the scene, then passes later load and unload requests
 * on by path, as long as the handle is done without error.
 */
#include "assets/SceneAsset.h"

#include "assets/Bundle.h"

namespace LumoAsset {

float SceneAsset::progress() const {
    if (isDone()) return 1;
    return bundle() != nullptr ? bundle()->progress() : 0.f;
}

void SceneAsset::InternalLoad() {
    if (FailFromBundle()) return;
    InvokeComplete();
}

Engine::SceneInstance SceneAsset::LoadScene(Engine::SceneLoadMode mode) {
    return ready() ? bundle()->LoadScene(path(), mode) : Engine::SceneInstance{};
}

std::shared_ptr<Engine::SceneRequest> SceneAsset::LoadSceneAsync(Engine::SceneLoadMode mode) {
    return ready() ? bundle()->LoadSceneAsync(path(), mode) : nullptr;
}

std::shared_ptr<Engine::AsyncRequest> SceneAsset::UnloadSceneAsync() {
    // The unload needs only the path, yet a handle that is not ready still answers null.
    return ready() ? Bundle::UnloadSceneAsync(path()) : nullptr;
}

}  // namespace LumoAsset
