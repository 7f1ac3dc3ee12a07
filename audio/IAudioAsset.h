// IAudioAsset.h - the clip loader that the package is given: one context per clip load.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace Corvane::AudioEx {

class IAudioAssetContext {
public:
    virtual ~IAudioAssetContext() = default;
    // True once the load has finished, with or without a clip.
    virtual bool isDone() const = 0;
    virtual void Load(const std::string& path) = 0;  // once, right after creation
    virtual Engine::AudioClip* GetClip() = 0;       // none when the load failed
    virtual void Release(const std::string& path) = 0;  // once, when the cache drops the clip
};

class IAudioAsset {
public:
    virtual ~IAudioAsset() = default;
    // None when the path cannot be loaded at all; a sound without a context ends like one
    // whose clip failed to load.
    virtual std::shared_ptr<IAudioAssetContext> CreateContext(const std::string& path) = 0;
};

}  // namespace Corvane::AudioEx
