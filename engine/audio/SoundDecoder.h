// Decoding of encoded sound bytes (WAV, OGG Vorbis, anything libsndfile reads) into 16-bit PCM.
// Works on bytes in memory: clips come out of bundles, never from loose files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// Interleaved 16-bit samples, `channels` per frame.
struct PcmSound {
    int channels = 0;
    int frequency = 0;
    std::vector<std::int16_t> samples;

    std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
};

struct DecodedSound {
    bool ok = false;
    PcmSound sound;
    std::string error;  // set when !ok
};

// Mono and stereo only (what every output device takes); an empty stream is an error.
DecodedSound DecodeSound(std::span<const std::uint8_t> bytes);

}  // namespace Engine
