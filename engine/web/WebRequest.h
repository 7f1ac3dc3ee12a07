// Web requests over libcurl's multi interface. Requests run inside one shared multi handle that a
// Host pump advances once per frame without blocking; nothing here starts a thread. Addresses are
// http, https (certificates verified), file ("file://...") or a plain folder path, which is read
// as a file address. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Ref.h"
#include "engine/io/FileStreams.h"
#include "engine/web/Hash128.h"

typedef void CURL;
struct curl_slist;

namespace Engine {

enum class WebRequestResult {
  InProgress,
  Success,
  ConnectionError,      // no answer: refused, unreachable, timed out, dropped, aborted
  ProtocolError,        // an error status from the server; a missing file for file addresses
  DataProcessingError,  // the answer arrived but could not be handled (file not written, bundle not decoded)
};

const char* ToString(WebRequestResult result);

class WebRequest {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // ---- making a request (none is sent before Send) -----------------------------------------
  static std::unique_ptr<WebRequest> Get(std::string url);  // body kept in memory: data(), text()
  // The body goes to a temporary file beside `path` (its folder is created), renamed over `path`
  // only on success; an error answer or a failed write leaves `path` as it was.
  static std::unique_ptr<WebRequest> GetFile(std::string url, std::string path);
  // The body is opened as a bundle. With `cache`, the bundle cache keyed by the address's file
  // name + `hash` is used and filled; `crc` 0 skips the check value (the stored CRC is always checked).
  static std::unique_ptr<WebRequest> GetBundle(std::string url, bool cache, Hash128 hash, uint32_t crc);
  // POST of an empty form, each pair sent as a request header in the given order. Redirects are
  // followed as POSTs within the address's origin only: one to another scheme, host or port ends
  // the request with a protocol error before anything is sent there. The answer is text (text(),
  // TakeText()); data() stays empty.
  static std::unique_ptr<WebRequest> Post(std::string url, Headers headers);

  ~WebRequest();  // aborts a request in flight
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // ---- running -------------------------------------------------------------------------------
  void SetTimeout(int seconds);  // whole request; 0 or less: none. Before Send.
  // A body longer than this ends the transfer with a data-processing error (a protocol error for
  // an error answer): at its headers when they announce more, else as the body passes it. 0 or
  // less: no limit. Before Send.
  void SetMaxLength(int64_t bytes);
  // File requests: reads the written body before it takes its real name; a non-empty answer ends
  // the request with it as a data-processing error, and the file keeps its old content.
  void SetCheck(std::function<std::string(const std::string& written)> check) { check_ = std::move(check); }
  // Progress starts with the next pump. Done at once only when there is nothing to wait for (a
  // bundle served from the cache, a request that cannot start). A second call does nothing.
  void Send();
  void Abort();                  // done at once with a connection error "Request aborted"
  // Advances every request in flight now, as the frame's pump does: a request just sent goes
  // out without waiting for the next frame, and a file address is read at once.
  static void PumpNow();

  // ---- state ----------------------------------------------------------------------------------
  bool isDone() const { return result_ != WebRequestResult::InProgress; }
  WebRequestResult result() const { return result_; }
  long responseCode() const { return responseCode_; }  // 0 before an answer, or when served from the cache
  const std::string& error() const { return error_; }  // empty on success
  float downloadProgress() const { return progress_; }  // 0..1; 1 once done with success
  const std::string& url() const { return url_; }

  // ---- results --------------------------------------------------------------------------------
  const std::vector<uint8_t>& data() const { return data_; }  // memory requests; also an error body
  std::vector<uint8_t> TakeData() { return std::move(data_); }  // the body, moved out; data() is empty after
  std::string_view text() const {  // the body as text
    return kind_ == Kind::Post ? std::string_view(text_) : std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size());
  }
  std::string TakeText() { return std::move(text_); }  // a POST's answer, moved out; text() is empty after
  // Bundle requests: the loaded bundle once done with success, else none. The request does not
  // unload it; whoever takes it does.
  Ref<AssetBundle> bundle() const { return bundle_; }

 private:
  enum class Kind { Memory, File, Bundle, Post };
  friend class WebDriver;

  WebRequest(Kind kind, std::string url);
  void Start();
  void Finish(int curlCode);  // called by the pump when the transfer ended
  void Complete(WebRequestResult result, std::string error);
  void FinishBundle();
  void Release();              // leaves the multi handle and frees the transfer
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t);

  Kind kind_;
  std::string url_;
  int timeout_ = 0;
  int64_t maxLength_ = 0;
  int64_t received_ = 0;
  bool tooLong_ = false;
  std::string refusedRedirect_;  // where a POST was sent on to, outside its origin
  bool sent_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  float progress_ = 0;

  CURL* easy_ = nullptr;
  bool running_ = false;  // easy_ is in the shared multi handle
  curl_slist* headerList_ = nullptr;
  std::vector<char> curlError_;
  std::string statusLine_;

  std::vector<uint8_t> data_;
  std::string text_;  // a POST's body
  Headers headers_;
  std::string path_;
  FileWriter file_;
  IoResult fileError_;
  std::function<std::string(const std::string&)> check_;
  bool cache_ = false;
  Hash128 hash_;
  uint32_t crc_ = 0;
  Ref<AssetBundle> bundle_;
};

}  // namespace Engine
