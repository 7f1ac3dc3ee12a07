// The arguments of a registry load: what an asset handle is made from (manifest record, requested
// engine type, sync or async, with sub-objects) and what a bundle is made from (manifest record,
// scrambler, the operation that completes once its dependencies have).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "assets/AssetEncrypt.h"
#include "assets/ManifestTypes.h"
#include "assets/Operation.h"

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

struct BundleLoadArgs {
    bool async = false;
    IAssetEncrypt* encrypt = nullptr;  // owned by the settings; none for a code without a scrambler
    std::shared_ptr<BundleData> data;  // never none
    std::shared_ptr<Operation> dependence;  // filled by the bundle map before the bundle is made

    BundleLoadArgs(std::shared_ptr<BundleData> data, bool async, IAssetEncrypt* en)
        : async(async), encrypt(en), data(std::move(data)) {}

    const std::string& uid() const { return data->bundleName; }  // the registry key
    const std::string& bundleName() const { return data->bundleName; }
};

}  // namespace LumoAsset
