// A 128-bit hash as a bundle cache key, parsed from and printed as 32 hexadecimal digits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

struct Hash128 {
  std::array<uint8_t, 16> bytes{};  // in the order of the text

  // The 32 digits (either case) as a hash; the zero hash for any other text.
  static Hash128 Parse(std::string_view text);
  bool IsValid() const;  // not the zero hash
  std::string ToString() const;  // 32 lower-case digits

  friend bool operator==(const Hash128&, const Hash128&) = default;
};

}  // namespace Engine
