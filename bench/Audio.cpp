// Audio: a warm Play (pooled player, cached and loaded clip) and the per-frame audio update
// with 64 playing players, on OpenAL Soft's loopback output. Reports heap allocations per
// operation (none expected on either path once warm).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "tests/engine/audio/EncodedSound.h"

namespace {

using namespace Corvane::AudioEx;

class ClipContext : public IAudioAssetContext {
public:
    explicit ClipContext(Engine::AudioClip* clip) : clip_(clip) {}
    bool isDone() const override { return true; }
    void Load(const std::string&) override {}
    Engine::AudioClip* GetClip() override { return clip_; }
    void Release(const std::string&) override {}

private:
    Engine::AudioClip* clip_;
};

class ClipLoader : public IAudioAsset {
public:
    explicit ClipLoader(Engine::AudioClip* clip) : clip_(clip) {}
    std::shared_ptr<IAudioAssetContext> CreateContext(const std::string&) override {
        return std::make_shared<ClipContext>(clip_);
    }

private:
    Engine::AudioClip* clip_;
};

// The loopback output, a one-second looping clip and a table of `sounds` sounds on 4 channels.
struct AudioScene {
    std::unique_ptr<Engine::AudioClip> clip;
    AudioConfig config;

    explicit AudioScene(int sounds) {
        setenv("ALSOFT_DRIVERS", "none", 1);
        Engine::Host::Reset();
        Engine::Time::UseManualClock(true);
        Engine::AudioDevice::OpenLoopback();
        const int rate = Engine::AudioDevice::kLoopbackFrequency;
        clip = Engine::AudioClip::Decode("tone", EngineTest::Encode(EngineTest::Sine(440, rate, rate), 1, rate,
                                                                    SF_FORMAT_WAV | SF_FORMAT_PCM_16)).clip;
        for (int i = 1; i <= sounds; ++i)
            config._sounds.push_back({i, i % 4, true, false, 100, "Assets/Sound/tone.wav", 0});
        Audio::Init(nullptr, std::make_shared<ClipLoader>(clip.get()));
        Audio::SetConfig(&config);
        for (int c = 0; c < 4; ++c) Audio::SetVolume(c, 0.5f);
    }
    ~AudioScene() {
        Engine::Host::Reset();
        Engine::AudioDevice::Close();
    }
    static void Frame() {
        Engine::Time::AdvanceClock(0.016);
        Engine::Host::Frame();
    }
};

void BM_WarmPlay(benchmark::State& state) {
    AudioScene scene(1);
    Audio::Play(1);  // warm-up: the player node and the cached clip
    Audio::Stop(1, true);
    AudioScene::Frame();
    int64_t allocs = 0, ops = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Allocations();
        Audio::Play(1);
        allocs += Bench::Allocations() - before;
        ++ops;
        state.PauseTiming();
        Audio::Stop(1, true);
        AudioScene::Frame();  // the player goes back to its pool
        state.ResumeTiming();
    }
    state.counters["allocs/op"] = double(allocs) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}
BENCHMARK(BM_WarmPlay);

void BM_Update64Players(benchmark::State& state) {
    AudioScene scene(64);
    for (int i = 1; i <= 64; ++i) Audio::Play(i);
    AudioScene::Frame();
    const int64_t before = Bench::Allocations();
    int64_t ops = 0;
    for (auto _ : state) {
        AudioScene::Frame();
        ++ops;
    }
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}
BENCHMARK(BM_Update64Players);

}  // namespace
