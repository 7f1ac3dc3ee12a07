/*
 * Converts between 32 hexadecimal digits and 16 bytes, two digits a byte with the high one first,
 * so a parsed hash prints back as the same text in lower case.
 */
#include "engine/web/Hash128.h"

namespace Engine {

namespace {
int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Hash128 Hash128::Parse(std::string_view text) {
  Hash128 h;
  if (text.size() != 32) return h;
  for (size_t i = 0; i < 16; ++i) {
    int hi = Digit(text[2 * i]), lo = Digit(text[2 * i + 1]);
    // Returns a fresh zero hash, since h may already hold parsed bytes.
    if (hi < 0 || lo < 0) return Hash128{};
    h.bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return h;
}

bool Hash128::IsValid() const {
  for (uint8_t b : bytes)
    if (b != 0) return true;
  return false;
}

std::string Hash128::ToString() const {
  static const char hex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (size_t i = 0; i < 16; ++i) {
    out[2 * i] = hex[bytes[i] >> 4];
    out[2 * i + 1] = hex[bytes[i] & 15];
  }
  return out;
}

}  // namespace Engine
