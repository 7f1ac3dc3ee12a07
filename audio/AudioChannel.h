// AudioChannel.h - the package's internal playback pieces: a cached clip (AudioAsset), a
// player (one audio source on a node of its own) and a channel with its pool of players.
//
// Player states: idle (in sleeps) -> loading or playing (in players) -> ended (still in
// players, no clip, sound_id 0) -> idle again at the channel's next update.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioConfig.h"
#include "audio/IAudioAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/pool/Pool.h"

namespace Corvane::AudioEx {

// ---- a cached clip ----
class AudioAsset {
public:
    AudioAsset(std::string path, float time, std::shared_ptr<IAudioAssetContext> context)
        : time(time), _time(time), path(std::move(path)), context(std::move(context)) {}

    void Retain() {
        _time = time;
        ++refCount;
    }
    // A load without a context has failed at once.
    bool isDone() const { return !context || context->isDone(); }
    Engine::AudioClip* GetClip() const { return context ? context->GetClip() : nullptr; }

    int32_t refCount = 0;  // players holding the clip
    const float time;      // keep-alive seconds
    float _time;           // keep-alive seconds left
    const std::string path;
    const std::shared_ptr<IAudioAssetContext> context;
};

// ---- a player ----
// config may be none (no sound table): the sound then plays unadjusted and without loop.
class AudioPlayer {
public:
    explicit AudioPlayer(Engine::AudioSource* source) : _source(source) {}

    void SetVolume(float value, IAudioConfig* config);
    void Start(int32_t id, AudioAsset* clip, IAudioConfig* config);
    void Update(IAudioConfig* config);
    void End();  // nothing when already ended

    bool ended() const { return lifeEnd; }
    int32_t soundId() const { return sound_id; }

private:
    void PlayClip(IAudioConfig* config);

    Engine::Ref<Engine::AudioSource> _source;
    float volume = 0;
    bool _loading = false;
    int32_t sound_id = 0;
    bool lifeEnd = false;
    AudioAsset* asset = nullptr;
};

// ---- a channel ----
class AudioChannel {
public:
    AudioChannel(int32_t channel, float volume) : channel(channel), volume(volume) {}

    // The oldest idle player, or a new one on a node "<channel>_<index>" under parent; it is
    // active, not ended, and has the channel's volume.
    AudioPlayer& Take(Engine::Node* parent, IAudioConfig* config);
    void SetVolume(float value, IAudioConfig* config);  // passed on to every active player
    // Updates active players from the last to the first; ended ones go back to sleeps.
    void Update(IAudioConfig* config);
    void EndAll();  // last started first

    const std::vector<std::shared_ptr<AudioPlayer>>& active() const { return players; }
    int32_t number() const { return channel; }

private:
    Engine::PoolQueue<AudioPlayer> sleeps;
    std::vector<std::shared_ptr<AudioPlayer>> players;
    int32_t index = 0;
    int32_t channel;
    float volume = 0.5f;
};

}  // namespace Corvane::AudioEx
