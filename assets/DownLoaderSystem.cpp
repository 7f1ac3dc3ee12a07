#include "assets/DownLoaderSystem.h"

#include <algorithm>

#include "assets/AssetsLoop.h"

namespace LumoAsset {

namespace {

struct State {
    std::unordered_map<std::string, std::vector<std::shared_ptr<DownLoader>>> memory;  // per address, oldest first
    std::vector<std::shared_ptr<DownLoader>> update;  // unfinished, oldest first
    std::deque<std::shared_ptr<DownLoader>> queue;    // waiting
    // Given a slot since the walk of this update began: sent in the same update.
    std::vector<std::shared_ptr<DownLoader>> started;
    int32_t count = 0;
    uint64_t epoch = 0;  // bumped by ClearQueue: a walk or an ending begun before it stops there
    WebBackend* backend = nullptr;
};

// Never destroyed: downloads may still be referenced by other static state at exit.
State& S() {
    static State* s = new State();
    return *s;
}

bool IsRetryable(Engine::WebRequestResult r) {
    return r == Engine::WebRequestResult::ConnectionError || r == Engine::WebRequestResult::ProtocolError;
}

}  // namespace

// ---- making downloads

std::vector<std::shared_ptr<DownLoader>>& DownLoaderSystem::MemoryOf(const std::string& url) {
    return S().memory[url];
}

std::shared_ptr<BytesDownLoader> DownLoaderSystem::Bytes(const std::string& url, int32_t timeout, int32_t retry) {
    auto& list = MemoryOf(url);
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->isErr()) {
            list.erase(list.begin() + i);
            continue;
        }
        if (auto found = std::dynamic_pointer_cast<BytesDownLoader>(list[i])) return found;
    }
    auto down = std::make_shared<BytesDownLoader>(url, timeout, retry);
    list.push_back(down);
    DownLoad(down);
    return down;
}

std::shared_ptr<BundleDownLoader> DownLoaderSystem::Bundle(const std::string& url, bool cache, uint32_t crc,
                                                           Engine::Hash128 hash, const BundleCheck& check,
                                                           int32_t timeout, int32_t retry) {
    auto& list = MemoryOf(url);
    for (size_t i = list.size(); i-- > 0;) {
        auto found = std::dynamic_pointer_cast<BundleDownLoader>(list[i]);
        if (list[i]->isErr() || (found && found->isDone() && !found->bundle)) {
            list.erase(list.begin() + i);
            continue;
        }
        if (found && found->cache == cache && found->crc == crc && found->hash == hash) return found;
    }
    auto down = std::make_shared<BundleDownLoader>(url, cache, crc, hash, check, timeout, retry);
    list.push_back(down);
    DownLoad(down);
    return down;
}

std::shared_ptr<FileDownLoader> DownLoaderSystem::File(const std::string& url, const std::string& path,
                                                       int32_t timeout, int32_t retry) {
    auto down = std::make_shared<FileDownLoader>(url, path, timeout, retry);
    DownLoad(down);
    return down;
}

// ---- running

void DownLoaderSystem::DownLoad(std::shared_ptr<DownLoader> down) {
    AssetsLoop::instance();  // the loop steps the downloads
    S().update.push_back(down);
    Run(down);
}

void DownLoaderSystem::Run(const std::shared_ptr<DownLoader>& down) {
    State& s = S();
    if (s.count < DownLoader::RequestCountAtSameTime) {
        ++s.count;
        down->_state = DownLoaderState::Run;
        s.started.push_back(down);
    } else {
        s.queue.push_back(down);
        down->_state = DownLoaderState::Wait;
    }
}

void DownLoaderSystem::DownLoadEnd() {
    State& s = S();
    --s.count;
    if (s.queue.empty()) return;
    std::shared_ptr<DownLoader> next = std::move(s.queue.front());
    s.queue.pop_front();
    Run(next);
}

void DownLoaderSystem::RunWaiting() {
    State& s = S();
    while (s.count < DownLoader::RequestCountAtSameTime && !s.queue.empty()) {
        std::shared_ptr<DownLoader> next = std::move(s.queue.front());
        s.queue.pop_front();
        Run(next);
    }
}

void DownLoaderSystem::Update() {
    State& s = S();
    const uint64_t epoch = s.epoch;
    s.started.clear();  // those made since the last update are in the walk
    // Newest first; downloads added meanwhile sit beyond the walk.
    for (size_t i = s.update.size(); i-- > 0;) {
        std::shared_ptr<DownLoader> down = s.update[i];
        if (!down) continue;
        Step(down);
        if (s.epoch != epoch) return;  // cleared inside a completion: the list is a new one
        if (down->isDone()) s.update[i] = nullptr;
    }
    // A slot freed during the walk, or a download made by a completion, sends now rather than at
    // the next update; one that ends at once frees its slot for the next in line.
    for (size_t i = 0; i < s.started.size(); ++i) {
        std::shared_ptr<DownLoader> down = s.started[i];
        if (down->isDone() || down->request) continue;  // already stepped by the walk
        Step(down);
        if (s.epoch != epoch) return;
    }
    s.started.clear();
    std::erase_if(s.update, [](const std::shared_ptr<DownLoader>& d) { return d == nullptr || d->isDone(); });
}

void DownLoaderSystem::Step(const std::shared_ptr<DownLoader>& down) {
    if (down->_state == DownLoaderState::Wait) return;
    if (!down->request) {
        down->request = down->GetRequest();
        down->request->SetTimeout(down->_timeout);
        down->request->SetMaxLength(down->maxLength);
        down->request->Send();
        backend().Pump();  // out now, not at the next frame's pump; a file may be read at once
    }
    DownLoadRequest& r = *down->request;
    down->_progress = r.downloadProgress();
    if (!r.isDone()) return;

    const Engine::WebRequestResult result = r.result();
    const bool failed = IsRetryable(result) ||
                        (result == Engine::WebRequestResult::DataProcessingError && down->FailsOnDataError());
    if (failed && IsRetryable(result) && down->_retry < down->retry) {
        ++down->_retry;
        down->request.reset();  // a new request goes out on the next update
        return;
    }
    if (failed) {
        std::string err = r.error() + ":" + down->_url;
        down->request.reset();
        down->SetErr(std::move(err));
    } else {
        down->OnRequestEnd(r);
        down->_progress = r.downloadProgress();
        down->request.reset();
    }
    const uint64_t epoch = S().epoch;
    down->InvokeComplete();
    if (S().epoch == epoch) DownLoadEnd();
}

void DownLoaderSystem::ClearQueue() {
    State& s = S();
    ++s.epoch;
    std::vector<std::shared_ptr<DownLoader>> dropped = std::move(s.update);
    s.update.clear();
    s.queue.clear();
    s.started.clear();
    s.memory.clear();
    s.count = 0;
    // Completed with an error, so nobody waits for ever on a download that was dropped.
    for (const std::shared_ptr<DownLoader>& down : dropped) {
        if (!down || down->isDone()) continue;
        if (down->request) down->request->Abort();
        down->request.reset();
        down->SetErr("Request aborted:" + down->_url);
        down->InvokeComplete();
    }
}

void DownLoader::ClearQueue() { DownLoaderSystem::ClearQueue(); }

void DownLoaderSystem::SetBackend(WebBackend* backend) { S().backend = backend; }

WebBackend& DownLoaderSystem::backend() {
    WebBackend* b = S().backend;
    return b != nullptr ? *b : WebBackend::EngineBackend();
}

int32_t DownLoaderSystem::count() { return S().count; }
size_t DownLoaderSystem::waiting() { return S().queue.size(); }

void DownLoaderSystem::Reset() {
    State& s = S();
    ++s.epoch;
    s.update.clear();
    s.queue.clear();
    s.started.clear();
    s.memory.clear();
    s.count = 0;
    s.backend = nullptr;
}

}  // namespace LumoAsset
