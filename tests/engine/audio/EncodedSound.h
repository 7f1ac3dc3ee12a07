// Test helper: encodes generated PCM into WAV or OGG bytes in memory with libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace EngineTest {

// Growable buffer that stands in for a file. The read, write and seek callbacks share `pos`, as
// they would a file offset.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t pos = 0;
};

// The callbacks are plain function pointers and capture nothing, so their state arrives through
// `u`, which must point to a MemoryFile that outlives the SNDFILE.
inline SF_VIRTUAL_IO MemoryWriterIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) { return sf_count_t(static_cast<MemoryFile*>(u)->bytes.size()); };
    io.seek = [](sf_count_t off, int whence, void* u) {
        auto* f = static_cast<MemoryFile*>(u);
        // With 100 bytes, an offset of -4 from the end gives position 96. The result is not
        // clamped.
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : sf_count_t(f->bytes.size());
        f->pos = base + off;
        return f->pos;
    };
    io.read = [](void* dst, sf_count_t n, void* u) {
        auto* f = static_cast<MemoryFile*>(u);
        // A position past the end gives a negative remainder, which the max turns into a read of 0
        // bytes.
        const sf_count_t left = std::max<sf_count_t>(0, sf_count_t(f->bytes.size()) - f->pos);
        n = std::min(n, left);
        std::memcpy(dst, f->bytes.data() + f->pos, size_t(n));
        f->pos += n;
        return n;
    };
    io.write = [](const void* src, sf_count_t n, void* u) {
        auto* f = static_cast<MemoryFile*>(u);
        // Grows only when the write ends past the buffer. With 100 bytes, 8 written at 40
        // overwrite in place, while 8 at 96 grow it to 104.
        if (size_t(f->pos + n) > f->bytes.size()) f->bytes.resize(size_t(f->pos + n));
        std::memcpy(f->bytes.data() + f->pos, src, size_t(n));
        f->pos += n;
        return n;
    };
    io.tell = [](void* u) { return static_cast<MemoryFile*>(u)->pos; };
    return io;
}

// `samples` interleaved floats in [-1, 1]; format e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
inline std::vector<std::uint8_t> Encode(const std::vector<float>& samples, int channels, int frequency, int format) {
    SF_VIRTUAL_IO io = MemoryWriterIo();
    MemoryFile file;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = frequency;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf) throw std::runtime_error(sf_strerror(nullptr));
    // This call counts frames, not values: 600 stereo values are 300 frames.
    sf_writef_float(sf, samples.data(), sf_count_t(samples.size()) / channels);
    // Closing completes the header, so the bytes are complete only after this call.
    sf_close(sf);
    return file.bytes;
}

inline std::vector<float> Constant(float value, int frames, int channels = 1) {
    // `frames` is per channel: 10 frames of 4 channels give 40 values.
    return std::vector<float>(size_t(frames) * channels, value);
}

inline std::vector<float> Sine(float hz, int frames, int frequency, float amplitude = 0.5f) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) out[size_t(i)] = amplitude * std::sin(6.28318530718f * hz * float(i) / float(frequency));
    return out;
}

}  // namespace EngineTest
