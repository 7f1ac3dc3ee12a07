// The bytes of a raw bundle: a file handed on as bytes instead of being opened as a bundle.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace LumoAsset {

struct RawObject {
    std::string rawPath;            // the bundle's local path
    std::span<const uint8_t> bytes;  // the unscrambled file; owned by the bundle, valid while it is loaded

    static RawObject Create(std::string path, std::span<const uint8_t> bytes) { return {std::move(path), bytes}; }
};

}  // namespace LumoAsset
