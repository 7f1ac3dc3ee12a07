// Start-up of the sample: the player is run on the packed sample content, headless, and timed
// from its spawn to the game's first frame (its first frame line on the console), on a first
// and on a second launch. Reported per run: the engine frames up to that frame, the
// milliseconds, and the run's peak resident memory. Then, in this process, the heap allocations
// per frame of the running sample once it has settled after the start-up.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "player/Player.h"

extern char** environ;

namespace {

constexpr const char* kTakeOver = "SampleGame: the game has taken over the frame loop at frame ";
constexpr const char* kFirstFrame = "SampleGame: 第 1 帧";

struct Run {
    double ms = 0;
    int frames = 0;
    long peakKb = 0;
    bool ok = false;
};

Run RunPlayer(const std::string& persistent) {
    Run run;
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string data = SAMPLE_PACKAGED_DIR;
    const char* argv[] = {PLAYER_PATH, "--data", data.c_str(), "--persistent", persistent.c_str(), "--headless", nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, PLAYER_PATH, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    FILE* lines = fdopen(out[0], "r");
    char line[1024];
    while (fgets(line, sizeof line, lines) != nullptr) {
        std::string text(line);
        if (text.starts_with(kTakeOver)) run.frames = std::atoi(text.c_str() + std::strlen(kTakeOver));
        if (text.starts_with(kFirstFrame)) {
            run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            run.ok = run.frames > 0;
            break;
        }
    }
    kill(pid, SIGTERM);  // the player ends after the current frame
    fclose(lines);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKb = usage.ru_maxrss;
    return run;
}

// First launch: an empty persistent folder every run. Second launch: the folder an untimed first
// run left (preferences, the bundle cache), kept from run to run.
void StartupToFirstGameFrame(benchmark::State& state, bool second) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::filesystem::path persistent = std::filesystem::temp_directory_path() / "corvane-bench-startup";
    std::filesystem::remove_all(persistent);
    if (second && !RunPlayer(persistent.string()).ok) state.SkipWithError("the first launch did not reach the game");
    double frames = 0, ms = 0, peak = 0;
    for (auto _ : state) {
        if (!second) std::filesystem::remove_all(persistent);
        Run run = RunPlayer(persistent.string());
        if (!run.ok) {
            state.SkipWithError("the player did not reach the game's first frame");
            break;
        }
        state.SetIterationTime(run.ms / 1000.0);
        frames += run.frames;
        ms += run.ms;
        peak = std::max(peak, double(run.peakKb));
    }
    std::filesystem::remove_all(persistent);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_kb"] = peak;
}

void BM_StartupFirstLaunch(benchmark::State& state) { StartupToFirstGameFrame(state, false); }
BENCHMARK(BM_StartupFirstLaunch)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartupSecondLaunch(benchmark::State& state) { StartupToFirstGameFrame(state, true); }
BENCHMARK(BM_StartupSecondLaunch)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FrameAfterStartup(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::filesystem::path persistent = std::filesystem::temp_directory_path() / "corvane-bench-frames";
    std::filesystem::remove_all(persistent);
    Player::Options options;
    options.dataFolder = SAMPLE_PACKAGED_DIR;
    options.persistentFolder = persistent.string();
    options.headless = true;
    Engine::Time::UseManualClock(true);
    if (!Player::Start(options)) state.SkipWithError("the player did not start");
    for (int i = 0; i < 600; ++i) {  // the start-up, the game's first frames and its sound
        Engine::Time::AdvanceClock(1.0 / 60);
        Engine::Host::Frame();
    }
    const int64_t before = Bench::Allocations();
    for (auto _ : state) {
        Engine::Time::AdvanceClock(1.0 / 60);
        Engine::Host::Frame();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(persistent);
}
BENCHMARK(BM_FrameAfterStartup);

}  // namespace
