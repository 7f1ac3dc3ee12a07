// An HTTP server on 127.0.0.1 at a port chosen at run time, answering on its own threads while
// the test drives the engine on the main thread. Routes match the request path exactly (any
// method); an unknown path answers 404. Routes: fixed bytes, a scripted series of answers, held
// answers released by the test, a connection dropped before the body, a request that hangs
// until the server stops, a redirect and an endless body. Hits per path and the last request of
// a path are recorded.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace EngineTest {

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/octet-stream";
};

struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // as received

  std::string Header(std::string_view name) const {  // first match, names compared without case
    const auto* h = Find(name);
    return h ? h->second : std::string();
  }
  bool HasHeader(std::string_view name) const { return Find(name) != nullptr; }

 private:
  const std::pair<std::string, std::string>* Find(std::string_view name) const {
    auto same = [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (const auto& h : headers)
      if (h.first.size() == name.size() && std::equal(h.first.begin(), h.first.end(), name.begin(), same)) return &h;
    return nullptr;
  }
};

class LoopbackServer {
 public:
  // Enough workers for every request a test holds at once (a cap of 30 plus one waiting, and more).
  static constexpr size_t Workers = 96;

  LoopbackServer() {
    server_.new_task_queue = [] { return new httplib::ThreadPool(Workers); };
    // One request per connection, announced with "Connection: close": clients never reuse a
    // connection the server is closing, and stop() never waits for idle keep-alive connections.
    server_.set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
    server_.set_socket_options([this](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
      listenSocket_ = sock;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The library listens with a backlog of 5; a burst of 30 connections would then wait for
    // SYN retries (a second each). Listening again on the same socket raises the backlog.
    if (port_ > 0) ::listen(listenSocket_, 512);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~LoopbackServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  bool running() const { return port_ > 0 && server_.is_running(); }
  std::string Url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }

  // ---- routes ----------------------------------------------------------------------------------
  void Serve(const std::string& path, std::string body, int status = 200) {
    Script(path, {Reply{status, std::move(body)}});
  }
  // The n-th hit of `path` from now on gets replies[n], the last reply once they run out.
  void Script(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route& r = routes_[path];
    r.replies = std::move(replies);
    r.hold = r.drop = r.hang = r.stall = r.flood = false;
    r.tickets = 0;
    r.next = 0;
    r.location.clear();
  }
  // Every request waits until the test lets it through with Release, then answers `body`.
  void Hold(const std::string& path, std::string body, int status = 200) {
    Script(path, {Reply{status, std::move(body)}});
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].hold = true;
  }
  // Lets `count` held requests of `path` answer, oldest first; -1: all of them, now and later.
  void Release(const std::string& path, int count = -1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Route& r = routes_[path];
      if (count < 0) r.hold = false;
      else r.tickets += count;
    }
    changed_.notify_all();
  }
  // Sends the status line and headers of `body`, then closes the connection before any body byte.
  void Drop(const std::string& path, std::string body = "never sent") {
    Script(path, {Reply{200, std::move(body)}});
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].drop = true;
  }
  // Sends the first half of `body`, then the rest once the test calls Release(path).
  void Stall(const std::string& path, std::string body) {
    Script(path, {Reply{200, std::move(body)}});
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].hold = routes_[path].stall = true;
  }
  // Never answers; the request ends when the client gives up or the server stops.
  void Hang(const std::string& path) {
    Script(path, {Reply{}});
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].hang = true;
  }
  // Answers `status` with `location` as the Location header.
  void Redirect(const std::string& path, std::string location, int status = 302) {
    Script(path, {Reply{status, "", "text/plain"}});
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].location = std::move(location);
  }
  // Answers `status` with a body that never ends, sent until the client stops reading: chunked,
  // or announced as `announced` bytes long when that is not 0.
  void Flood(const std::string& path, size_t announced = 0, int status = 200) {
    Script(path, {Reply{status, ""}});
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].flood = true;
    routes_[path].announced = announced;
  }

  // ---- observing -------------------------------------------------------------------------------
  int Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  int Held(const std::string& path) const {  // requests waiting in Hold or Hang right now
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = routes_.find(path);
    return it == routes_.end() ? 0 : it->second.waiting;
  }
  // Waits (on the test thread) until `count` requests of `path` are held; false after `timeout`.
  bool WaitForHeld(const std::string& path, int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return routes_[path].waiting >= count; });
  }
  SeenRequest LastRequest(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = routes_.find(path);
    return it == routes_.end() ? SeenRequest{} : it->second.last;
  }

 private:
  struct Route {
    std::vector<Reply> replies;
    bool hold = false, drop = false, hang = false, stall = false, flood = false;
    size_t announced = 0;
    std::string location;  // sent as the Location header when set
    int tickets = 0;
    int next = 0;  // index of the reply the next hit gets
    int waiting = 0;
    SeenRequest last;
  };

  void Handle(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++hits_[req.path];
    auto it = routes_.find(req.path);
    if (it == routes_.end()) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    Route& r = it->second;
    int hit = r.next++;
    r.last = SeenRequest{req.method, req.path, req.body, {req.headers.begin(), req.headers.end()}};
    Reply reply = r.replies.empty() ? Reply{} : r.replies[std::min<size_t>(hit, r.replies.size() - 1)];
    if (r.stall) {
      lock.unlock();
      auto body = std::make_shared<std::string>(reply.body);
      res.set_content_provider(body->size(), reply.contentType,
                               [this, &r, body](size_t offset, size_t, httplib::DataSink& sink) {
                                 size_t half = body->size() / 2;
                                 if (offset < half) return sink.write(body->data(), half);
                                 if (!WaitForTurn(r)) return false;
                                 return sink.write(body->data() + half, body->size() - half);
                               });
      return;
    }
    if (r.flood) {
      const size_t announced = r.announced;
      lock.unlock();
      res.status = reply.status;
      auto piece = [this](httplib::DataSink& sink) {
        static const std::string bytes(64 << 10, 'x');
        return server_.is_running() && sink.write(bytes.data(), bytes.size());
      };
      if (announced > 0)
        res.set_content_provider(announced, reply.contentType, [piece](size_t, size_t, httplib::DataSink& sink) { return piece(sink); });
      else
        res.set_chunked_content_provider(reply.contentType, [piece](size_t, httplib::DataSink& sink) { return piece(sink); });
      return;
    }
    if ((r.hold || r.hang) && !WaitForTurn(r, lock)) {
      res.status = 503;
      return;
    }
    if (r.drop) {
      lock.unlock();
      res.set_content_provider(reply.body.size() + 1, reply.contentType,
                               [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (!r.location.empty()) res.set_header("Location", r.location);
    lock.unlock();
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType);
  }

  // Blocks a held request until it may answer; false when the server stops first.
  bool WaitForTurn(Route& r, std::unique_lock<std::mutex>& lock) {
    ++r.waiting;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || (!r.hang && (!r.hold || r.tickets > 0)); });
    if (!stopping_ && r.hold && r.tickets > 0) --r.tickets;
    --r.waiting;
    changed_.notify_all();
    return !stopping_;
  }
  bool WaitForTurn(Route& r) {
    std::unique_lock<std::mutex> lock(mutex_);
    return WaitForTurn(r, lock);
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  socket_t listenSocket_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;  // every path, routed or not
};

}  // namespace EngineTest
