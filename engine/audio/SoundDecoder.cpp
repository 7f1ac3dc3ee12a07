/*
 * Decodes a block of encoded bytes through libsndfile, which reads them by way of callbacks over
 * an in-memory cursor. DecodeSound opens the stream, rejects unusable headers, then pulls float
 * chunks and converts them to 16-bit samples until a short read. Failures return a result with ok
 * false and an error text, and samples decoded before a late error are dropped.
 */
#include "engine/audio/SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// A read-only view of the bytes for libsndfile's virtual I/O.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t Length(void* user) { return sf_count_t(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const sf_count_t size = sf_count_t(r->bytes.size());
    sf_count_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = r->pos; break;
        case SEEK_END: base = size; break;
        default: return -1;
    }
    const sf_count_t target = base + offset;
    // The end itself is a valid position, so pos stays between 0 and size and Read never computes
    // a negative remainder.
    if (target < 0 || target > size) return -1;
    r->pos = target;
    return r->pos;
}

sf_count_t Read(void* dst, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const sf_count_t left = sf_count_t(r->bytes.size()) - r->pos;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0) std::memcpy(dst, r->bytes.data() + r->pos, size_t(n));
    r->pos += n;
    return n;
}

// The callback table has a write slot, but the stream is opened for reading only.
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

DecodedSound Fail(std::string text) {
    DecodedSound d;
    d.error = std::move(text);
    return d;
}

}  // namespace

DecodedSound DecodeSound(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Fail("audio data is empty");

    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    MemoryReader reader{bytes, 0};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file) return Fail(std::string("cannot decode audio data: ") + sf_strerror(nullptr));

    // Closes the file on every return below; declared after reader, so it is destroyed first,
    // while the callbacks can still use the bytes.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};

    if (info.channels != 1 && info.channels != 2)
        return Fail("unsupported channel count " + std::to_string(info.channels) + " (mono or stereo only)");
    if (info.samplerate <= 0) return Fail("invalid sample rate " + std::to_string(info.samplerate));

    DecodedSound out;
    out.sound.channels = info.channels;
    out.sound.frequency = info.samplerate;
    // Read as normalised floats and convert here: libsndfile's own float-to-short read either
    // truncates or rescales to the file's peak. Growth follows what actually decodes, so a
    // header's frame count is never trusted for the allocation.
    constexpr sf_count_t kChunkFrames = 4096;
    float chunk[kChunkFrames * 2];
    std::vector<std::int16_t>& samples = out.sound.samples;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk, kChunkFrames);
        // got counts frames: 4096 stereo frames fill 8192 floats, the size of chunk.
        const sf_count_t count = std::max<sf_count_t>(got, 0) * info.channels;
        for (sf_count_t i = 0; i < count; ++i) {
            const float f = std::isfinite(chunk[i]) ? chunk[i] : 0.0f;
            // 0.5 becomes 16384 and -1.0 becomes -32768, while 1.0 gives 32768 and is clamped to
            // 32767.
            samples.push_back(std::int16_t(std::clamp<long>(std::lrint(double(f) * 32768.0), -32768, 32767)));
        }
        if (got < kChunkFrames) break;
    }
    // A short read ends the loop both at the end of the data and on an error; this tells them
    // apart.
    if (sf_error(file) != SF_ERR_NO_ERROR) return Fail(std::string("cannot decode audio data: ") + sf_strerror(file));
    if (samples.empty()) return Fail("audio data holds no samples");
    samples.shrink_to_fit();
    out.ok = true;
    return out;
}

}  // namespace Engine
