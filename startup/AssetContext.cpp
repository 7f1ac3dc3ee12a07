#include "assets/Assets.h"
#include "startup/AOTPrefRecorder.h"

namespace AOT {

using Context = AOTHelper::AOTLocalizationAudioPrefRecorder::AssetContext;

// A path the asset system lacks gives no handle: done at once, with no clip, so the player
// that waits for it ends instead of loading for ever.
bool Context::isDone() const { return asset != nullptr ? asset->isDone() : loaded; }

void Context::Load(const std::string& path) {
    asset = LumoAsset::Assets::LoadAssetAsync(path);
    loaded = true;
}

Engine::AudioClip* Context::GetClip() { return asset != nullptr ? asset->GetAsset<Engine::AudioClip>() : nullptr; }

void Context::Release(const std::string& path) { LumoAsset::Assets::Release(path); }

}  // namespace AOT
