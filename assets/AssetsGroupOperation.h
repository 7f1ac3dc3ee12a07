// Preparation of a set of assets: each path loaded asynchronously as a plain asset; the group
// completes once all have. A path the manifest lacks counts as a done member with its
// "Not Found Asset: " error and has no handle.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/AssetHandle.h"
#include "assets/GroupOperation.h"

namespace LumoAsset {

class AssetsGroupOperation : public GroupOperation<Operation> {
public:
    // `paths` none: no members, done at once.
    static std::shared_ptr<AssetsGroupOperation> Start(const std::vector<std::string>* paths);

    // The handle of a path (exact, then fuzzy when enabled; not normalised), or none.
    std::shared_ptr<AssetHandle> FindAsset(std::string_view path) const;
    // Releases each handle once, in order; a second call does nothing.
    void Release();

    const std::vector<std::string>& paths() const { return paths_; }
    // One entry per path, in path order (none for an unknown path); empty once released.
    const std::vector<std::shared_ptr<AssetHandle>>& assets() const { return assets_; }
    auto begin() const { return assets_.begin(); }
    auto end() const { return assets_.end(); }

private:
    std::vector<std::string> paths_;
    std::vector<std::shared_ptr<AssetHandle>> assets_;
    bool released_ = false;
};

}  // namespace LumoAsset
