/*
 * Holds the handle of one asynchronous asset load for callers to poll; a null handle reads as not
 * done and yields no clip.
 */
#include "assets/Assets.h"
#include "core/startup/AOTPrefRecorder.h"

namespace AOT {

using Context = AOTHelper::AOTLocalizationAudioPrefRecorder::AssetContext;

bool Context::isDone() const { return asset != nullptr && asset->isDone(); }

// A second call replaces the handle, so isDone and GetClip then follow the newer load only.
void Context::Load(const std::string& path) { asset = LumoAsset::Assets::LoadAssetAsync(path); }

Engine::AudioClip* Context::GetClip() { return asset != nullptr ? asset->GetAsset<Engine::AudioClip>() : nullptr; }

// Goes by path alone and leaves `asset` set.
void Context::Release(const std::string& path) { LumoAsset::Assets::Release(path); }

}  // namespace AOT
