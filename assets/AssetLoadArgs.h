// The arguments of an asset load in the registry: what an asset handle is made from (manifest
// record, requested engine type, sync or async, with sub-objects). Bundles: BundleLoadArgs.h.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "assets/ManifestTypes.h"

namespace LumoAsset {

struct AssetLoadArgs {
    bool async = false;
    std::string type;                  // engine type name; "Object" asks for the kind's own type
    std::shared_ptr<AssetData> data;   // never none
    bool sub = false;                  // with all sub-objects

    AssetLoadArgs(std::shared_ptr<AssetData> data, bool async, std::string type, bool sub)
        : async(async), type(std::move(type)), data(std::move(data)), sub(sub) {}
    static AssetLoadArgs NormalArg(std::shared_ptr<AssetData> data, bool async, std::string type, bool sub) {
        return AssetLoadArgs(std::move(data), async, std::move(type), sub);
    }

    const std::string& uid() const { return data->path; }  // the registry key
};


}  // namespace LumoAsset
