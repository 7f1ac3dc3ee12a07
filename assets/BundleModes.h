// The loading strategies of a bundle: from the local file (read whole, opened at an offset, or
// streamed through the scrambler) and from a web request (bytes or a platform bundle download).
// Every path ends in End, which waits for the dependencies before the bundle completes. After
// the bundle unloads, whatever still arrives is unloaded and nothing completes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "assets/Bundle.h"
#include "assets/BundleStream.h"
#include "assets/DownLoader.h"
#include "assets/Operation.h"

namespace LumoAsset {

class Bundle::Mode {
public:
    explicit Mode(Bundle& bundle) : bundle(bundle) {}
    virtual ~Mode() = default;

    // BeforeLoad; then OnLoad, or the bytes path with the operation it gave. `damaged`: why the
    // local file failed the manifest's check, which fails the bundle instead.
    void Load(const std::string& damaged);
    virtual void UnLoad();
    virtual float progress() const;
    const RawObject* rawObject() const { return raw_ ? &*raw_ : nullptr; }

protected:
    virtual float _progress() const = 0;
    virtual std::shared_ptr<Operation> BeforeLoad() = 0;  // a bytes operation, or none
    virtual void OnLoad() = 0;
    virtual bool fromWeb() const = 0;

    void LoadFromBytes(std::shared_ptr<Operation> op);
    void End(Engine::AssetBundle* value);  // waits for the dependencies, then SetResult
    void Fail(const std::string& err);     // the bundle's error, then End(none)

    // Runs `then` once `op` is done (at once if it is); forgotten on unload.
    void Await(const std::shared_ptr<Operation>& op, std::function<void()> then);
    // Runs `then` with the request's bundle; after unload that bundle is unloaded instead.
    void Await(const std::shared_ptr<Engine::AssetBundleCreateRequest>& request,
               std::function<void(Engine::AssetBundle*)> then, std::shared_ptr<void> keep = nullptr);

    Bundle& bundle;
    std::shared_ptr<Operation> bytes_op;
    std::shared_ptr<Engine::AssetBundleCreateRequest> loadOp;
    std::vector<uint8_t> buff_release;  // pooled; its size is cut to the data while in use
    size_t pooledSize_ = 0;

private:
    void Unscramble(size_t length);

    std::vector<uint8_t> fileBytes_;  // bytes of a file read
    std::optional<RawObject> raw_;
    std::shared_ptr<Operation> waiting_;
    std::shared_ptr<Operation> saving_;  // the write of the downloaded bytes while it reads buff_release
    Operation::HandlerId waitingId_ = 0;
    Engine::Ref<Engine::AssetBundle> pending_;  // loaded, waiting for the dependencies
};

class Bundle::FromFileMode final : public Bundle::Mode {
public:
    using Mode::Mode;
    void UnLoad() override;

protected:
    float _progress() const override;
    std::shared_ptr<Operation> BeforeLoad() override;
    void OnLoad() override;
    bool fromWeb() const override { return false; }

private:
    std::shared_ptr<BundleStream> filestream;  // shared with a load still reading it
};

class Bundle::FromRequestMode final : public Bundle::Mode {
public:
    using Mode::Mode;
    void UnLoad() override;

protected:
    float _progress() const override { return downloader ? downloader->progress() : 0.f; }
    std::shared_ptr<Operation> BeforeLoad() override;
    void OnLoad() override;
    bool fromWeb() const override { return true; }

private:
    std::shared_ptr<DownLoader> downloader;
    std::shared_ptr<BundleDownLoader> bundleDown_;  // the platform bundle download, while waited for
};

}  // namespace LumoAsset
