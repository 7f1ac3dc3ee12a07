// AudioConfig.h - the sound table: integer sound ids to their clip path, channel, volume
// adjustment, loop and cover flags and keep-alive time. AudioConfig is the authored data
// asset; IAudioConfig is what the service reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/data/DataAsset.h"

namespace Corvane::AudioEx {

// ---- the read contract ----
class IAudioConfig {
public:
    virtual ~IAudioConfig() = default;
    // The sound plays at (adjustment + 1) times its player's volume.
    virtual float GetSoundVolume(int32_t sound_id) = 0;
    virtual bool GetSoundLoop(int32_t sound_id) = 0;
    // True: starting the sound first ends every player of its channel.
    virtual bool GetSoundCover(int32_t sound_id) = 0;
    virtual int32_t GetSoundExistTime(int32_t sound_id) = 0;  // seconds the clip stays cached
    virtual const std::string& GetSoundPath(int32_t sound_id) = 0;
    virtual int32_t GetSoundChannel(int32_t sound_id) = 0;
};

// ---- the authored table ----
// An id the table lacks reads as zero / false / "" from every operation.
class AudioConfig : public Engine::DataAsset, public IAudioConfig {
public:
    struct SoundData {
        int32_t id = 0;  // 0 stands for no sound
        int32_t channel = 0;
        bool loop = false;
        bool cover = false;
        int32_t existTime = 0;
        std::string clip;  // asset path
        float volume = 0;
    };

    std::vector<std::string> channels;  // names for the authoring tools only
    std::vector<SoundData> _sounds;

    float GetSoundVolume(int32_t sound_id) override;
    bool GetSoundLoop(int32_t sound_id) override;
    bool GetSoundCover(int32_t sound_id) override;
    int32_t GetSoundExistTime(int32_t sound_id) override;
    const std::string& GetSoundPath(int32_t sound_id) override;
    int32_t GetSoundChannel(int32_t sound_id) override;

    // The row for id, or none; builds the index on first use. The index holds the rows as
    // they were when it was built, so changing _sounds afterwards moves no id onto another
    // row; GenMap takes the changes in. A repeated id in _sounds throws
    // std::invalid_argument, and an index built before stays as it was.
    SoundData* Get(int32_t id);
    void GenMap();  // rebuilds the index from _sounds now; same error rule

private:
    std::unordered_map<int32_t, SoundData> _map;
    bool mapped_ = false;
};

}  // namespace Corvane::AudioEx
