/*
 * Plays a generated stereo tone through an AudioSource and checks the rendered samples, the
 * playhead and the playing flag. The fixture opens a loopback device before each test and gives
 * the source a decoded 4800-frame clip, so a test normally moves time on by asking for rendered
 * frames: 2400 frames are 0.05 s. One test closes that device and lets the manual clock drive
 * playback instead. The last test needs no source and checks only that a bundle turns encoded
 * bytes into clips.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/audio/AudioDevice.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "tests/engine/audio/EncodedSound.h"

using namespace Engine;

namespace {

// No sound card is ever touched: OpenAL finds no driver, so only loopback devices open.
[[maybe_unused]] const bool kNoDrivers = (setenv("ALSOFT_DRIVERS", "none", 1), true);

// Clips are made at the device's own rate, so one rendered frame uses up one clip frame and the
// tests can count frames exactly.
constexpr int kRate = AudioDevice::kLoopbackFrequency;
constexpr int kClipFrames = 4800;  // 0.1 s

// Stereo: left +0.5, right -0.25, so the mix reads back exactly.
std::vector<std::uint8_t> StereoWav(int frames = kClipFrames) {
    std::vector<float> pcm;
    for (int i = 0; i < frames; ++i) {
        pcm.push_back(0.5f);
        pcm.push_back(-0.25f);
    }
    // Both levels are exact in 16 bits: 0.5 becomes 16384 and -0.25 becomes -8192.
    return EngineTest::Encode(pcm, 2, kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// Gives each test a fresh device, clip and source. The clip belongs to the fixture and not to the
// source, which is handed a plain pointer.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::Reset();
        ASSERT_TRUE(AudioDevice::OpenLoopback());
        AudioClipLoad load = AudioClip::Decode("tone", StereoWav());
        ASSERT_NE(load.clip, nullptr) << load.error;
        // The fixture object is destroyed after TearDown, so the clip held here is still there
        // while the host is reset and the device closed.
        owned = std::move(load.clip);
        clip = owned.get();
        source = Node::Create("speaker")->AddComponent<AudioSource>();
        source->clip(clip);
    }
    void TearDown() override {
        Host::Reset();
        AudioDevice::Close();
    }

    // Left channel of frame `frame` of a fresh render of `frames` frames.
    static float Left(const std::vector<float>& out, int frame) { return out[size_t(frame) * 2]; }
    // Frames are interleaved left then right, so the right sample of frame 100 is element 201.
    static float Right(const std::vector<float>& out, int frame) { return out[size_t(frame) * 2 + 1]; }

    std::unique_ptr<AudioClip> owned;
    AudioClip* clip = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioSourceTest, PlaysTheClipAndFinishesWhenItHasRendered) {
    EXPECT_EQ(clip->samples(), kClipFrames);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Half of 4800 frames at 48000 per second puts the playhead at 0.05 s.
    std::vector<float> out = AudioDevice::RenderLoopback(kClipFrames / 2);
    EXPECT_FLOAT_EQ(Left(out, 100), 0.5f);
    EXPECT_FLOAT_EQ(Right(out, 100), -0.25f);
    EXPECT_NEAR(source->time(), 0.05f, 1e-4);

    // 2400 + 2399 = 4799 frames are now rendered, which pins the end of playback to the exact
    // frame.
    AudioDevice::RenderLoopback(kClipFrames / 2 - 1);
    EXPECT_TRUE(source->isPlaying());  // one frame left
    AudioDevice::RenderLoopback(1);
    EXPECT_FALSE(source->isPlaying());
    out = AudioDevice::RenderLoopback(256);
    EXPECT_EQ(Left(out, 128), 0.0f);
}

TEST_F(AudioSourceTest, VolumeScalesWhatPlaysAndIsClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Volume is held to 0..1 and NaN reads back as 0. The clip's left level is 0.5, so a setting
    // of 2.0 must render as 0.5 and not 1.0.
    const struct {
        float set, expected;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        source->volume(c.set);
        EXPECT_EQ(source->volume(), c.expected) << c.set;
        source->Play();
        const std::vector<float> out = AudioDevice::RenderLoopback(512);
        EXPECT_NEAR(Left(out, 400), 0.5f * c.expected, 1e-4) << c.set;
        // Stopping here makes the next case start from silence with its own volume.
        source->Stop();
    }
}

TEST_F(AudioSourceTest, LoopingKeepsPlayingUntilStopped) {
    source->loop(true);
    source->Play();
    // 14400 + 1200 frames are three full passes and a quarter of a fourth, so the playhead reads
    // 1200 / 48000 = 0.025 s.
    AudioDevice::RenderLoopback(kClipFrames * 3 + kClipFrames / 4);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.025f, 1e-4);  // wrapped round
    EXPECT_FLOAT_EQ(Left(AudioDevice::RenderLoopback(256), 100), 0.5f);

    // Stop also rewinds: the time reads 0 and not the place where playback ended.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(Left(AudioDevice::RenderLoopback(256), 128), 0.0f);

    // Turning looping off lets the current pass finish.
    source->Play();
    // Looping was still on when Play was called, so this changes a pass already under way.
    source->loop(false);
    AudioDevice::RenderLoopback(kClipFrames);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayStartsOverAndTimeSeeks) {
    source->Play();
    AudioDevice::RenderLoopback(kClipFrames / 2);
    // Play on a source that is already playing rewinds it to the start instead of carrying on from
    // 0.05 s.
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);

    // 0.08 s is frame 3840, which leaves 960 frames, the fifth of the clip rendered below.
    source->time(0.08f);
    EXPECT_NEAR(source->time(), 0.08f, 1e-4);
    AudioDevice::RenderLoopback(kClipFrames / 5);  // exactly the rest
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    source->time(5.0f);  // past the end: clamped into the clip
    EXPECT_NEAR(source->time(), clip->length(), 1e-4);
    // A seek past the end does not finish playback by itself, as no frame has been rendered since.
    EXPECT_TRUE(source->isPlaying());
    // A NaN seek goes to the start.
    source->time(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutALiveClip) {
    source->clip(nullptr);
    source->Play();
    EXPECT_FALSE(source->isPlaying());

    // Destroying the clip it plays stops the source at once.
    source->clip(clip);
    source->Play();
    Object::Destroy(clip);
    // The source reports no clip once its clip is destroyed, so the Play below has nothing to
    // start.
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Left(AudioDevice::RenderLoopback(256), 100), 0.0f);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipOrDisablingStops) {
    source->Play();
    const std::unique_ptr<AudioClip> other = AudioClip::Decode("other", StereoWav(100)).clip;
    // Assigning a different clip stops playback, and the new clip needs its own Play.
    source->clip(other.get());
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());

    source->enabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->enabled(true);
    source->Play();
    // Deactivating the node stops the source just as disabling the component does.
    source->node()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LosingTheFocusPausesUnlessRunningInBackground) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in background" : "not in background");
        Application::runInBackground(background);
        source->Play();
        AudioDevice::RenderLoopback(kClipFrames / 2);
        Host::SetFocus(false);
        // A source held by the loss of focus reports that it is not playing, though it keeps its
        // position.
        EXPECT_EQ(source->isPlaying(), background);
        AudioDevice::RenderLoopback(kClipFrames);  // longer than what is left
        if (background) {
            EXPECT_FALSE(source->isPlaying());  // it played through
        } else {
            EXPECT_NEAR(source->time(), 0.05f, 1e-4);  // held where it was
            Host::SetFocus(true);
            EXPECT_TRUE(source->isPlaying());
            // The 2400 frames left before the pause are all that remain, so this render ends the
            // clip.
            AudioDevice::RenderLoopback(kClipFrames / 2);
            EXPECT_FALSE(source->isPlaying());
        }
        // The next pass calls Play and expects it to start at once, which needs the focus back.
        Host::SetFocus(true);
    }
}

TEST_F(AudioSourceTest, PlayWithoutFocusStartsWhenTheFocusReturns) {
    Host::SetFocus(false);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    // Twice the clip's length goes by without using any of it: the request waits, and playback
    // begins at frame 0 when the focus returns.
    AudioDevice::RenderLoopback(kClipFrames * 2);
    Host::SetFocus(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(Left(AudioDevice::RenderLoopback(256), 100), 0.5f);
    EXPECT_NEAR(source->time(), 256.0f / kRate, 1e-4);
}

TEST_F(AudioSourceTest, ClipsAndSourcesOutliveAReopenedDevice) {
    source->Play();
    // Opening again replaces the device under a playing source. Playback is dropped, but the same
    // source and clip work on the new device after another Play.
    ASSERT_TRUE(AudioDevice::OpenLoopback());
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(Left(AudioDevice::RenderLoopback(256), 100), 0.5f);
}

TEST_F(AudioSourceTest, WithoutASoundDeviceTheClockDrivesPlayback) {
    // The device from SetUp has to go first, so that Ensure picks an output itself and falls back
    // to the clock.
    AudioDevice::Close();
    Time::UseManualClock(true);
    ASSERT_TRUE(AudioDevice::Ensure());
    EXPECT_EQ(AudioDevice::Output(), AudioOutput::ClockLoopback);
    EXPECT_TRUE(AudioDevice::RenderLoopback(16).empty());  // rendered by the clock only

    source->Play();
    // 0.06 s leaves 0.04 s of the clip, so the 0.05 s step below runs past its end.
    Time::AdvanceClock(0.06);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.06f, 1e-3);
    Time::AdvanceClock(0.05);
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioClipLoader, BundlesDecodeAudioClipEntries) {
    BundleWriter writer("sounds");
    writer.Add("click", "AudioClip", StereoWav(480));
    // These 64 bytes are no sound file, so the entry is stored without complaint and fails only
    // when it is loaded.
    writer.Add("broken", "AudioClip", std::vector<std::uint8_t>(64, 1));
    const std::vector<std::uint8_t> bytes = writer.Finish();
    AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
    ASSERT_NE(bundle, nullptr);

    auto* click = dynamic_cast<AudioClip*>(bundle->LoadAsset("click", "AudioClip"));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->name(), "click");
    // samples() counts frames, not single values: 480 for a clip that holds 960 values over two
    // channels.
    EXPECT_EQ(click->samples(), 480);
    EXPECT_EQ(click->channels(), 2);
    EXPECT_EQ(bundle->LoadAsset("broken", "AudioClip"), nullptr);

    bundle->Unload(true);
    AssetBundle::Reset();
    Host::Reset();
}
