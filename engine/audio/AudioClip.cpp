/*
 * Turns encoded bundle bytes into a clip and keeps the decoded samples in memory, copying them
 * into an OpenAL buffer the first time one is asked for. The buffer id counts only while its
 * recorded generation matches the device's, so a later open leads to a new upload from sound_.
 * Destruction and a destroy request both end in ReleaseBuffer, which takes the buffer off the
 * sources before deleting it.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/bundle/ObjectLoaders.h"

namespace Engine {

namespace {

ObjectLoadResult LoadFromBundle(const std::string& name, std::vector<std::uint8_t>&& bytes, const AssetResolver&) {
    AudioClipLoad load = AudioClip::Decode(name, bytes);
    return ObjectLoadResult{std::move(load.clip), std::move(load.error)};
}

// Registers the loader during static initialisation; the comma expression drops Register's result
// and yields true.
[[maybe_unused]] const bool registered =
    (ObjectLoaders::Register(std::string(ObjectTypes::AudioClip), std::string(ObjectTypes::Object), LoadFromBundle),
     true);

}  // namespace

AudioClipLoad AudioClip::Decode(std::string name, std::span<const std::uint8_t> bytes) {
    DecodedSound decoded = DecodeSound(bytes);
    AudioClipLoad load;
    if (!decoded.ok) {
        load.error = "AudioClip \"" + name + "\": " + decoded.error;
        return load;
    }
    load.clip = std::make_unique<AudioClip>(std::move(name), std::move(decoded.sound));
    return load;
}

AudioClip::AudioClip(std::string name, PcmSound sound) : Object(std::move(name)), sound_(std::move(sound)) {}

AudioClip::~AudioClip() { ReleaseBuffer(); }

unsigned int AudioClip::buffer() {
    if (buffer_ != 0 && bufferGeneration_ == AudioDevice::Generation()) return buffer_;
    buffer_ = 0;  // made for a closed device, which freed it
    if (sound_.samples.empty() || !AudioDevice::Ensure()) return 0;
    ALuint id = 0;
    // Clears an error left by earlier OpenAL calls, so the checks below see only this upload.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, sound_.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sound_.samples.data(),
                 ALsizei(sound_.samples.size() * sizeof(std::int16_t)), sound_.frequency);
    if (alGetError() != AL_NO_ERROR) {
        // buffer_ is still 0 here, so nothing else would free the id.
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffer_ = id;
    bufferGeneration_ = AudioDevice::Generation();
    return buffer_;
}

void AudioClip::OnDestroyRequested() { ReleaseBuffer(); }

void AudioClip::ReleaseBuffer() {
    if (buffer_ == 0) return;
    if (bufferGeneration_ == AudioDevice::Generation()) {
        AudioSource::DetachBuffer(buffer_);  // a buffer still queued on a source cannot be deleted
        alDeleteBuffers(1, &buffer_);
    }
    buffer_ = 0;
}

}  // namespace Engine
