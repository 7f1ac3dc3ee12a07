#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <optional>

#include "engine/core/HugePages.h"
#include "engine/io/Files.h"
#include "engine/web/BundleCache.h"
#include "engine/web/WebDriver.h"

namespace Engine {

namespace {

// An announced length above this is not trusted for one up-front allocation.
constexpr curl_off_t MaxReserve = 256 << 20;
// Bytes libcurl reads from a connection at a time (its default is 16 KiB): fewer reads and body
// callbacks for large answers.
constexpr long ReceiveBuffer = 128 << 10;

// Room for a body of `length` bytes; a large one on huge pages, so filling it faults less often.
template <class Body>
void ReserveBody(Body& body, size_t length) {
  body.reserve(length);
  AdviseHugePages(body.data(), length);
}

// The body of one callback appended, with one allocation for the whole body when its length is
// announced.
template <class Body>
void AppendBody(Body& body, CURL* easy, const char* data, size_t n) {
  if (body.empty()) {
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0 && length <= MaxReserve) ReserveBody(body, static_cast<size_t>(length));
  }
  using Byte = typename Body::value_type;
  const auto* bytes = reinterpret_cast<const Byte*>(data);  // same type: one block copy
  body.insert(body.end(), bytes, bytes + n);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool IsHttp(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// A plain folder path becomes a file address; bytes a URL cannot hold are percent-encoded.
std::string ToCurlUrl(const std::string& url) {
  bool plain = url.starts_with("/");
  if (!plain && !url.starts_with("file://")) return url;
  static const char hex[] = "0123456789ABCDEF";
  std::string out = plain ? "file://" : "";
  for (unsigned char c : url) {
    bool keep = c > 0x20 && c < 0x7F && c != '#' && c != '?' && (!plain || c != '%');
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The local path a file address reads; none for other addresses or one libcurl cannot parse.
std::optional<std::string> LocalPathOf(const std::string& url) {
  if (url.starts_with("/")) return url;
  if (!url.starts_with("file://")) return std::nullopt;
  CURLU* parsed = curl_url();
  char* path = nullptr;
  std::optional<std::string> out;
  if (curl_url_set(parsed, CURLUPART_URL, ToCurlUrl(url).c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
    out = path;
  curl_free(path);
  curl_url_cleanup(parsed);
  return out;
}

// "scheme://host:port" of an address resolved against `base` (the port filled in for its scheme,
// the scheme and host in lower case); none when it does not parse as an http or https address.
std::optional<std::string> OriginOf(const std::string& base, const std::string& address) {
  CURLU* parsed = curl_url();
  std::optional<std::string> out;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(parsed, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    std::string origin = std::string(scheme) + "://" + host;
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (IsHttp(origin)) out = origin + ":" + port;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parsed);
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
  return text;
}

// Header names are tokens; values carry no line breaks, so a field can never add a header of its own.
bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= 0x20 || c >= 0x7F || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  return true;
}

bool IsHeaderValue(std::string_view value) {
  for (char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace

const char* ToString(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

// ---- making -----------------------------------------------------------------------------------

WebRequest::WebRequest(Kind kind, std::string url) : kind_(kind), url_(std::move(url)) {}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::unique_ptr<WebRequest>(new WebRequest(Kind::Memory, std::move(url)));
}

std::unique_ptr<WebRequest> WebRequest::GetFile(std::string url, std::string path) {
  std::unique_ptr<WebRequest> r(new WebRequest(Kind::File, std::move(url)));
  r->path_ = std::move(path);
  return r;
}

std::unique_ptr<WebRequest> WebRequest::GetBundle(std::string url, bool cache, Hash128 hash, uint32_t crc) {
  std::unique_ptr<WebRequest> r(new WebRequest(Kind::Bundle, std::move(url)));
  r->cache_ = cache;
  r->hash_ = hash;
  r->crc_ = crc;
  return r;
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, Headers headers) {
  std::unique_ptr<WebRequest> r(new WebRequest(Kind::Post, std::move(url)));
  r->headers_ = std::move(headers);
  return r;
}

WebRequest::~WebRequest() { Release(); }

// ---- running ----------------------------------------------------------------------------------

void WebRequest::SetTimeout(int seconds) { timeout_ = seconds > 0 ? seconds : 0; }

void WebRequest::SetMaxLength(int64_t bytes) { maxLength_ = bytes > 0 ? bytes : 0; }

void WebRequest::Send() {
  if (sent_) return;
  sent_ = true;
  Start();
}

void WebRequest::Abort() {
  if (isDone()) return;
  sent_ = true;
  Complete(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::PumpNow() { WebDriver::Pump(); }

void WebRequest::Start() {
  if (kind_ == Kind::Bundle && cache_) {
    if (auto cached = BundleCache::PathFor(url_, hash_); cached && Files::IsFile(*cached)) {
      if (AssetBundle* b = AssetBundle::LoadFromFile(*cached, crc_)) {
        bundle_ = b;
        progress_ = 1;
        result_ = WebRequestResult::Success;
        return;
      }
      Files::Delete(*cached);  // damaged or stale: fetch it again
    }
  }
  // A file address reads only a regular file: libcurl would wait on a FIFO inside the pump.
  if (std::optional<std::string> local = LocalPathOf(url_); local && Files::Exists(*local) && !Files::IsFile(*local))
    return Complete(WebRequestResult::ProtocolError, "Not a regular file: " + *local);
  if (kind_ == Kind::File) {
    size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) Files::CreateDirectories(path_.substr(0, slash));
    if (IoResult r = file_.Open(path_); !r) return Complete(WebRequestResult::DataProcessingError, r.error);
  }

  easy_ = curl_easy_init();
  if (!easy_) return Complete(WebRequestResult::ConnectionError, "Cannot create the request");
  curlError_.assign(CURL_ERROR_SIZE, '\0');
  std::string address = ToCurlUrl(url_);
  curl_easy_setopt(easy_, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, curlError_.data());
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, ReceiveBuffer);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A redirect never leaves https for http.
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(url_, "https://") ? "https" : "http,https");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT, static_cast<long>(timeout_));
  // An announced length over the limit ends the transfer at its headers.
  if (maxLength_ > 0) curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxLength_));
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &WebRequest::OnProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);

  if (kind_ == Kind::Post) {
    headerList_ = curl_slist_append(headerList_, "Content-Type: application/x-www-form-urlencoded");
    for (const auto& [name, value] : headers_) {
      if (!IsHeaderName(name) || !IsHeaderValue(value))
        return Complete(WebRequestResult::DataProcessingError, "Invalid request header: " + name);
      // "name;" is how libcurl sends a header with an empty value ("name:" would remove it).
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(easy_, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));  // a POST stays a POST
  }
  if (!WebDriver::Add(easy_)) return Complete(WebRequestResult::ConnectionError, "Cannot start the request");
  running_ = true;
}

// ---- transfer callbacks (inside the pump) -------------------------------------------------------

size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  size_t n = size * count;
  if (r->maxLength_ > 0 && r->received_ + int64_t(n) > r->maxLength_) {
    r->tooLong_ = true;
    return 0;  // cut off: libcurl stops the transfer with a write error
  }
  r->received_ += int64_t(n);
  // The body of an error answer is kept in memory only, never written as the file.
  if (r->kind_ == Kind::File && r->responseCode_ < 400) {
    if (IoResult w = r->file_.Write({reinterpret_cast<const uint8_t*>(data), n}); !w) {
      r->fileError_ = w;
      return 0;  // libcurl stops the transfer with a write error
    }
    return n;
  }
  if (r->kind_ == Kind::Post) AppendBody(r->text_, r->easy_, data, n);
  else AppendBody(r->data_, r->easy_, data, n);
  return n;
}

size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    r->statusLine_.assign(line);
    // The code is needed before the body arrives, to keep an error body out of the file.
    long code = 0;
    curl_easy_getinfo(r->easy_, CURLINFO_RESPONSE_CODE, &code);
    r->responseCode_ = code;
  } else if (r->kind_ == Kind::Post && r->responseCode_ >= 300 && r->responseCode_ < 400 &&
             StartsWithNoCase(line, "location:")) {
    // The fields travel as headers: a POST is never sent on to another origin.
    std::string target(Trimmed(line.substr(9)));
    std::string base = ToCurlUrl(r->url_);
    std::optional<std::string> to = OriginOf(base, target);
    if (!to || to != OriginOf(base, base)) {
      r->refusedRedirect_ = target.empty() ? "(empty)" : target;
      return 0;  // libcurl stops the transfer with a write error
    }
  }
  return n;
}

int WebRequest::OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t) {
  auto* r = static_cast<WebRequest*>(self);
  if (total > 0) r->progress_ = now >= total ? 1.0f : static_cast<float>(static_cast<double>(now) / total);
  return 0;
}

// ---- ending -----------------------------------------------------------------------------------

void WebRequest::Finish(int curlCode) {
  auto code = static_cast<CURLcode>(curlCode);
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  responseCode_ = status;
  std::string detail = curlError_.empty() || curlError_[0] == '\0' ? curl_easy_strerror(code) : curlError_.data();
  Release();

  const bool tooLong = (code == CURLE_WRITE_ERROR && tooLong_) || code == CURLE_FILESIZE_EXCEEDED;
  if ((code == CURLE_OK || tooLong) && IsHttp(url_) && status >= 400) {
    return Complete(WebRequestResult::ProtocolError,
                    statusLine_.empty() ? "HTTP " + std::to_string(status) : statusLine_);
  }
  if (tooLong)
    return Complete(WebRequestResult::DataProcessingError,
                    "Response body is longer than " + std::to_string(maxLength_) + " bytes: " + url_);
  switch (code) {
    case CURLE_OK: break;
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return Complete(WebRequestResult::ProtocolError, detail);
    case CURLE_WRITE_ERROR:
      if (!refusedRedirect_.empty())
        return Complete(WebRequestResult::ProtocolError, "Redirect to another origin refused: " + refusedRedirect_);
      return Complete(WebRequestResult::DataProcessingError, fileError_.ok() ? detail : fileError_.error);
    case CURLE_BAD_CONTENT_ENCODING:
      return Complete(WebRequestResult::DataProcessingError, detail);
    default:
      return Complete(WebRequestResult::ConnectionError, detail);
  }

  if (kind_ == Kind::File) {
    if (check_)
      if (std::string why = check_(file_.temporaryPath()); !why.empty())
        return Complete(WebRequestResult::DataProcessingError, why);
    if (IoResult r = file_.Commit(); !r) return Complete(WebRequestResult::DataProcessingError, r.error);
  }
  if (kind_ == Kind::Bundle) return FinishBundle();
  progress_ = 1;
  result_ = WebRequestResult::Success;
}

void WebRequest::FinishBundle() {
  std::optional<std::string> cached = cache_ ? BundleCache::PathFor(url_, hash_) : std::nullopt;
  AssetBundle* b = nullptr;
  if (cached) {
    // Kept on disk first, then opened from there; the entry is dropped again if it does not open.
    size_t slash = cached->rfind('/');
    if (Files::CreateDirectories(cached->substr(0, slash)) && Files::WriteAll(*cached, data_)) {
      b = AssetBundle::LoadFromFile(*cached, crc_);
      if (!b) Files::Delete(*cached);
    } else {
      cached.reset();
    }
  }
  if (!cached) b = AssetBundle::LoadFromMemory(data_, crc_);
  if (!b) return Complete(WebRequestResult::DataProcessingError, "Failed to decode the downloaded bundle: " + url_);
  bundle_ = b;
  data_.clear();
  data_.shrink_to_fit();
  progress_ = 1;
  result_ = WebRequestResult::Success;
}

void WebRequest::Complete(WebRequestResult result, std::string error) {
  Release();
  file_.Discard();
  error_ = std::move(error);
  result_ = result;
}

void WebRequest::Release() {
  if (easy_) {
    if (running_) WebDriver::Remove(easy_);
    running_ = false;
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (headerList_) {
    curl_slist_free_all(headerList_);
    headerList_ = nullptr;
  }
}

}  // namespace Engine
