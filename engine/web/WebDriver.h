// The shared libcurl multi handle behind every WebRequest, advanced by one Host pump per frame.
// Internal to engine/web.
#pragma once

typedef void CURL;

namespace Engine {

class WebRequest;

class WebDriver {
 public:
  // Adds a configured transfer; the pump is registered on first use (and again after Host::Reset).
  static bool Add(CURL* easy);
  static void Remove(CURL* easy);
  // One non-blocking step: moves data, then finishes every transfer that ended.
  static void Pump();
  static int InFlight();
};

}  // namespace Engine
