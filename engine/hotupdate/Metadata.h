// Supplementary metadata of the resident assemblies: a small container of our own that names the
// assembly it supplements and carries an opaque payload. Loading checks the container and records
// the assembly; the result is a code with a printable name, which the start-up writes to the console.
//
// Layout (little-endian), nothing after the payload:
//   "CVMD"  u16 format version  u16 name length N  N bytes assembly name  u32 payload length P  P bytes
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Engine {

enum class MetadataMode {
    SuperSet,  // the metadata may describe more than the resident assembly holds
};

enum class MetadataResult {
    OK,
    METADATA_FORMAT_ERROR,           // empty, wrong magic, version 0, truncated, bad name, trailing bytes
    UNSUPPORTED_METADATA_VERSION,    // written by a newer format version
    INVALID_METADATA_MODE,           // a mode value this run time does not know
    METADATA_ALREADY_LOADED,         // the assembly's metadata was loaded before
};

// ---- format
inline constexpr std::uint16_t kMetadataFormatVersion = 1;
// The container for `assemblyName` (1 to 65535 bytes, no NUL) around `payload`; throws
// std::invalid_argument for a name that cannot be stored.
std::vector<std::uint8_t> EncodeMetadata(std::string_view assemblyName, std::span<const std::uint8_t> payload);

// ---- loading
MetadataResult LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes, MetadataMode mode);
// The code's own name, e.g. "OK", "METADATA_FORMAT_ERROR"; "UNKNOWN" for a value outside the set.
std::string_view MetadataResultName(MetadataResult result);

// ---- state
bool IsMetadataLoaded(std::string_view assemblyName);
void ResetLoadedMetadata();  // tests

}  // namespace Engine
