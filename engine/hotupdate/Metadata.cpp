/*
 * Writes and checks the metadata container and remembers which assembly names have been loaded.
 * Loading walks the header front to back, proving each length against the bytes that remain before
 * using it, and records the name only once the whole container has passed. The payload is measured
 * but neither read nor kept. The set of names is shared by loading, the query and the reset,
 * without a lock.
 */
#include "engine/hotupdate/Metadata.h"

#include <stdexcept>
#include <string>
#include <unordered_set>

namespace Engine {

namespace {

constexpr std::uint8_t kMagic[4] = {'C', 'V', 'M', 'D'};
constexpr size_t kFixedSize = 4 + 2 + 2 + 4;  // magic, version, name length, payload length

struct NameHash {
    using is_transparent = void;
    // With is_transparent, lets a string_view be looked up without building a std::string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::unordered_set<std::string, NameHash, std::equal_to<>>& Loaded() {
    static std::unordered_set<std::string, NameHash, std::equal_to<>> names;
    return names;
}

std::uint32_t ReadLE(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    // Starts at the highest byte: for 34 12 (hex), v becomes 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void WriteLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> EncodeMetadata(std::string_view assemblyName, std::span<const std::uint8_t> payload) {
    if (assemblyName.empty() || assemblyName.size() > 0xFFFF || assemblyName.find('\0') != std::string_view::npos)
        throw std::invalid_argument("metadata assembly name must be 1 to 65535 bytes without NUL");
    if (payload.size() > 0xFFFFFFFFu) throw std::invalid_argument("metadata payload is too large");
    std::vector<std::uint8_t> out;
    out.reserve(kFixedSize + assemblyName.size() + payload.size());
    out.insert(out.end(), kMagic, kMagic + 4);
    WriteLE(out, kMetadataFormatVersion, 2);
    WriteLE(out, std::uint32_t(assemblyName.size()), 2);
    out.insert(out.end(), assemblyName.begin(), assemblyName.end());
    WriteLE(out, std::uint32_t(payload.size()), 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

MetadataResult LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes, MetadataMode mode) {
    // Checked before the bytes, so a bad mode is reported even when the container is malformed
    // too.
    if (mode != MetadataMode::SuperSet) return MetadataResult::INVALID_METADATA_MODE;
    if (bytes.size() < kFixedSize) return MetadataResult::METADATA_FORMAT_ERROR;
    const std::uint8_t* p = bytes.data();
    for (int i = 0; i < 4; ++i)
        if (p[i] != kMagic[i]) return MetadataResult::METADATA_FORMAT_ERROR;
    const std::uint32_t version = ReadLE(p + 4, 2);
    if (version == 0) return MetadataResult::METADATA_FORMAT_ERROR;
    if (version > kMetadataFormatVersion) return MetadataResult::UNSUPPORTED_METADATA_VERSION;

    // Sizes are compared against what is left, so no sum can overflow.
    const size_t nameSize = ReadLE(p + 6, 2);
    // kFixedSize already counts the payload length field behind the name, so passing here also
    // keeps the read of that field in bounds.
    if (nameSize == 0 || nameSize > bytes.size() - kFixedSize) return MetadataResult::METADATA_FORMAT_ERROR;
    const std::string_view name(reinterpret_cast<const char*>(p + 8), nameSize);
    if (name.find('\0') != std::string_view::npos) return MetadataResult::METADATA_FORMAT_ERROR;
    const size_t payloadSize = ReadLE(p + 8 + nameSize, 4);
    // Equality rejects both truncated and trailing bytes. With a 4-byte name and 19 bytes in all,
    // the payload length must be 19 - 12 - 4 = 3.
    if (payloadSize != bytes.size() - kFixedSize - nameSize) return MetadataResult::METADATA_FORMAT_ERROR;

    // The insertion doubles as the duplicate test: second is false when the name was already
    // there, and the set stays as it was.
    if (!Loaded().emplace(name).second) return MetadataResult::METADATA_ALREADY_LOADED;
    return MetadataResult::OK;
}

std::string_view MetadataResultName(MetadataResult result) {
    switch (result) {
        case MetadataResult::OK: return "OK";
        case MetadataResult::METADATA_FORMAT_ERROR: return "METADATA_FORMAT_ERROR";
        case MetadataResult::UNSUPPORTED_METADATA_VERSION: return "UNSUPPORTED_METADATA_VERSION";
        case MetadataResult::INVALID_METADATA_MODE: return "INVALID_METADATA_MODE";
        case MetadataResult::METADATA_ALREADY_LOADED: return "METADATA_ALREADY_LOADED";
    }
    // Reached only by a value cast from outside the enum; without a default case, compilers can
    // warn when a new code lacks its name.
    return "UNKNOWN";
}

bool IsMetadataLoaded(std::string_view assemblyName) { return Loaded().find(assemblyName) != Loaded().end(); }

void ResetLoadedMetadata() { Loaded().clear(); }

}  // namespace Engine
