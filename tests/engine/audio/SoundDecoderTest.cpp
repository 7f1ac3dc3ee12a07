/*
 * Encodes generated PCM in memory, decodes it again and compares the 16-bit result with the input.
 * WAV and Ogg Vorbis input must keep format, length and level, with a tolerance where the encoding
 * is not exact. Input that cannot be played must come back with `ok` unset and an error text,
 * while a WAV that is merely cut short still decodes.
 */
#include "engine/audio/SoundDecoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/audio/EncodedSound.h"

using namespace Engine;
using EngineTest::Encode;

TEST(SoundDecoder, DecodesWavSamplesExactly) {
    // Stereo 16-bit: left at +0.5, right at -0.25, kept sample for sample.
    std::vector<float> pcm;
    for (int i = 0; i < 300; ++i) {
        pcm.push_back(0.5f);
        pcm.push_back(-0.25f);
    }
    const DecodedSound d = DecodeSound(Encode(pcm, 2, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.sound.channels, 2);
    EXPECT_EQ(d.sound.frequency, 22050);
    ASSERT_EQ(d.sound.frames(), 300);
    // 16-bit full scale is 32768, so 0.5 gives 16384 and -0.25 gives -8192.
    EXPECT_EQ(d.sound.samples[0], 16384);
    EXPECT_EQ(d.sound.samples[1], -8192);
    // The last value of 300 stereo frames is a right one, at index 300 * 2 - 1 = 599.
    EXPECT_EQ(d.sound.samples[599], -8192);
}

TEST(SoundDecoder, FloatWavKeepsItsLevel) {
    const DecodedSound d = DecodeSound(Encode(EngineTest::Constant(0.5f, 64), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_TRUE(d.ok) << d.error;
    // Float input is converted to 16 bits, so a rounding difference of up to 2 steps is accepted.
    EXPECT_NEAR(d.sound.samples[10], 16384, 2);
}

TEST(SoundDecoder, DecodesOggVorbis) {
    const int rate = 44100;
    const std::vector<float> sine = EngineTest::Sine(440, rate / 2, rate);
    const DecodedSound d = DecodeSound(Encode(sine, 1, rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.sound.channels, 1);
    EXPECT_EQ(d.sound.frequency, rate);
    // Vorbis works in blocks, yet the decoded length must be the 22050 frames put in, with no
    // padding.
    EXPECT_EQ(d.sound.frames(), rate / 2);
    // Lossy, but the tone's amplitude survives.
    int peak = 0;
    // Widening to int first matters for -32768, whose magnitude does not fit in 16 bits.
    for (std::int16_t s : d.sound.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_NEAR(peak, 16384, 1200);
}

TEST(SoundDecoder, RejectsWhatItCannotPlay) {
    // A valid file to cut from: its first 12 bytes hold only the RIFF header, with no format or
    // data chunk.
    const std::vector<std::uint8_t> wav = Encode(EngineTest::Constant(0.1f, 100), 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"garbage", std::vector<std::uint8_t>(256, 0x5A)},
        {"header only", std::vector<std::uint8_t>(wav.begin(), wav.begin() + 12)},
        {"no samples", Encode({}, 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16)},
        {"four channels", Encode(EngineTest::Constant(0.1f, 10, 4), 4, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16)},
    };
    for (const Case& c : cases) {
        const DecodedSound d = DecodeSound(c.bytes);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_FALSE(d.error.empty()) << c.what;
    }
}

TEST(SoundDecoder, TruncatedWavKeepsWhatIsThere) {
    // A cut data chunk decodes the frames present, never reads past the bytes.
    std::vector<std::uint8_t> wav = Encode(EngineTest::Constant(0.25f, 1000), 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Each mono 16-bit frame takes 2 bytes, so dropping 1000 bytes leaves 500 of the 1000 frames,
    // although the header still announces them all.
    wav.resize(wav.size() - 1000);  // 500 frames cut
    const DecodedSound d = DecodeSound(wav);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.sound.frames(), 500);
}
