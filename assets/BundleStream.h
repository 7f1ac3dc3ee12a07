// A bundle file read through its scrambler: every range a read fills is unscrambled in the
// caller's array, keyed by array index. The bundle reader reads in blocks that start at a file
// position congruent (mod 256) to their array offset, so for the index-keyed XOR scrambler the
// stream equals the stored bundle.
#pragma once

#include <string>

#include "assets/AssetEncrypt.h"
#include "engine/bundle/ReadableStream.h"

namespace LumoAsset {

class BundleStream : public Engine::FileStream {
public:
    BundleStream(const std::string& path, std::string bundleName, IAssetEncrypt* encrypt)
        : Engine::FileStream(path), bundleName(std::move(bundleName)), encrypt(encrypt) {}

    int64_t Read(uint8_t* array, size_t offset, size_t count) override {
        int64_t got = Engine::FileStream::Read(array, offset, count);
        if (got > 0 && encrypt != nullptr)
            encrypt->Decode(bundleName, std::span<uint8_t>(array, offset + size_t(got)), int64_t(offset), got);
        return got;
    }

    std::string bundleName;
    IAssetEncrypt* encrypt;
};

}  // namespace LumoAsset
