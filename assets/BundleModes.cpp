/*
 * Takes a bundle from its stored bytes to a finished result. Load asks the mode's BeforeLoad for a
 * bytes operation: given one, LoadFromBytes checks the data and Unscramble decodes and opens it;
 * given none, OnLoad waits for the open or download that BeforeLoad started. The routes meet in
 * End, which keeps the value in pending_ until the dependencies are done. Asynchronous steps go
 * through Await, which drops the continuation once the bundle is unloaded, and UnLoad lets go of
 * the waits, buffers and pending value.
 */
#include "assets/BundleModes.h"

#include <algorithm>
#include <cstring>

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/FileOperations.h"

namespace LumoAsset {

namespace {

bool IsNone(IAssetEncrypt* e) { return dynamic_cast<NoneAssetStreamEncrypt*>(e) != nullptr; }
OffsetAssetStreamEncrypt* AsOffset(IAssetEncrypt* e) { return dynamic_cast<OffsetAssetStreamEncrypt*>(e); }

}  // namespace

// ---- Mode: waiting

void Bundle::Mode::Await(const std::shared_ptr<Operation>& op, std::function<void()> then) {
    if (op == nullptr || op->isDone()) return then();
    // There is a single slot, so a mode has one such wait at a time. UnLoad uses the slot and its
    // id to take the handler back, which also frees the handler's hold on the bundle.
    waiting_ = op;
    std::shared_ptr<Operation> self = bundle.shared_from_this();  // the bundle lives until its wait ends
    waitingId_ = op->AddCompleted([this, self, then = std::move(then)](Operation&) {
        // Cleared before the continuation runs, since that may start the next wait in the same
        // slot, as LoadFromBytes does when it goes on to End.
        waiting_.reset();
        waitingId_ = 0;
        if (!bundle.unloaded_) then();
    });
}

void Bundle::Mode::Await(const std::shared_ptr<Engine::AssetBundleCreateRequest>& request,
                         std::function<void(Engine::AssetBundle*)> then, std::shared_ptr<void> keep) {
    std::shared_ptr<Operation> self = bundle.shared_from_this();
    // A raw pointer, because a handler that owned its own request would keep both alive in a
    // circle.
    Engine::AssetBundleCreateRequest* req = request.get();  // alive while it runs its handlers
    req->OnCompleted([this, self, req, then = std::move(then), keep = std::move(keep)] {
        Engine::AssetBundle* loaded = req->assetBundle();
        if (bundle.unloaded_) {
            if (loaded) loaded->Unload(true);  // arrived after the bundle was given up
            return;
        }
        then(loaded);
    });
}

// ---- Mode: loading

void Bundle::Mode::Load(const std::string& damaged) {
    if (!damaged.empty()) return Fail(damaged + ": " + bundle.bundleName);
    if (bundle.encrypt == nullptr) return Fail("No scrambler for the code of bundle " + bundle.bundleName);
    bytes_op = BeforeLoad();
    if (bytes_op == nullptr) OnLoad();
    else LoadFromBytes(bytes_op);
}

void Bundle::Mode::Fail(const std::string& err) {
    // The error is set first; End then still waits for the dependencies, so a failed bundle
    // completes at the same point as a loaded one.
    bundle.SetErr(err);
    End(nullptr);
}

void Bundle::Mode::End(Engine::AssetBundle* value) {
    pending_ = value;
    // A dependency's error stays its own; this bundle completes with its own result.
    Await(bundle.dependence, [this] {
        Engine::AssetBundle* v = pending_.Get();
        // Emptied before SetResult, so a later UnLoad does not unload through pending_ a bundle
        // that has already been handed over.
        pending_ = nullptr;
        bundle.SetResult(v);
    });
}

void Bundle::Mode::LoadFromBytes(std::shared_ptr<Operation> op) {
    Await(op, [this] {
        Operation& done = *bytes_op;
        if (done.isErr()) return Fail(done.error());
        std::vector<uint8_t>* buf = &fileBytes_;
        auto* down = dynamic_cast<BytesDownLoader*>(&done);
        if (auto* read = dynamic_cast<ReadFileOperation*>(&done)) {
            fileBytes_ = std::move(read->bytes);
        } else if (down != nullptr) {
            // The array may be longer than the data: with 3000 bytes in an array of 4096,
            // pooledSize_ keeps 4096, the size is cut to 3000, and UnLoad restores 4096 before
            // recycling. The bytes are copied, so the download keeps its own.
            buff_release = AssetsHelper::AllocateByteArray(int64_t(down->data.size()));
            pooledSize_ = buff_release.size();
            std::copy(down->data.begin(), down->data.end(), buff_release.begin());
            buff_release.resize(down->data.size());  // keeps the pooled storage
            buf = &buff_release;
        }
        const size_t length = buf->size();
        // A local file was checked before it was read; downloaded bytes are checked here.
        if (std::string why = down ? bundle.check.Verify(*buf) : std::string(); !why.empty()) {
            down->SetErr(why + ":" + down->url());  // not handed out again: the next load fetches anew
            return Fail(why + ": " + bundle.bundleName);
        }
        // A bundle fetched because its local file was missing is kept, still scrambled.
        if (fromWeb() && AssetsInternal::GetCachesDownloadedBundles() &&
            !AssetsInternal::GetBundleAlwaysFromWebRequest() && !bundle._path.empty()) {
            // The write reads the array through a span without owning it, so decoding, which takes
            // the array over, waits until the write is done. The outcome of the write is not
            // consulted: the bundle is opened from memory either way.
            std::shared_ptr<Operation> write =
                AssetsHelper::WriteFile(std::span<const uint8_t>(*buf), bundle._path, 0, int64_t(length));
            saving_ = write;
            return Await(write, [this, length] {
                saving_.reset();
                Unscramble(length);
            });
        }
        Unscramble(length);
    });
}

void Bundle::Mode::Unscramble(size_t length) {
    std::vector<uint8_t>& buf = pooledSize_ != 0 ? buff_release : fileBytes_;
    try {
        buf = bundle.encrypt->Decode(bundle.bundleName, std::move(buf));
    } catch (const std::length_error& e) {
        return Fail(e.what() + std::string(": ") + bundle.bundleName);
    }
    size_t plain = std::min(length, buf.size());
    // The offset decode leaves the prefix's worth of old bytes at the end: not part of the bundle.
    if (OffsetAssetStreamEncrypt* offset = AsOffset(bundle.encrypt)) {
        // With 1000 stored bytes and an offset of 16, the first 984 bytes are the bundle; an
        // offset of 1000 or more leaves 0.
        const size_t n = size_t(std::max(0, offset->GetOffset(bundle.bundleName)));
        plain = plain > n ? plain - n : 0;
    }
    std::span<const uint8_t> bytes(buf.data(), plain);
    if (bundle.raw) {
        // A raw bundle has no platform bundle: its content is reached through rawObject(), and End
        // gets none without an error being set.
        raw_ = RawObject::Create(bundle._path, bytes);
        return End(nullptr);
    }
    if (bundle.async()) {
        // The request gets its own copy, because UnLoad may recycle the array while the open is
        // still running.
        loadOp = Engine::AssetBundle::LoadFromMemoryAsync(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                                         bundle.bundleCrc);
        return Await(loadOp, [this](Engine::AssetBundle* b) { End(b); });
    }
    End(Engine::AssetBundle::LoadFromMemory(bytes, bundle.bundleCrc));
}

float Bundle::Mode::progress() const {
    // Fetching the bytes fills the first half and opening them the second: a read at 0.6 shows
    // 0.3, an open at 0.4 shows 0.7.
    if (bytes_op) return loadOp ? 0.5f + 0.5f * loadOp->progress() : 0.5f * bytes_op->progress();
    return _progress();
}

void Bundle::Mode::UnLoad() {
    if (waiting_) {
        waiting_->RemoveCompleted(waitingId_);
        waiting_.reset();
        waitingId_ = 0;
    }
    // Still waiting for dependencies, so SetResult has not passed it on and nobody else would
    // unload it.
    if (Engine::AssetBundle* p = pending_.Get()) p->Unload(true);
    pending_ = nullptr;
    raw_.reset();
    fileBytes_ = {};
    if (pooledSize_ != 0) {
        buff_release.resize(pooledSize_);  // within its capacity: the data stays where it is
        if (saving_ && !saving_->isDone()) {
            // The write still reads the array: it goes back to the pool once the file is written.
            auto kept = std::make_shared<std::vector<uint8_t>>(std::move(buff_release));
            // Moving a vector hands over its storage, so the span given to the write still points
            // at the same bytes.
            saving_->AddCompleted([kept](Operation&) { AssetsHelper::RecycleByteArray(std::move(*kept)); });
        } else {
            AssetsHelper::RecycleByteArray(std::move(buff_release));
        }
        buff_release = {};
        pooledSize_ = 0;
    }
    saving_.reset();
}

// ---- from the local file

std::shared_ptr<Operation> Bundle::FromFileMode::BeforeLoad() {
    Bundle& b = bundle;
    OffsetAssetStreamEncrypt* offset = AsOffset(b.encrypt);
    // Raw files, and scrambled ones that are neither LZMA nor offset-scrambled, are read whole and
    // decoded in memory. An offset scrambler needs no decoding, just an open that skips the
    // prefix. What remains, unscrambled bundles and scrambled LZMA ones, goes through the stream.
    if (b.raw || (b.compress != CompressType::LZMA && !IsNone(b.encrypt) && offset == nullptr))
        return AssetsHelper::ReadFile(b._path, b.async());
    if (offset != nullptr) {
        const uint64_t at = uint64_t(std::max(0, offset->GetOffset(b.bundleName)));
        // Returning none sends Load on to OnLoad, which waits for loadOp; a synchronous open has
        // already reached End by then, so OnLoad has nothing to do.
        if (b.async()) loadOp = Engine::AssetBundle::LoadFromFileAsync(b._path, b.bundleCrc, at);
        else End(Engine::AssetBundle::LoadFromFile(b._path, b.bundleCrc, at));
        return nullptr;
    }
    filestream = std::make_shared<BundleStream>(b._path, b.bundleName, b.encrypt);
    if (b.async()) loadOp = Engine::AssetBundle::LoadFromStreamAsync(*filestream, b.bundleCrc);
    else End(Engine::AssetBundle::LoadFromStream(*filestream, b.bundleCrc));
    return nullptr;
}

void Bundle::FromFileMode::OnLoad() {
    // The stream stays open for an open still under way, even when the bundle unloads first.
    if (bundle.async() && loadOp) Await(loadOp, [this](Engine::AssetBundle* b) { End(b); }, filestream);
}

float Bundle::FromFileMode::_progress() const {
    if (!bundle.async()) return 0.9f;
    return loadOp ? loadOp->progress() : 0.f;
}

void Bundle::FromFileMode::UnLoad() {
    Mode::UnLoad();
    if (filestream) filestream->Close();
    filestream.reset();
}

// ---- from a web request

std::shared_ptr<Operation> Bundle::FromRequestMode::BeforeLoad() {
    Bundle& b = bundle;
    const std::string& version = AssetsInternal::GetVersion();
    // Raw or scrambled data has to arrive as bytes for Unscramble to work on; an unscrambled
    // bundle is left to the platform download, and its manifest check travels with the request.
    if (b.raw || !IsNone(b.encrypt)) {
        std::shared_ptr<BytesDownLoader> bytes = AssetsInternal::DownLoadRawBundle(version, b.bundleName);
        bytes->maxLength = b.check.length;
        downloader = bytes;
        return downloader;
    }
    bundleDown_ = AssetsInternal::DownLoadBundle(version, b.bundleName, b.bundleCrc, b.bundleHash, b.check);
    bundleDown_->AddWaiter();
    downloader = bundleDown_;
    return nullptr;
}

void Bundle::FromRequestMode::OnLoad() {
    if (!bundleDown_) return;
    Await(bundleDown_, [this] {
        Engine::AssetBundle* got = bundleDown_->bundle.Get();
        // Dropped once the bundle is taken; from here on pending_ is what UnLoad looks at.
        bundleDown_.reset();
        End(got);  // none when the download failed: SetResult reports it
    });
}

void Bundle::FromRequestMode::UnLoad() {
    // Withdraws the AddWaiter made in BeforeLoad, so a bundle that arrives with no waiter left is
    // unloaded by the download itself.
    if (bundleDown_ && !bundleDown_->isDone()) bundleDown_->GiveUp();
    bundleDown_.reset();
    Mode::UnLoad();
}

}  // namespace LumoAsset
