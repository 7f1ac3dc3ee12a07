// AudioClip: a sound decoded into memory (16-bit PCM), played by AudioSource. Bundles store
// clips encoded (WAV, OGG); the "AudioClip" object loader decodes them when they are loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/SoundDecoder.h"
#include "engine/core/Object.h"

namespace Engine {

class AudioClip;

struct AudioClipLoad {
    std::unique_ptr<AudioClip> clip;  // none with error set
    std::string error;
};

class AudioClip : public Object {
public:
    // ---- creation
    // Decodes encoded bytes into a new clip named `name`, owned by the caller.
    static AudioClipLoad Decode(std::string name, std::span<const std::uint8_t> bytes);
    AudioClip(std::string name, PcmSound sound);
    ~AudioClip() override;

    // ---- properties
    int channels() const { return sound_.channels; }
    int frequency() const { return sound_.frequency; }
    int samples() const { return int(sound_.frames()); }  // frames, one sample per channel each
    float length() const { return float(double(sound_.frames()) / sound_.frequency); }  // seconds

    // The OpenAL buffer holding the samples on the current device, made on first use (and again
    // after the device is reopened); 0 when no output can be opened.
    unsigned int buffer();

protected:
    // Sources playing the clip stop at once, as when it is freed.
    void OnDestroyRequested() override;

private:
    void ReleaseBuffer();

    PcmSound sound_;
    unsigned int buffer_ = 0;
    std::uint32_t bufferGeneration_ = 0;  // AudioDevice generation buffer_ belongs to
};

}  // namespace Engine
