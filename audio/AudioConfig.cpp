/*
 * Answers questions about a sound from an index keyed by id, which the first lookup builds out of
 * the authored rows. The per-field getters all go through Get and turn a missing row into a
 * neutral value. The index holds copies, so a pointer or path reference obtained from it leads
 * into the index, not into _sounds, and dangles once GenMap replaces the map.
 */
#include "audio/AudioConfig.h"

#include <stdexcept>

#include "engine/data/JsonCodec.h"

namespace Corvane::AudioEx {

using SoundData = AudioConfig::SoundData;
using Engine::DataAsset;

ENGINE_TYPE(SoundData, void) {
    type.Field("id", &SoundData::id)
        .Field("channel", &SoundData::channel)
        .Field("loop", &SoundData::loop)
        .Field("cover", &SoundData::cover)
        .Field("existTime", &SoundData::existTime)
        .Field("clip", &SoundData::clip)
        .Field("volume", &SoundData::volume);
}

ENGINE_TYPE(AudioConfig, DataAsset) {
    type.Field("channels", &AudioConfig::channels).Field("_sounds", &AudioConfig::_sounds);
}

void AudioConfig::GenMap() {
    // Built aside, so a repeated id leaves the previous index in place.
    std::unordered_map<int32_t, SoundData> map;
    map.reserve(_sounds.size());
    for (const SoundData& row : _sounds)
        if (!map.emplace(row.id, row).second)
            throw std::invalid_argument("An element with the same key already exists in the dictionary.");
    _map = std::move(map);
    // Set last, so a first build that throws leaves this false and the next lookup tries again.
    mapped_ = true;
}

SoundData* AudioConfig::Get(int32_t id) {
    if (!mapped_) GenMap();
    auto it = _map.find(id);
    return it == _map.end() ? nullptr : &it->second;
}

float AudioConfig::GetSoundVolume(int32_t id) {
    const SoundData* row = Get(id);
    return row ? row->volume : 0.0f;
}

bool AudioConfig::GetSoundLoop(int32_t id) {
    const SoundData* row = Get(id);
    return row && row->loop;
}

bool AudioConfig::GetSoundCover(int32_t id) {
    const SoundData* row = Get(id);
    return row && row->cover;
}

int32_t AudioConfig::GetSoundExistTime(int32_t id) {
    const SoundData* row = Get(id);
    return row ? row->existTime : 0;
}

const std::string& AudioConfig::GetSoundPath(int32_t id) {
    // Static because the caller receives a reference, which has to outlive this call when no row
    // exists.
    static const std::string none;
    const SoundData* row = Get(id);
    return row ? row->clip : none;
}

int32_t AudioConfig::GetSoundChannel(int32_t id) {
    const SoundData* row = Get(id);
    return row ? row->channel : 0;
}

}  // namespace Corvane::AudioEx
