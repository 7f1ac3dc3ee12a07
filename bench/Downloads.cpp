// Loopback download throughput of WebRequest and of the asset download system with 30 requests
// in flight, next to the curl command-line tool fetching the same files with --parallel
// --parallel-max 30 in the same run; the cost of one frame's web pump while 30 requests wait on
// the server, and of the download system's per-update step with 30 downloads running.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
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
constexpr size_t FileSize = 1 << 20;

EngineTest::LoopbackServer& Server() {
  static EngineTest::LoopbackServer* server = [] {
    auto* s = new EngineTest::LoopbackServer();
    std::string body(FileSize, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131);
    for (int i = 0; i < InFlight; ++i) {
      s->Serve("/f" + std::to_string(i), body);
      s->Hold("/held" + std::to_string(i), "x");
    }
    s->Hold("/held", "x");
    return s;
  }();
  return *server;
}

void WebRequest30InFlight(benchmark::State& state) {
  auto& server = Server();
  std::vector<std::unique_ptr<Engine::WebRequest>> requests;
  int64_t frames = 0;
  for (auto _ : state) {
    requests.clear();
    for (int i = 0; i < InFlight; ++i) {
      requests.push_back(Engine::WebRequest::Get(server.Url("/f" + std::to_string(i))));
      requests.back()->Send();
    }
    for (bool done = false; !done; ++frames) {
      Engine::Host::Frame();
      done = true;
      for (auto& r : requests) done = done && r->isDone();
    }
    for (auto& r : requests)
      if (r->result() != Engine::WebRequestResult::Success) state.SkipWithError(r->error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * InFlight * FileSize);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(WebRequest30InFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

// The asset download system: 30 byte downloads of distinct addresses, stepped by the asset loop.
struct BenchSetting : LumoAsset::AssetsSetting {};

void InstallAssetSettings() {
  if (LumoAsset::AssetsInternal::GetSetting() == nullptr)
    LumoAsset::AssetsInternal::SetAssetsSetting(std::make_shared<BenchSetting>());
}

void DownLoaderSystem30InFlight(benchmark::State& state) {
  auto& server = Server();
  InstallAssetSettings();
  std::vector<std::shared_ptr<LumoAsset::BytesDownLoader>> downs;
  int64_t frames = 0;
  for (auto _ : state) {
    downs.clear();
    for (int i = 0; i < InFlight; ++i) downs.push_back(LumoAsset::AssetsInternal::DownloadBytes(server.Url("/f" + std::to_string(i))));
    for (bool done = false; !done; ++frames) {
      Engine::Host::Frame();
      done = true;
      for (auto& d : downs) done = done && d->isDone();
    }
    for (auto& d : downs)
      if (d->isErr() || d->data.size() != FileSize) state.SkipWithError(d->error().c_str());
    LumoAsset::DownLoader::ClearQueue();  // forget the finished downloads: the next round fetches again
  }
  state.SetBytesProcessed(state.iterations() * InFlight * FileSize);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(DownLoaderSystem30InFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlTool30Parallel(benchmark::State& state) {
  auto& server = Server();
  std::string cmd = "curl -s -f --no-progress-meter --parallel --parallel-max 30";
  for (int i = 0; i < InFlight; ++i) cmd += " -o /dev/null " + server.Url("/f" + std::to_string(i));
  cmd += " 2>/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
  state.SetBytesProcessed(state.iterations() * InFlight * FileSize);
}
BENCHMARK(CurlTool30Parallel)->Unit(benchmark::kMillisecond)->UseRealTime();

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

