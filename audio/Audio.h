// Audio.h - the audio service: sounds of the sound table played by pooled players on numbered
// channels, clips cached per path with a keep-alive time, and the stored volumes.
//
// Sections: set-up - volumes - playback - component.
//
// A component singleton on the persistent node "Audio"; every operation is static and reaches
// the one instance, creating it on first use (none outside play mode: the calls do nothing and
// the reads give the values of a new record). Before SetConfig, Play and Stop do nothing.
// Nothing here logs. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/AudioConfig.h"
#include "audio/AudioPref.h"
#include "audio/IAudioAsset.h"
#include "core/ComponentSingleton.h"
#include "engine/core/Ref.h"

namespace Corvane::AudioEx {

template <class E>
concept ChannelEnum = std::is_enum_v<E>;

class Audio : public ComponentSingleton<Audio> {
public:
    static constexpr std::string_view ComponentSingletonPath = "Audio";

    // ---- set-up
    // Installs the recorder and the clip loader and loads the stored volumes (a new record
    // when the recorder has none). Channels and cached clips survive a second Init.
    static void Init(std::shared_ptr<IAudioPrefRecorder> recorder, std::shared_ptr<IAudioAsset> asset);
    static void SetConfig(IAudioConfig* config);  // not owned; a destroyed table reads as none

    // ---- volumes
    // Setters refuse a volume that is not a finite number: nothing is stored or written.
    static float GetVolume(int32_t channel);  // -1 when none is stored
    // Stores, writes the record and applies the channel's play volume to its players.
    static void SetVolume(int32_t channel, float volume);
    static void SetDefaultVolume(int32_t channel, float vol);  // only while none (-1) is stored
    template <ChannelEnum E>
    static float GetVolume(E channel) { return GetVolume(static_cast<int32_t>(channel)); }
    template <ChannelEnum E>
    static void SetVolume(E channel, float volume) { SetVolume(static_cast<int32_t>(channel), volume); }
    static float GetMainVolume();
    static void SetMainVolume(float volume);  // applied at once to every existing channel
    // Stored channel volume times the main volume (so -1 x main without a stored volume).
    static float GetPlayVolume(int32_t channel);

    // ---- playback
    // A cached, loaded clip starts within the call; otherwise at the update after its load.
    static void Play(int32_t sound_id);
    static void Stop(int32_t sound_id, bool all);  // without all: the first started only
    static void StopChannel(int32_t channel);
    static void StopAllChannel();

protected:
    // ---- component
    // Per frame: channels update, then clips that no player holds count down the scaled
    // delta time and are released once their time is up.
    void Update() override;
    // Ends every player and releases every cached clip.
    void OnDisable() override;

private:
    IAudioConfig* Config() const;
    AudioChannel& GetChannel(int32_t channel);
    AudioAsset* PrepareClip(IAudioConfig& cfg, int32_t sound_id);
    void ApplyVolume(int32_t channel);
    void Write();
    void ReleaseQueued();

    IAudioConfig* config = nullptr;
    Engine::Ref<Engine::Object> configObject;  // config as an engine object, for its liveness
    std::shared_ptr<IAudioPrefRecorder> recorder;
    std::shared_ptr<IAudioAsset> asset;
    AudioPref pref;
    // Channels in the order they were first used; never removed.
    std::vector<std::unique_ptr<AudioChannel>> channels;
    std::unordered_map<int32_t, AudioChannel*> channelIndex;
    // The clip cache by path, and its entries in the order they were made.
    std::unordered_map<std::string, std::unique_ptr<AudioAsset>> assets;
    std::vector<AudioAsset*> assetOrder;
    std::vector<AudioAsset*> release;  // clips to give up at the end of this step
};

}  // namespace Corvane::AudioEx
