// MD5 digests as 32 lowercase hexadecimal digits, the text form manifests store.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace CorvanePack {

std::string Md5Hex(std::span<const uint8_t> bytes);
inline std::string Md5Hex(std::string_view text) {
  return Md5Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace CorvanePack
