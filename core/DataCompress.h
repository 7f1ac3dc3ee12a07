// Text compression of preference records: GZip (RFC 1952) of the UTF-8 bytes, carried as
// standard Base64 with '=' fill and no line breaks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Corvane {

struct DataCompress {
    // The most a record may inflate into; stored bytes never choose a larger allocation.
    static constexpr std::size_t MaxInflatedSize = std::size_t(64) << 20;

    // An empty input yields an empty string.
    static std::string GZipCompressString(std::string_view rawString);
    // An empty input yields an empty string; text that is not Base64 of a GZip stream, or
    // that inflates beyond MaxInflatedSize, throws std::runtime_error.
    static std::string GZipDecompressString(std::string_view zippedString);
};

}  // namespace Corvane
