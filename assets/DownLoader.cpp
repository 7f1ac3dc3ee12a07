/*
 * Supplies what differs between the three kinds of download: GetRequest builds the backend request
 * for the address, and OnRequestEnd takes the result out of it. A file's body goes to its path
 * within the request, so that kind has nothing to take over.
 */
#include "assets/DownLoader.h"

#include "assets/DownLoaderSystem.h"

namespace LumoAsset {

DownLoader::DownLoader(std::string url, int32_t timeout, int32_t retry)
    : retry(retry), _url(std::move(url)), _timeout(timeout) {}

// ---- bytes

std::unique_ptr<DownLoadRequest> BytesDownLoader::GetRequest() { return DownLoaderSystem::backend().Get(url()); }

void BytesDownLoader::OnRequestEnd(DownLoadRequest& request) { data = request.TakeData(); }

// ---- file

std::unique_ptr<DownLoadRequest> FileDownLoader::GetRequest() {
    return DownLoaderSystem::backend().GetFile(url(), path, check);
}

// ---- bundle

BundleDownLoader::BundleDownLoader(std::string url, bool cache, uint32_t crc, Engine::Hash128 hash, BundleCheck check,
                                   int32_t timeout, int32_t retry)
    : DownLoader(std::move(url), timeout, retry), hash(hash), crc(crc), cache(cache), check(std::move(check)) {
    // Read through this, because the parameter of the same name has been moved from.
    maxLength = this->check.length;
}

std::unique_ptr<DownLoadRequest> BundleDownLoader::GetRequest() {
    // Without the cache there is no check value: the manifest's bytes check still applies.
    return DownLoaderSystem::backend().GetBundle(url(), cache, hash, cache ? crc : 0, check);
}

void BundleDownLoader::OnRequestEnd(DownLoadRequest& request) {
    bundle = request.bundle();
    // givenUp_ tells a download whose waiters left from one that had none to begin with, which
    // keeps its bundle. With two waiters and one GiveUp, waiters_ is 1 and the bundle stays for
    // the other.
    if (givenUp_ && waiters_ <= 0 && bundle) {
        bundle->Unload(true);  // nobody is left to take it
        bundle = nullptr;
    }
}

}  // namespace LumoAsset
