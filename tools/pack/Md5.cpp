/*
 * Hashes the bytes in one OpenSSL call and spells the digest out as lowercase hex text.
 */
#include "tools/pack/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace CorvanePack {

std::string Md5Hex(std::span<const uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 digest failed");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    // High nibble first, so the byte 0x3f becomes "3f".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace CorvanePack
