// AssetRef: a reference from authored data to an asset, by path, by identifier or both.
// A plain value: whoever loads the asset resolves it (the asset system maps an identifier
// to its path once it knows its manifests).
#pragma once

#include <string>

namespace Engine {

struct AssetRef {
    std::string path;
    std::string guid;

    bool empty() const { return path.empty() && guid.empty(); }
    bool operator==(const AssetRef&) const = default;
};

}  // namespace Engine
