// What the registry hands a bundle it makes: the manifest's bundle record, the scrambler for its
// code, whether platform loads are asynchronous, and the operation that completes when all its
// dependencies have.
#pragma once

#include <memory>
#include <string>

#include "assets/AssetEncrypt.h"
#include "assets/ManifestTypes.h"
#include "assets/Operation.h"

namespace LumoAsset {

struct BundleLoadArgs {
    bool async = false;
    IAssetEncrypt* encrypt = nullptr;  // owned by the settings; none for an unmapped code
    BundleData data;
    std::shared_ptr<Operation> dependence;  // none until the bundle map fills it (none: no wait)

    BundleLoadArgs(BundleData data, bool async, IAssetEncrypt* en) : async(async), encrypt(en), data(std::move(data)) {}

    const std::string& uid() const { return data.bundleName; }
    const std::string& bundleName() const { return data.bundleName; }
};

}  // namespace LumoAsset
