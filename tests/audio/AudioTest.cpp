#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "tests/audio/AudioFixture.h"

using namespace Testing;
using Strings = std::vector<std::string>;

namespace {

const std::string kA = "Assets/Sound/a.wav";
const std::string kB = "Assets/Sound/b.wav";

// The loudest left sample of the next `frames` rendered frames.
float Peak(int frames) {
    std::vector<float> out = Engine::AudioDevice::RenderLoopback(frames);
    float peak = 0;
    for (size_t i = 0; i < out.size(); i += 2) peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

// The stored record text of "AudioPrefAsset" in the SQLite store.
std::string StoredAudioPref() {
    Engine::Json record = Engine::ParseJson(Engine::KeyValueStore::Default().GetString("Perfs"));
    for (const Engine::Json& entry : record["_pairs2"]["list"])
        if (entry["Key"] == "AudioPrefAsset") return entry["Value"].get<std::string>();
    return {};
}

}  // namespace

TEST_F(AudioTest, PlayVolumeIsChannelTimesMainTimesTheSoundsAdjustment) {
    AddSound(1, 3, kA, 0);
    AddSound(2, 3, kB, -0.5f);
    Audio::SetVolume(3, 0.8f);
    Audio::SetMainVolume(0.5f);
    EXPECT_FLOAT_EQ(Audio::GetPlayVolume(3), 0.4f);
    EXPECT_FLOAT_EQ(Audio::GetPlayVolume(9), -0.5f);  // nothing stored: -1 x main

    PlayLoaded(1);
    PlayLoaded(2);
    EXPECT_FLOAT_EQ(Source("3_0")->volume(), 0.4f);
    EXPECT_FLOAT_EQ(Source("3_1")->volume(), 0.2f);
    EXPECT_NEAR(Peak(480), 0.5f * (0.4f + 0.2f), 1e-3);  // both clips mixed at their volumes

    // A default volume reaches the players of a channel that had none.
    AddSound(3, 6, kA, 0, /*loop*/ true);
    PlayLoaded(3);
    Audio::SetDefaultVolume(6, 0.6f);
    EXPECT_FLOAT_EQ(Source("6_0")->volume(), 0.3f);

    Audio::SetMainVolume(1.0f);  // applied at once to the active players of every channel
    EXPECT_FLOAT_EQ(Source("3_0")->volume(), 0.8f);
    EXPECT_FLOAT_EQ(Source("3_1")->volume(), 0.4f);
    EXPECT_FLOAT_EQ(Source("6_0")->volume(), 0.6f);
}

TEST_F(AudioTest, VolumesArePersistedThroughPrefsExactly) {
    Audio::SetDefaultVolume(2, 0.8f);
    EXPECT_EQ(recorder->writes, 1);
    Audio::SetDefaultVolume(2, 0.3f);  // one is stored already
    EXPECT_EQ(recorder->writes, 1);
    EXPECT_FLOAT_EQ(Audio::GetVolume(2), 0.8f);
    Audio::SetMainVolume(0.5f);
    EXPECT_EQ(StoredAudioPref(), R"({"pairs":{"list":[{"Key":2,"Value":0.8}]},"MainVolume":0.5})");

    // Not a number: refused, so the record stays readable.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Audio::SetVolume(2, bad);
        Audio::SetMainVolume(bad);
        Audio::SetDefaultVolume(7, bad);
    }
    EXPECT_EQ(recorder->writes, 2);
    EXPECT_FLOAT_EQ(Audio::GetVolume(7), -1.0f);

    // A fresh start reads the volumes back from the store.
    Corvane::Prefs::Reset();
    Engine::KeyValueStore::CloseDefault();
    Audio::Init(std::make_shared<PrefsAudioRecorder>(), loader);
    EXPECT_FLOAT_EQ(Audio::GetVolume(2), 0.8f);
    EXPECT_FLOAT_EQ(Audio::GetMainVolume(), 0.5f);
}

TEST_F(AudioTest, PlayersAreNodesNamedByChannelAndIndexUnderTheAudioNode) {
    AddSound(5, 2, kA);
    for (int i = 0; i < 3; ++i) Audio::Play(5);
    EXPECT_EQ(AudioNode()->name(), "Audio");
    EXPECT_EQ(AudioNode()->parent(), nullptr);
    EXPECT_TRUE(AudioNode()->keptAcrossLoads());
    EXPECT_EQ(PlayerNames(), (Strings{"2_0", "2_1", "2_2"}));
    EXPECT_EQ(loads, (Strings{"load:" + kA}));  // one clip load for the three

    Engine::Host::LoadScene();
    EXPECT_EQ(PlayerNames(), (Strings{"2_0", "2_1", "2_2"}));
}

TEST_F(AudioTest, LoadedClipStartsWithinPlayOtherwiseAfterItsLoad) {
    AddSound(1, 0, kA, 0, /*loop*/ true);
    Audio::Play(1);
    EXPECT_FALSE(Source("0_0")->isPlaying());  // loading
    StepFrame();                                 // the bundle load completes in this frame's pump
    EXPECT_TRUE(Source("0_0")->isPlaying());
    EXPECT_TRUE(Source("0_0")->loop());

    Audio::Play(1);  // cached and loaded
    EXPECT_TRUE(Source("0_1")->isPlaying());
}

TEST_F(AudioTest, CoverEndsTheChannelAndPlaysOnAnotherPlayer) {
    AddSound(1, 0, kA, 0, true, false, 100);
    AddSound(2, 0, kB, 0, false, /*cover*/ true);
    PlayLoaded(1);
    PlayLoaded(1);
    Audio::Play(2);
    EXPECT_FALSE(Source("0_0")->isPlaying());
    EXPECT_FALSE(Source("0_1")->isPlaying());
    EXPECT_EQ(PlayerNames(), (Strings{"0_0", "0_1", "0_2"}));

    // The update hands ended players back last first, so 0_1 is the oldest idle one.
    StepFrames(2);
    EXPECT_TRUE(Source("0_2")->isPlaying());
    Audio::Play(1);
    EXPECT_TRUE(Source("0_1")->isPlaying());
    EXPECT_FALSE(Source("0_0")->isPlaying());
    EXPECT_EQ(PlayerNames().size(), 3u);
}

TEST_F(AudioTest, StopEndsTheFirstOrEveryPlayerOfTheSound) {
    AddSound(1, 0, kA, 0, true, false, 100);
    PlayLoaded(1);
    PlayLoaded(1);
    Audio::Stop(1, false);
    EXPECT_FALSE(Source("0_0")->isPlaying());
    EXPECT_TRUE(Source("0_1")->isPlaying());
    Audio::Play(1);  // the stopped player is back in the pool only after the next update
    EXPECT_EQ(PlayerNames(), (Strings{"0_0", "0_1", "0_2"}));

    StepFrame();
    Audio::Stop(1, true);
    EXPECT_FALSE(Source("0_1")->isPlaying());
    EXPECT_FALSE(Source("0_2")->isPlaying());
    StepFrame();
    Audio::Play(1);
    EXPECT_TRUE(Source("0_0")->isPlaying());  // the oldest idle player
    EXPECT_EQ(PlayerNames().size(), 3u);
}

TEST_F(AudioTest, FinishedSoundReturnsToThePoolUnderTheFocusRule) {
    AddSound(1, 0, kA);
    Audio::SetVolume(0, 1.0f);
    PlayLoaded(1);
    EXPECT_NEAR(Peak(kClipFrames), 0.5f, 1e-3);  // renders the whole clip
    EXPECT_FALSE(Source("0_0")->isPlaying());

    Engine::Host::SetFocus(false);
    StepFrames(3);
    Audio::Play(1);  // the first player still waits for the focus: a new one is made
    EXPECT_EQ(PlayerNames(), (Strings{"0_0", "0_1"}));

    Engine::Host::SetFocus(true);
    StepFrame();
    Engine::AudioDevice::RenderLoopback(kClipFrames);
    StepFrame();
    Audio::Play(1);
    Audio::Play(1);
    EXPECT_EQ(PlayerNames().size(), 2u);  // both went back to the pool
}

TEST_F(AudioTest, FinishedSoundEndsWithoutFocusWhenRunningInTheBackground) {
    Engine::Application::runInBackground(true);
    AddSound(1, 0, kA);
    PlayLoaded(1);
    Engine::AudioDevice::RenderLoopback(kClipFrames);
    Engine::Host::SetFocus(false);
    StepFrame();
    Audio::Play(1);
    EXPECT_EQ(PlayerNames(), (Strings{"0_0"}));
}

TEST_F(AudioTest, IdleClipsAreReleasedWhenTheirKeepAliveTimeRunsOut) {
    AddSound(1, 0, kA, 0, false, false, /*existTime*/ 5);
    AddSound(2, 1, kB, 0, /*loop*/ true, false, 0);
    PlayLoaded(1);
    PlayLoaded(2);
    Audio::Stop(1, false);
    loads.clear();

    StepFrames(4, 1.0);  // 4 s since the last player let go
    EXPECT_TRUE(loads.empty());
    StepFrame(1.0);
    EXPECT_EQ(loads, (Strings{"release:" + kA}));

    StepFrames(10, 1.0);  // a held clip is never released, whatever its keep-alive time
    EXPECT_EQ(loads, (Strings{"release:" + kA}));
    Audio::Stop(2, true);
    StepFrame();
    EXPECT_EQ(loads, (Strings{"release:" + kA, "release:" + kB}));

    Audio::Play(1);  // released: loaded anew
    EXPECT_EQ(loads.back(), "load:" + kA);
}

TEST_F(AudioTest, ReplayWithinTheKeepAliveTimeResetsIt) {
    AddSound(1, 0, kA, 0, false, false, 2);
    PlayLoaded(1);
    Audio::Stop(1, true);
    StepFrame(1.5);
    Audio::Play(1);
    Audio::Stop(1, true);
    StepFrame(1.5);
    loads.clear();
    StepFrame(0.4);
    EXPECT_TRUE(loads.empty());
    StepFrame(0.2);
    EXPECT_EQ(loads, (Strings{"release:" + kA}));
}

TEST_F(AudioTest, DisablingEndsEveryPlayerAndEmptiesTheCache) {
    AddSound(1, 0, kA, 0, true, false, 100);
    AddSound(2, 4, kB, 0, true, false, 100);
    PlayLoaded(1);
    PlayLoaded(2);
    loads.clear();
    Audio::Instance()->enabled(false);
    EXPECT_FALSE(Source("0_0")->isPlaying());
    EXPECT_FALSE(Source("4_0")->isPlaying());
    EXPECT_EQ(loads, (Strings{"release:" + kA, "release:" + kB}));
    EXPECT_FLOAT_EQ(Peak(480), 0.0f);
}

TEST_F(AudioTest, AClipThatCannotBeLoadedEndsItsPlayerAtTheNextUpdate) {
    AddSound(9, 0, "Assets/Sound/missing.wav");
    for (int i = 0; i < 5; ++i) {
        Audio::Play(9);
        StepFrame();
    }
    EXPECT_EQ(PlayerNames(), (Strings{"0_0"}));  // the same player every time, no new nodes
}

TEST_F(AudioTest, AClipWhoseLoadFailedEndsItsPlayerUnderTheFocusRule) {
    AddSound(9, 0, kBrokenClip);
    Audio::Play(9);
    Engine::Host::SetFocus(false);
    StepFrames(3);  // the load completes without a clip, and the source does not play
    EXPECT_FALSE(Source("0_0")->isPlaying());
    Audio::Play(9);  // the first player waits for the focus like any stopped source
    EXPECT_EQ(PlayerNames(), (Strings{"0_0", "0_1"}));

    Engine::Host::SetFocus(true);
    StepFrame();
    Audio::Play(9);
    Audio::Play(9);
    EXPECT_EQ(PlayerNames().size(), 2u);
}

TEST_F(AudioTest, NothingPlaysWithoutASoundTable) {
    Audio::SetConfig(nullptr);
    Audio::Play(1);
    Audio::Stop(1, true);
    EXPECT_TRUE(PlayerNames().empty());
}
