/*
 * Makes the web requests behind the downloads on top of the engine's own, and checks bundle bytes
 * against the manifest's length and hash. Memory and file requests pass straight through to one
 * engine request, with the file check attached as a callback. A bundle request is a small state
 * machine: Send opens a cached file or starts a fetch, isDone notices the end of the fetch and
 * runs Finish, and Succeed or Complete records the outcome. Callers therefore have to keep polling
 * isDone, because a finished fetch is not processed otherwise.
 */
#include "assets/WebBackend.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "assets/AssetsHelper.h"
#include "engine/io/Files.h"
#include "engine/web/BundleCache.h"

namespace LumoAsset {

using Engine::WebRequestResult;

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string LengthError(int64_t got, int64_t want) {
    return "Bundle length " + std::to_string(got) + " is not the manifest's " + std::to_string(want);
}

}  // namespace

// The length is compared first, so a body of the wrong size is refused without hashing it. With
// length 100 and 90 bytes the answer is "Bundle length 90 is not the manifest's 100". A length of
// 0 or an empty md5 skips its own test, and with both unknown any bytes pass. Only the manifest's
// text is lowered, so the comparison relies on ToHashString giving lower-case digits.
std::string BundleCheck::Verify(std::span<const uint8_t> bytes) const {
    if (length > 0 && int64_t(bytes.size()) != length) return LengthError(int64_t(bytes.size()), length);
    if (!md5.empty() && AssetsHelper::ToHashString(bytes) != Lower(md5)) return "Bundle hash is not the manifest's " + md5;
    return {};
}

std::string BundleCheck::VerifyFile(const std::string& path) const {
    if (length > 0 && AssetsHelper::GetFileLength(path) != length)
        return LengthError(AssetsHelper::GetFileLength(path), length);
    if (!md5.empty() && AssetsHelper::GetFileHash(path) != Lower(md5)) return "Bundle hash is not the manifest's " + md5;
    return {};
}

namespace {

// Memory and file requests: the engine's request as it is.
class EngineRequest final : public DownLoadRequest {
public:
    explicit EngineRequest(std::unique_ptr<Engine::WebRequest> r) : r_(std::move(r)) {}
    void SetTimeout(int32_t seconds) override { r_->SetTimeout(seconds); }
    void SetMaxLength(int64_t bytes) override { r_->SetMaxLength(bytes); }
    void Send() override { r_->Send(); }
    void Abort() override { r_->Abort(); }
    bool isDone() override { return r_->isDone(); }
    WebRequestResult result() const override { return r_->result(); }
    const std::string& error() const override { return r_->error(); }
    float downloadProgress() const override { return r_->downloadProgress(); }
    std::vector<uint8_t> TakeData() override { return r_->TakeData(); }
    Engine::AssetBundle* bundle() const override { return nullptr; }

private:
    std::unique_ptr<Engine::WebRequest> r_;
};

// A bundle is fetched into memory and checked before it is opened or kept in the cache, so the
// cache only ever holds checked bytes; a cached entry opens from disk without a request.
class BundleRequest final : public DownLoadRequest {
public:
    BundleRequest(std::string url, bool cache, Engine::Hash128 hash, uint32_t crc, BundleCheck check)
        : url_(std::move(url)), cache_(cache), hash_(hash), crc_(crc), check_(std::move(check)) {}

    // The engine request does not exist until Send, so both limits are stored here and handed over
    // there.
    void SetTimeout(int32_t seconds) override { timeout_ = seconds; }
    void SetMaxLength(int64_t bytes) override { maxLength_ = bytes; }

    // A second call does nothing. The cache path depends on both url_ and hash_, and cached_ stays
    // empty when caching is off, which later tells Finish to open the bundle from memory. A cached
    // file that opens finishes the request inside this call, with no fetch_ ever made.
    void Send() override {
        if (sent_) return;
        sent_ = true;
        if (cache_) cached_ = Engine::BundleCache::PathFor(url_, hash_);
        if (cached_ && Engine::Files::IsFile(*cached_)) {
            if (Engine::AssetBundle* b = Engine::AssetBundle::LoadFromFile(*cached_, crc_)) return Succeed(b);
            Engine::Files::Delete(*cached_);  // damaged or stale: fetch it again
        }
        fetch_ = Engine::WebRequest::Get(url_);
        fetch_->SetTimeout(timeout_);
        fetch_->SetMaxLength(maxLength_);
        fetch_->Send();
    }

    void Abort() override {
        // Completing drops fetch_, which ends the transfer. A request that already has an outcome
        // keeps it, so a late Abort cannot turn a success into an error.
        if (result_ == WebRequestResult::InProgress) Complete(WebRequestResult::ConnectionError, "Request aborted");
    }

    bool isDone() override {
        // Finish always leaves a final result, so it runs once: later polls fail the InProgress
        // test. The fetch_ test covers polling before Send.
        if (result_ == WebRequestResult::InProgress && fetch_ && fetch_->isDone()) Finish();
        return result_ != WebRequestResult::InProgress;
    }
    WebRequestResult result() const override { return result_; }
    const std::string& error() const override { return error_; }
    float downloadProgress() const override {
        // Succeed has already dropped fetch_, so success has to be answered before looking at it.
        // After a failure fetch_ is gone too and the progress reads 0.
        if (result_ == WebRequestResult::Success) return 1;
        return fetch_ ? fetch_->downloadProgress() : 0;
    }
    std::vector<uint8_t> TakeData() override { return {}; }
    Engine::AssetBundle* bundle() const override { return bundle_.Get(); }

private:
    void Finish() {
        // Complete takes the error by value, so the text is copied out of fetch_ before Complete
        // destroys it.
        if (fetch_->result() != WebRequestResult::Success) return Complete(fetch_->result(), fetch_->error());
        // This is a reference into fetch_, so the bytes have to be used before Succeed or Complete
        // resets it.
        const std::vector<uint8_t>& bytes = fetch_->data();
        if (std::string why = check_.Verify(bytes); !why.empty())
            return Complete(WebRequestResult::DataProcessingError, why + ": " + url_);
        Engine::AssetBundle* b = nullptr;
        bool kept = false;
        if (cached_) {
            // The folder is what precedes the last slash: for "a/b/c" rfind gives 3 and substr(0,
            // 3) gives "a/b".
            const std::string folder = cached_->substr(0, cached_->rfind('/'));
            kept = Engine::Files::CreateDirectories(folder) && Engine::Files::WriteAll(*cached_, bytes);
            // A file that was written but does not open is deleted, so the next request fetches
            // again. kept stays true, so the same bytes are not tried from memory and the request
            // fails below.
            if (kept && !(b = Engine::AssetBundle::LoadFromFile(*cached_, crc_))) Engine::Files::Delete(*cached_);
        }
        // Reached without caching, or when the folder or file could not be written: a cache
        // failure alone does not fail the request.
        if (!kept) b = Engine::AssetBundle::LoadFromMemory(bytes, crc_);
        if (b == nullptr)
            return Complete(WebRequestResult::DataProcessingError, "Failed to decode the downloaded bundle: " + url_);
        Succeed(b);
    }

    void Succeed(Engine::AssetBundle* b) {
        bundle_ = b;
        fetch_.reset();
        result_ = WebRequestResult::Success;
    }

    void Complete(WebRequestResult result, std::string error) {
        fetch_.reset();
        error_ = std::move(error);
        result_ = result;
    }

    std::string url_;
    bool cache_;
    Engine::Hash128 hash_;
    uint32_t crc_;
    BundleCheck check_;
    int32_t timeout_ = 0;
    int64_t maxLength_ = 0;
    bool sent_ = false;
    std::optional<std::string> cached_;
    std::unique_ptr<Engine::WebRequest> fetch_;
    WebRequestResult result_ = WebRequestResult::InProgress;
    std::string error_;
    Engine::Ref<Engine::AssetBundle> bundle_;
};

class EngineWebBackend final : public WebBackend {
public:
    std::unique_ptr<DownLoadRequest> Get(const std::string& url) override {
        return std::make_unique<EngineRequest>(Engine::WebRequest::Get(url));
    }
    std::unique_ptr<DownLoadRequest> GetFile(const std::string& url, const std::string& path,
                                             const BundleCheck& check) override {
        std::unique_ptr<Engine::WebRequest> r = Engine::WebRequest::GetFile(url, path);
        // check and url are captured by value because the callback runs after GetFile has
        // returned, when the caller's references may be gone. An empty string accepts the written
        // file, and any other text is the error, with the URL added.
        r->SetCheck([check, url](const std::string& written) {
            std::string why = check.VerifyFile(written);
            return why.empty() ? why : why + ": " + url;
        });
        return std::make_unique<EngineRequest>(std::move(r));
    }
    std::unique_ptr<DownLoadRequest> GetBundle(const std::string& url, bool cache, Engine::Hash128 hash, uint32_t crc,
                                               const BundleCheck& check) override {
        return std::make_unique<BundleRequest>(url, cache, hash, crc, check);
    }
    void Pump() override { Engine::WebRequest::PumpNow(); }
};

}  // namespace

WebBackend& WebBackend::EngineBackend() {
    // Built on the first call and shared by all callers; C++ makes the initialisation of a local
    // static thread-safe.
    static EngineWebBackend backend;
    return backend;
}

}  // namespace LumoAsset
