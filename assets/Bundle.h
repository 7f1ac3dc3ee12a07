// Bundle: the loaded form of one bundle of the manifest. It gets its bytes from the local folder
// or a web request, plain, raw (handed on as bytes) or scrambled, becomes a platform bundle, and
// completes only after its dependencies have. The registry makes, counts and unloads it.
//
// Sections: load type - the bundle - objects and scenes - modes (BundleModes.h).
// Main thread; web requests always load asynchronously. Make bundles with std::make_shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/AssetEncrypt.h"
#include "assets/AssetOperation.h"
#include "assets/BundleLoadArgs.h"
#include "assets/ManifestTypes.h"
#include "assets/RawObject.h"
#include "assets/WebBackend.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Ref.h"
#include "engine/web/Hash128.h"

namespace LumoAsset {

class Bundle : public AssetOperation {
public:
    enum class BundleLoadType { FromFile = 0, FromRequest = 1 };
    class Mode;
    class FromFileMode;
    class FromRequestMode;

    // ---- load type
    // FromRequest when web requests are forced or the local file is missing, else FromFile.
    static BundleLoadType GetLoadType(std::string_view bundleName);

    // ---- the bundle
    explicit Bundle(const BundleLoadArgs& loadArgs);
    ~Bundle() override;  // unloads what it still holds

    bool async() const override { return _async; }
    int64_t length() const { return _length; }  // rawLength once complete, else 0
    float progress() const override;
    // Completes with `value`; a non-raw bundle without one gets "Can not Load Bundle " + name.
    void SetResult(Engine::AssetBundle* value);
    const std::string& path() const { return _path; }  // empty for a name that would leave the local folder

    BundleLoadType type;
    std::string bundleName;
    IAssetEncrypt* encrypt = nullptr;
    bool raw = false;
    int64_t rawLength = 0;
    CompressType compress = CompressType::LZMA;
    uint32_t bundleCrc = 0;
    Engine::Hash128 bundleHash;
    BundleCheck check;  // the manifest's length and MD5 of the stored file
    std::shared_ptr<Operation> dependence;
    Engine::Ref<Engine::AssetBundle> value;

    // ---- objects and scenes
    const RawObject* rawObject() const;  // raw bundles, once complete
    const RawObject* LoadRawObject(std::string_view path) const { return rawObject(); }
    Engine::Object* LoadAsset(std::string_view name, std::string_view type);
    std::vector<Engine::Object*> LoadAssetWithSubAssets(std::string_view name, std::string_view type);
    // None when the bundle has no platform bundle.
    std::shared_ptr<Engine::AssetBundleRequest> LoadAssetAsync(std::string name, std::string type);
    std::shared_ptr<Engine::AssetBundleRequest> LoadAssetWithSubAssetsAsync(std::string name, std::string type);
    // By scene name: the file name of `path` without extension.
    Engine::SceneInstance LoadScene(std::string_view path, Engine::SceneLoadMode parameters);
    std::shared_ptr<Engine::SceneRequest> LoadSceneAsync(std::string_view path, Engine::SceneLoadMode parameters);
    static std::shared_ptr<Engine::AsyncRequest> UnloadSceneAsync(std::string_view path);
    int64_t ProfileAsset() const { return rawLength; }

    bool unloaded() const { return unloaded_; }

protected:
    void OnLoad() override;    // makes the mode by `type` and starts it
    void OnUnLoad() override;  // unloads the platform bundle with its objects, then the mode

private:
    friend class Mode;

    bool _async = false;
    std::string _path;
    int64_t _length = 0;
    bool unloaded_ = false;
    std::unique_ptr<Mode> mode;
};

}  // namespace LumoAsset
