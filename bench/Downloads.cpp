// Loopback downloads, 30 in flight, of 1,000 x 16 KiB, 100 x 1 MiB and 10 x 50 MiB: the asset
// download system (bodies kept in memory) beside the curl command-line tool fetching the same
// files from the same in-process server with --parallel --parallel-max 30 into a RAM-backed
// folder, in the same iteration, after one untimed round of both; curl's own start (one 1-byte
// file) is measured each time and taken out. Frames are unpaced, or paced at 60 per second. Also: the cost of one frame's web
// pump while 30 requests wait on the server, and of the download system's per-update step with
// 30 downloads running.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/AssetsInternal.h"
#include "assets/DownLoader.h"
#include "assets/DownLoaderSystem.h"
#include "bench/common/AllocationCounter.h"
#include "engine/core/Host.h"
#include "engine/web/WebRequest.h"
#include "tests/common/LoopbackServer.h"

namespace {

constexpr int InFlight = 30;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Serves "/b/<KiB>/<n>": <KiB> KiB of one shared pattern, streamed without a copy per request;
// connections are kept alive, with a worker per connection.
class FileServer {
public:
    static constexpr size_t MaxBytes = size_t(50) << 20;

    FileServer() : body_(MaxBytes, '\0') {
        for (size_t i = 0; i < body_.size(); ++i) body_[i] = char(i * 131);
        server_.new_task_queue = [] { return new httplib::ThreadPool(2 * InFlight); };
        server_.set_tcp_nodelay(true);  // no wait for an acknowledgement between headers and body
        server_.set_keep_alive_max_count(100000);
        server_.Get(R"(/b/(\d+)/\d+)", [this](const httplib::Request& req, httplib::Response& res) {
            const size_t size = std::min(MaxBytes, size_t(std::stoul(req.matches[1])) << 10);
            res.set_content_provider(size, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(body_.data() + offset, std::min<size_t>(length, 1 << 20));
                                     });
        });
        server_.Get("/one", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string Url(int kib, int n) const { return Base() + "/b/" + std::to_string(kib) + "/" + std::to_string(n); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::string body_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

FileServer& Files() {
    static FileServer* server = new FileServer();  // runs until the program ends
    return *server;
}

struct BenchSetting : LumoAsset::AssetsSetting {};

void InstallAssetSettings() {
    if (LumoAsset::AssetsInternal::GetSetting() == nullptr)
        LumoAsset::AssetsInternal::SetAssetsSetting(std::make_shared<BenchSetting>());
}

struct SystemRun {
    double ms = 0;
    int64_t frames = 0;
    bool ok = true;
};

// Every file through the download system, frame after frame until all are done.
SystemRun RunSystem(int count, int kib, bool paced) {
    LumoAsset::DownLoader::ClearQueue();  // forget earlier rounds: every file is fetched again
    std::vector<std::shared_ptr<LumoAsset::BytesDownLoader>> downs;
    downs.reserve(size_t(count));
    SystemRun run;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) downs.push_back(LumoAsset::AssetsInternal::DownloadBytes(Files().Url(kib, i)));
    for (bool done = false; !done;) {
        Engine::Host::Frame();
        ++run.frames;
        done = true;
        for (const auto& d : downs) done = done && d->isDone();
        if (paced && !done) std::this_thread::sleep_until(start + run.frames * std::chrono::microseconds(16667));
    }
    run.ms = Ms(Clock::now() - start);
    for (const auto& d : downs) run.ok = run.ok && !d->isErr() && d->data.size() == size_t(kib) << 10;
    return run;
}

// curl's time for the same files, less its start with one file; -1 when curl failed.
double RunCurl(int count, int kib) {
    const std::filesystem::path dir = "/dev/shm/corvane-bench-downloads";
    std::filesystem::create_directories(dir);
    std::ofstream config(dir / "config");
    for (int i = 0; i < count; ++i)
        config << "url = \"" << Files().Url(kib, i) << "\"\noutput = \"" << (dir / std::to_string(i)).string() << "\"\n";
    config.close();
    const std::string quiet = "curl -s -f --no-progress-meter ";
    const std::string one = quiet + "-o " + (dir / "one").string() + " " + Files().Base() + "/one";
    const std::string all = quiet + "--parallel --parallel-max 30 -K " + (dir / "config").string();
    Clock::time_point t = Clock::now();
    const bool started = std::system(one.c_str()) == 0;
    const double startMs = Ms(Clock::now() - t);
    t = Clock::now();
    const bool fetched = std::system(all.c_str()) == 0;
    const double allMs = Ms(Clock::now() - t);
    std::filesystem::remove_all(dir);
    return started && fetched ? allMs - startMs : -1;
}

void Downloads(benchmark::State& state) {
    const int count = int(state.range(0)), kib = int(state.range(1));
    const bool paced = state.range(2) != 0;
    InstallAssetSettings();
    Files();
    // One untimed round of both sides first: the process's first use of this much memory (and
    // the server's first connections) is slow for whichever side comes first.
    RunSystem(count, kib, false);
    if (!paced && RunCurl(count, kib) < 0) return state.SkipWithError("curl failed");
    double systemMs = 0, curlMs = 0, frames = 0;
    for (auto _ : state) {
        SystemRun run = RunSystem(count, kib, paced);
        if (!run.ok) {
            state.SkipWithError("a download failed");
            break;
        }
        state.SetIterationTime(run.ms / 1000);
        systemMs += run.ms;
        frames += double(run.frames);
        if (paced) continue;
        const double curl = RunCurl(count, kib);
        if (curl < 0) {
            state.SkipWithError("curl failed");
            break;
        }
        curlMs += curl;
    }
    LumoAsset::DownLoader::ClearQueue();
    const double n = double(state.iterations());
    state.counters["frames"] = frames / n;
    state.counters["system_ms"] = systemMs / n;
    if (!paced) {
        state.counters["curl_ms"] = curlMs / n;
        state.counters["x_curl"] = curlMs / systemMs;  // above 1: faster than curl
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * count * (int64_t(kib) << 10));
}
BENCHMARK(Downloads)
    ->ArgNames({"files", "KiB", "paced"})
    ->Args({1000, 16, 0})
    ->Args({100, 1024, 0})
    ->Args({10, 51200, 0})
    ->Args({1000, 16, 1})
    ->Args({100, 1024, 1})
    ->Args({10, 51200, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

EngineTest::LoopbackServer& Server() {
  static EngineTest::LoopbackServer* server = [] {
    auto* s = new EngineTest::LoopbackServer();
    for (int i = 0; i < InFlight; ++i) s->Hold("/held" + std::to_string(i), "x");
    s->Hold("/held", "x");
    return s;
  }();
  return *server;
}

// One frame with 30 requests connected and waiting for their answers.
void PumpWith30Waiting(benchmark::State& state) {
  auto& server = Server();
  std::vector<std::unique_ptr<Engine::WebRequest>> requests;
  for (int i = 0; i < InFlight; ++i) {
    requests.push_back(Engine::WebRequest::Get(server.Url("/held")));
    requests.back()->Send();
  }
  while (server.Held("/held") < InFlight) Engine::Host::Frame();
  for (int i = 0; i < 100; ++i) Engine::Host::Frame();  // settle
  int64_t before = Bench::Allocations();
  for (auto _ : state) Engine::Host::Frame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
  server.Release("/held");
  for (bool done = false; !done;) {
    Engine::Host::Frame();
    done = true;
    for (auto& r : requests) done = done && r->isDone();
  }
  server.Hold("/held", "x");
}
BENCHMARK(PumpWith30Waiting);

// The download system's per-update step with 30 downloads running on held requests.
void DownloadStepWith30Running(benchmark::State& state) {
  auto& server = Server();
  InstallAssetSettings();
  std::vector<std::shared_ptr<LumoAsset::BytesDownLoader>> downs;
  for (int i = 0; i < InFlight; ++i)
    downs.push_back(LumoAsset::AssetsInternal::DownloadBytes(server.Url("/held" + std::to_string(i))));
  auto held = [&] {
    int n = 0;
    for (int i = 0; i < InFlight; ++i) n += server.Held("/held" + std::to_string(i));
    return n;
  };
  while (held() < InFlight) Engine::Host::Frame();
  for (int i = 0; i < 100; ++i) Engine::Host::Frame();  // settle
  int64_t before = Bench::Allocations();
  for (auto _ : state) LumoAsset::DownLoaderSystem::Update();
  state.counters["allocs/step"] =
      benchmark::Counter(static_cast<double>(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
  for (int i = 0; i < InFlight; ++i) server.Release("/held" + std::to_string(i));
  for (bool done = false; !done;) {
    Engine::Host::Frame();
    done = true;
    for (auto& d : downs) done = done && d->isDone();
  }
  LumoAsset::DownLoader::ClearQueue();
  for (int i = 0; i < InFlight; ++i) server.Hold("/held" + std::to_string(i), "x");
}
BENCHMARK(DownloadStepWith30Running);

}  // namespace

