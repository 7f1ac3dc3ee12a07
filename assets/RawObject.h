// The value of a raw-file asset: the unscrambled bytes of a raw bundle and the bundle's local path.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace LumoAsset {

class RawObject {
public:
    std::string rawPath;              // the bundle's local path
    std::span<const uint8_t> bytes;   // the bundle's buffer: valid while the bundle is loaded

    static std::shared_ptr<RawObject> Create(std::string path, std::span<const uint8_t> bytes) {
        auto raw = std::make_shared<RawObject>();
        raw->rawPath = std::move(path);
        raw->bytes = bytes;
        return raw;
    }
};

}  // namespace LumoAsset
