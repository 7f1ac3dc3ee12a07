// Frame stepping for web request tests: the engine's frame loop drives the requests while a
// loopback server answers on its own threads.
#pragma once

#include <chrono>
#include <thread>

#include "engine/core/Host.h"
#include "engine/web/WebRequest.h"

namespace EngineTest {

// Runs frames until the request is done; false when `limit` passes first.
inline bool RunUntilDone(const Engine::WebRequest& r, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!r.isDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Engine::Host::Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    Engine::Host::Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace EngineTest
