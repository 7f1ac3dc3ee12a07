// Asset handles: the awaitable, reference-counted result of loading one asset path. The registry
// makes at most one per path and picks its kind (Asset.h, RawAsset.h, SceneAsset.h). Every
// handle waits while the asset loop is busy, then for its bundle, then takes its value from it.
#pragma once

#include <memory>
#include <string>

#include "assets/AssetLoadArgs.h"
#include "assets/AssetOperation.h"

namespace LumoAsset {

class Bundle;

class AssetHandle : public AssetOperation {
public:
    AssetHandle(AssetLoadArgs loadArgs, std::shared_ptr<Bundle> bundle);
    ~AssetHandle() override;  // out of line: the type's tables live in the library

    // The bundle the asset lives in, retained for it by the registry; none when the manifest
    // does not know the bundle (the handle then completes with an error).
    const std::shared_ptr<Bundle>& bundle() const { return _bundle; }
    const AssetLoadArgs& loadArgs() const { return _loadArgs; }

    const std::string& type() const { return _loadArgs.type; }
    bool async() const override { return _loadArgs.async; }
    const AssetData& data() const { return *_loadArgs.data; }
    AssetType assetType() const { return _loadArgs.data->type; }
    const std::string& path() const { return _loadArgs.data->path; }
    const std::string& bundleName() const { return _loadArgs.data->bundleName(); }

protected:
    // The objects go when their bundle unloads. A handle released before it loaded completes
    // with an error and does not touch its bundle again.
    void OnUnLoad() override;
    // Waits while the loop is busy, then for the bundle, then InternalLoad.
    void OnLoad() override;
    virtual void InternalLoad() = 0;

    // Copies the bundle's error (or the missing bundle) and completes; true when it did.
    bool FailFromBundle();
    bool released() const { return released_; }

private:
    void WaitBundle();

    AssetLoadArgs _loadArgs;
    std::shared_ptr<Bundle> _bundle;
    HandlerId bundleWait_ = 0;
    bool released_ = false;
};

}  // namespace LumoAsset
