// The registry's asset handles by path. Each reference to a handle holds one reference to its
// bundle. An existing handle is returned whatever kind, type or sub-object flag a later request
// asks for: its first request decided them.
#pragma once

#include <memory>
#include <string>

#include "assets/AssetHandle.h"
#include "assets/AssetLoadArgs.h"
#include "assets/NameMap.h"

namespace LumoAsset {

class AssetMap : public NameMap<AssetHandle, AssetLoadArgs> {
public:
    std::shared_ptr<AssetHandle> LoadAsset(std::shared_ptr<AssetData> data, bool async, std::string type, bool sub);
    // One reference less on the handle (unloaded at 0), then on its bundle.
    void Release(std::string_view path) override;
    // One more reference on a registered handle (and its bundle), as a load of its path gives;
    // false for a handle the map no longer holds.
    bool Retain(const std::shared_ptr<AssetHandle>& handle);

protected:
    std::shared_ptr<AssetHandle> CreateNew(AssetLoadArgs& args) override;
    void OnRetain(const std::shared_ptr<AssetHandle>& asset, bool old) override;
};

}  // namespace LumoAsset
