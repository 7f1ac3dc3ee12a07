// AudioPref.h - the stored volumes: one per channel and the main volume. Whoever starts the
// package supplies the recorder (the start-up's stores it through Prefs under "AudioPrefAsset").
//
// Stored as the compact JSON {"pairs":{"list":[{"Key":channel,"Value":volume},...]},"MainVolume":v}.
#pragma once

#include <cstdint>
#include <optional>

#include "core/SerializableDictionary.h"

namespace Corvane::AudioEx {

class AudioPref {
public:
    SerializableDictionary<int32_t, float> pairs;  // channel -> stored volume
    float MainVolume = 1;

    float GetVolume(int32_t channel) const;  // -1 when the channel has none
    void SetVolume(int32_t channel, float volume) { pairs.Set(channel, volume); }
    float GetMainVolume() const { return MainVolume; }
    void SetMainVolume(float volume) { MainVolume = volume; }
};

class IAudioPrefRecorder {
public:
    virtual ~IAudioPrefRecorder() = default;
    virtual std::optional<AudioPref> Read() = 0;  // none when nothing is stored
    virtual void Write(const AudioPref& pref) = 0;
};

}  // namespace Corvane::AudioEx
