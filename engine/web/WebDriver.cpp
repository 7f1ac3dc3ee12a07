#include "engine/web/WebDriver.h"

#include <curl/curl.h>

#include <memory>

#include "engine/core/Host.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace {

// Lives inside the registered pump; when Host drops the pump (Host::Reset), this notices.
struct PumpToken {
  ~PumpToken();
};

struct DriverState {
  CURLM* multi = nullptr;
  Host::PumpId pump = 0;
  const PumpToken* token = nullptr;
  int inFlight = 0;
};

// Plain data with no destructor, so a pump dropped late at exit still finds it.
constinit DriverState g_state{};

DriverState& State() { return g_state; }

PumpToken::~PumpToken() {
  DriverState& s = State();
  if (s.token == this) {
    s.token = nullptr;
    s.pump = 0;
  }
}

void EnsurePump() {
  DriverState& s = State();
  if (s.pump != 0) return;
  auto token = std::make_shared<PumpToken>();
  s.token = token.get();
  s.pump = Host::AddPump([token] { WebDriver::Pump(); });
}

}  // namespace

bool WebDriver::Add(CURL* easy) {
  DriverState& s = State();
  if (!s.multi) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    s.multi = curl_multi_init();
    if (!s.multi) return false;
  }
  if (curl_multi_add_handle(s.multi, easy) != CURLM_OK) return false;
  ++s.inFlight;
  EnsurePump();
  return true;
}

void WebDriver::Remove(CURL* easy) {
  DriverState& s = State();
  if (s.multi && curl_multi_remove_handle(s.multi, easy) == CURLM_OK) --s.inFlight;
}

int WebDriver::InFlight() { return State().inFlight; }

void WebDriver::Pump() {
  DriverState& s = State();
  if (!s.multi || s.inFlight == 0) return;
  int running = 0;
  curl_multi_perform(s.multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    WebRequest* request = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
    CURLcode code = msg->data.result;  // read before Finish frees the message's transfer
    if (request) request->Finish(code);
  }
}

}  // namespace Engine
