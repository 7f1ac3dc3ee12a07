// The web requests as the downloads see them, and the backend that makes them. The engine's web
// requests serve the game; tests install a scripted backend to drive downloads frame by frame.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/bundle/AssetBundle.h"
#include "engine/web/Hash128.h"
#include "engine/web/WebRequest.h"

namespace LumoAsset {

// What the manifest says of a bundle file: its byte length (0: unknown) and MD5 text ("": unknown).
struct BundleCheck {
    int64_t length = 0;
    std::string md5;

    // "" when `bytes` match, else why not.
    std::string Verify(std::span<const uint8_t> bytes) const;
    std::string VerifyFile(const std::string& path) const;  // the same for a whole file
};

// ---- one request ---------------------------------------------------------------------------
class DownLoadRequest {
public:
    virtual ~DownLoadRequest() = default;  // aborts a request in flight

    virtual void SetTimeout(int32_t seconds) = 0;  // before Send
    // A longer body is cut off with a data-processing error; 0: no limit. Before Send.
    virtual void SetMaxLength(int64_t bytes) = 0;
    virtual void Send() = 0;
    virtual void Abort() = 0;                      // done with a connection error

    virtual bool isDone() = 0;  // polled once per asset-loop update
    virtual Engine::WebRequestResult result() const = 0;
    virtual const std::string& error() const = 0;
    virtual float downloadProgress() const = 0;
    virtual std::vector<uint8_t> TakeData() = 0;  // memory requests: the body, moved out once done
    // Bundle requests: the opened bundle on success, else none. Whoever takes it unloads it.
    virtual Engine::AssetBundle* bundle() const = 0;
};

// ---- the backend ---------------------------------------------------------------------------
class WebBackend {
public:
    virtual ~WebBackend() = default;

    virtual std::unique_ptr<DownLoadRequest> Get(const std::string& url) = 0;
    // The body replaces the file at `path` only on success and once it passed `check`.
    virtual std::unique_ptr<DownLoadRequest> GetFile(const std::string& url, const std::string& path,
                                                     const BundleCheck& check) = 0;
    // The body opened as a bundle after it passed `check`; with `cache`, kept in and served from
    // the bundle cache under `hash`. `crc` 0: no check value.
    virtual std::unique_ptr<DownLoadRequest> GetBundle(const std::string& url, bool cache, Engine::Hash128 hash,
                                                       uint32_t crc, const BundleCheck& check) = 0;

    // Advances the requests just sent at once instead of at the next frame's pump.
    virtual void Pump() {}

    static WebBackend& EngineBackend();  // the engine's web requests
};

}  // namespace LumoAsset
