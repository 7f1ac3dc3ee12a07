/*
 * Registers the stored volumes' fields by name and looks up one channel, keeping a stored 0
 * distinct from no entry.
 */
#include "audio/AudioPref.h"

#include "engine/data/JsonCodec.h"

namespace Corvane::AudioEx {

ENGINE_TYPE(AudioPref, void) { type.Field("pairs", &AudioPref::pairs).Field("MainVolume", &AudioPref::MainVolume); }

float AudioPref::GetVolume(int32_t channel) const {
    const float* volume = pairs.Find(channel);
    return volume != nullptr ? *volume : -1.0f;
}

}  // namespace Corvane::AudioEx
