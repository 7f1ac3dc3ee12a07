// Downloads: operations that fetch one address through the download system, which caps the
// requests in flight, queues the rest first-in-first-out and re-sends a request that failed
// at the connection or protocol level. Three kinds: bytes into memory, a file, a platform bundle.
// Make them through DownLoaderSystem; they are stepped by the asset loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/Operation.h"
#include "assets/WebBackend.h"
#include "engine/core/Ref.h"
#include "engine/web/Hash128.h"

namespace LumoAsset {

enum class DownLoaderState { Wait = 0, Run = 1 };  // queued, no request yet / may send

class DownLoader : public Operation {
public:
    // The cap on running downloads; 0 (nothing runs) until settings are installed.
    static inline int32_t RequestCountAtSameTime = 0;
    // Drops every download: running and waiting ones are aborted and complete with an error.
    static void ClearQueue();

    const std::string& url() const { return _url; }
    void url(std::string value) { _url = std::move(value); }
    int32_t timeout() const { return _timeout; }  // seconds, given to each request
    void timeout(int32_t value) { _timeout = value; }
    float progress() const override { return _progress; }

    int32_t retry = 0;  // how many times a failed request may be re-sent
    int64_t maxLength = 0;  // a longer body is cut off with an error; 0: no limit. Before the first update.

protected:
    DownLoader(std::string url, int32_t timeout, int32_t retry);

    virtual std::unique_ptr<DownLoadRequest> GetRequest() = 0;
    virtual void OnRequestEnd(DownLoadRequest& request) = 0;  // a success or a data-processing failure
    // Whether a data-processing failure (the answer arrived, but could not be handled) is an error.
    virtual bool FailsOnDataError() const { return false; }

private:
    friend class DownLoaderSystem;

    std::string _url;
    int32_t _timeout = 0;
    int32_t _retry = 0;  // re-sends used
    float _progress = 0;
    std::unique_ptr<DownLoadRequest> request;
    DownLoaderState _state = DownLoaderState::Wait;
};

class BytesDownLoader : public DownLoader {
public:
    BytesDownLoader(std::string url, int32_t timeout, int32_t retry) : DownLoader(std::move(url), timeout, retry) {}
    std::vector<uint8_t> data;  // the received bytes once done

protected:
    std::unique_ptr<DownLoadRequest> GetRequest() override;
    void OnRequestEnd(DownLoadRequest& request) override;
};

// The body goes to `path` once it passed `check`; a body that fails it or a file that cannot be
// written completes the download with an error, and the file at `path` stays as it was.
class FileDownLoader : public DownLoader {
public:
    FileDownLoader(std::string url, std::string path, int32_t timeout, int32_t retry)
        : DownLoader(std::move(url), timeout, retry), path(std::move(path)) {}
    std::string path;
    BundleCheck check;  // none by default; set before the first update

protected:
    std::unique_ptr<DownLoadRequest> GetRequest() override;
    void OnRequestEnd(DownLoadRequest&) override {}
    bool FailsOnDataError() const override { return true; }
};

class BundleDownLoader : public DownLoader {
public:
    BundleDownLoader(std::string url, bool cache, uint32_t crc, Engine::Hash128 hash, BundleCheck check,
                     int32_t timeout, int32_t retry);

    Engine::Hash128 hash;  // the bundle cache key
    uint32_t crc = 0;      // the platform checks the bundle against it with the cache on only
    bool cache = false;
    BundleCheck check;     // what the bytes must match before they are opened
    Engine::Ref<Engine::AssetBundle> bundle;  // none when the download failed

    // Consumers say they will take `bundle`, and give up when they stop waiting. A bundle that
    // arrives after every waiter gave up is unloaded at once, so it never stays loaded unowned.
    void AddWaiter() { ++waiters_; }
    void GiveUp() {
        --waiters_;
        givenUp_ = true;
    }

protected:
    std::unique_ptr<DownLoadRequest> GetRequest() override;
    void OnRequestEnd(DownLoadRequest& request) override;

private:
    int32_t waiters_ = 0;
    bool givenUp_ = false;
};

}  // namespace LumoAsset
