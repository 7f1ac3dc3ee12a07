// Builds one bundle file of a content description: a container of the bundle's assets (or the
// single file of a raw bundle), scrambled with the bundle's code, with the values its manifest
// record carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Content.h"

namespace CorvanePack {

struct BuiltBundle {
  std::vector<uint8_t> stored;  // the file as written: scrambled
  std::string hash;             // MD5 of `stored`
  int64_t length = 0;           // bytes of `stored`
  std::string bundleHash;       // MD5 of the plain bytes: the key of the platform's bundle cache
  uint32_t bundleCrc = 0;       // the container's CRC; for a raw file, CRC32 of its plain bytes
};

// Throws std::runtime_error naming the bundle and asset on an unreadable or malformed file.
BuiltBundle BuildBundle(const std::string& contentFolder, const ContentBundle& bundle);

}  // namespace CorvanePack
