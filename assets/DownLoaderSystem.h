// The download system: every byte, file and bundle download of the package. At most
// DownLoader::RequestCountAtSameTime run at once, the rest wait first-in-first-out. Byte and
// bundle downloads are kept per address, so callers of one address share one download and a
// byte download that succeeded is handed out again without a new request.
// Main thread; Update runs at the start of each asset-loop update.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/DownLoader.h"

namespace LumoAsset {

class DownLoaderSystem {
public:
    // ---- making downloads
    // The newest error-free byte download of `url`, running or done, or a new one.
    static std::shared_ptr<BytesDownLoader> Bytes(const std::string& url, int32_t timeout, int32_t retry);
    // The newest error-free bundle download of `url` with the same cache, crc and hash that is
    // running or done with its bundle alive, or a new one.
    static std::shared_ptr<BundleDownLoader> Bundle(const std::string& url, bool cache, uint32_t crc,
                                                    Engine::Hash128 hash, const BundleCheck& check,
                                                    int32_t timeout, int32_t retry);
    // Always a new download; not kept per address.
    static std::shared_ptr<FileDownLoader> File(const std::string& url, const std::string& path, int32_t timeout,
                                                int32_t retry);

    // ---- running
    static void DownLoad(std::shared_ptr<DownLoader> down);  // joins the updates, then Run
    static void Update();                                    // steps every unfinished download
    static void RunWaiting();  // starts waiting downloads, oldest first, while the cap allows
    // Aborts every unfinished download (each completes with an error) and forgets every
    // download; later requests start fresh ones.
    static void ClearQueue();

    // The requests come from the engine unless a test installs its own backend (none: engine).
    static void SetBackend(WebBackend* backend);
    static WebBackend& backend();

    static int32_t count();          // running downloads
    static size_t waiting();         // queued downloads
    static void Reset();             // tests: ClearQueue and the engine backend

private:
    static void Run(const std::shared_ptr<DownLoader>& down);
    static void DownLoadEnd();
    static void Step(const std::shared_ptr<DownLoader>& down);
    static std::vector<std::shared_ptr<DownLoader>>& MemoryOf(const std::string& url);
};

}  // namespace LumoAsset
