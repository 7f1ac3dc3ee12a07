// Stream scramblers of bundle files, selected per bundle by the code stored in the manifest:
//   0 NoneAssetStreamEncrypt     bytes as they are
//   1 DefaultAssetStreamEncrypt  every byte XORed with the low 8 bits of its index (self-inverse)
//   3 OffsetAssetStreamEncrypt   a prefix of GetOffset(name) bytes made from the bundle name
// None takes a key; encoding is for the content packer, decoding for bundle loading.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace LumoAsset {

class IAssetEncrypt {
public:
    virtual ~IAssetEncrypt() = default;
    // The scrambled form; `buffer` is moved through when the form is the same size.
    virtual std::vector<uint8_t> Encode(std::string_view bundleName, std::vector<uint8_t> buffer) = 0;
    // The plain form, decoded in place and handed back (same storage).
    virtual std::vector<uint8_t> Decode(std::string_view bundleName, std::vector<uint8_t> buffer) = 0;
    // Decodes buffer[offset, offset + length) in place, keyed by index in `buffer` (stream reads).
    // False when this scrambler has no range form; nothing is changed then.
    virtual bool Decode(std::string_view bundleName, std::span<uint8_t> buffer, int64_t offset, int64_t length) = 0;
};

class NoneAssetStreamEncrypt : public IAssetEncrypt {
public:
    std::vector<uint8_t> Encode(std::string_view bundleName, std::vector<uint8_t> buffer) override;
    std::vector<uint8_t> Decode(std::string_view bundleName, std::vector<uint8_t> buffer) override;
    bool Decode(std::string_view bundleName, std::span<uint8_t> buffer, int64_t offset, int64_t length) override;
};

class DefaultAssetStreamEncrypt : public IAssetEncrypt {
public:
    std::vector<uint8_t> Encode(std::string_view bundleName, std::vector<uint8_t> buffer) override;
    std::vector<uint8_t> Decode(std::string_view bundleName, std::vector<uint8_t> buffer) override;
    bool Decode(std::string_view bundleName, std::span<uint8_t> buffer, int64_t offset, int64_t length) override;
};

class OffsetAssetStreamEncrypt : public IAssetEncrypt {
public:
    // Bytes in front of the plain bundle; a scrambled file opens directly at this offset.
    virtual int32_t GetOffset(std::string_view bundleName) const { return 8; }

    // Throws std::invalid_argument for an empty bundle name (there is nothing to cycle through).
    std::vector<uint8_t> Encode(std::string_view bundleName, std::vector<uint8_t> buffer) override;
    // Moves the plain bytes to the front; the last GetOffset bytes keep their old values.
    std::vector<uint8_t> Decode(std::string_view bundleName, std::vector<uint8_t> buffer) override;
    bool Decode(std::string_view bundleName, std::span<uint8_t> buffer, int64_t offset, int64_t length) override;
};

}  // namespace LumoAsset
