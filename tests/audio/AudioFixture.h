// Fixtures of the audio tests: a clip loader over a real bundle of encoded sounds, a recorder
// that keeps the volumes through Prefs in the SQLite store of a temporary folder, and the
// loopback output so that what plays can be rendered and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "engine/audio/AudioDevice.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Application.h"
#include "engine/io/KeyValueStore.h"
#include "tests/common/EngineFixture.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/audio/EncodedSound.h"

namespace Testing {

using namespace Corvane::AudioEx;

// No sound card is touched: OpenAL finds no driver, so only the loopback device opens.
[[maybe_unused]] inline const bool kNoAudioDrivers = (setenv("ALSOFT_DRIVERS", "none", 1), true);

inline constexpr int kRate = Engine::AudioDevice::kLoopbackFrequency;
inline constexpr int kClipFrames = 4800;  // 0.1 s of a constant 0.5 on both sides
inline constexpr const char* kBrokenClip = "Assets/Sound/broken.wav";

// One load of a clip from the bundle; it completes in a later frame, as bundle loads do.
class BundleClipContext : public IAudioAssetContext {
public:
    BundleClipContext(Engine::AssetBundle* bundle, std::vector<std::string>* log) : bundle_(bundle), log_(log) {}
    bool isDone() const override { return request_ && request_->isDone(); }
    void Load(const std::string& path) override {
        log_->push_back("load:" + path);
        request_ = bundle_->LoadAssetAsync(path, "AudioClip");
    }
    Engine::AudioClip* GetClip() override {
        return isDone() ? dynamic_cast<Engine::AudioClip*>(request_->asset()) : nullptr;
    }
    void Release(const std::string& path) override { log_->push_back("release:" + path); }

private:
    Engine::AssetBundle* bundle_;
    std::vector<std::string>* log_;
    std::shared_ptr<Engine::AssetBundleRequest> request_;
};

// A path the bundle lacks cannot be loaded: no context.
class BundleClipLoader : public IAudioAsset {
public:
    BundleClipLoader(Engine::AssetBundle* bundle, std::vector<std::string>* log) : bundle_(bundle), log_(log) {}
    std::shared_ptr<IAudioAssetContext> CreateContext(const std::string& path) override {
        if (!bundle_->Contains(path)) return nullptr;
        return std::make_shared<BundleClipContext>(bundle_, log_);
    }

private:
    Engine::AssetBundle* bundle_;
    std::vector<std::string>* log_;
};

// Stores the volumes as the start-up's recorder does: entry "AudioPrefAsset" of the default record.
class PrefsAudioRecorder : public IAudioPrefRecorder {
public:
    std::optional<AudioPref> Read() override { return Corvane::Prefs::Read<AudioPref>("AudioPrefAsset"); }
    void Write(const AudioPref& pref) override {
        ++writes;
        Corvane::Prefs::Save("AudioPrefAsset", pref);
    }
    int writes = 0;
};

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Application::persistentDataPath(folder.str());
        Engine::KeyValueStore::CloseDefault();
        Corvane::Prefs::Reset();
        Corvane::Log::Reset();
        ASSERT_TRUE(Engine::AudioDevice::OpenLoopback());

        Engine::BundleWriter writer("sounds");
        for (const char* path : {"Assets/Sound/a.wav", "Assets/Sound/b.wav"}) {
            std::vector<float> pcm = ::EngineTest::Constant(0.5f, kClipFrames, 2);
            writer.Add(path, "AudioClip", ::EngineTest::Encode(pcm, 2, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        }
        writer.Add(kBrokenClip, "AudioClip", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});  // its load fails
        bytes = writer.Finish();
        bundle = Engine::AssetBundle::LoadFromMemory(bytes);
        ASSERT_NE(bundle, nullptr);

        recorder = std::make_shared<PrefsAudioRecorder>();
        loader = std::make_shared<BundleClipLoader>(bundle, &loads);
        Audio::Init(recorder, loader);
        Audio::SetConfig(&config);
    }
    void TearDown() override {
        Engine::AssetBundle::UnloadAllAssetBundles(true);
        EngineTest::TearDown();
        Engine::AudioDevice::Close();
        Corvane::Prefs::Reset();
        Engine::KeyValueStore::CloseDefault();
        Engine::Application::Reset();
    }

    void AddSound(int32_t id, int32_t channel, const std::string& clip, float volume = 0, bool loop = false,
                  bool cover = false, int32_t existTime = 0) {
        config._sounds.push_back({id, channel, loop, cover, existTime, clip, volume});
        config.GenMap();
    }
    // Plays the sound and steps frames until its clip has loaded and it plays.
    void PlayLoaded(int32_t id) {
        Audio::Play(id);
        StepFrames(2);
    }
    static Engine::Node* AudioNode() { return Audio::Instance()->node(); }
    static Engine::AudioSource* Source(const std::string& name) {
        Engine::Node* node = AudioNode()->Find(name);
        return node ? node->GetComponent<Engine::AudioSource>() : nullptr;
    }
    static std::vector<std::string> PlayerNames() {
        std::vector<std::string> names;
        for (Engine::Node* child : AudioNode()->children()) names.push_back(child->name());
        return names;
    }

    TempFolder folder{"corvane-audio"};
    std::vector<uint8_t> bytes;
    Engine::AssetBundle* bundle = nullptr;
    AudioConfig config;
    std::vector<std::string> loads;
    std::shared_ptr<PrefsAudioRecorder> recorder;
    std::shared_ptr<BundleClipLoader> loader;
};

}  // namespace Testing
