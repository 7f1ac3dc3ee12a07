/*
 * Compression runs deflate once over the whole input and turns the result into Base64 text;
 * decompression decodes all the text first and then inflates it block by block. Failures surface
 * as std::runtime_error, and the zlib stream is ended before those raised after its setup. No
 * state passes between calls except the constant decoding table.
 */
#include "core/DataCompress.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace Corvane {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and a shorter rest is filled with '='. The single byte "M"
// (0x4D) gives the indices 19 and 16, hence "TQ==".
std::string ToBase64(const unsigned char* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    // Adding to i avoids size - 2, which would wrap around for sizes 0 and 1.
    for (; i + 2 < size; i += 3) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < size) {
        std::uint32_t v = data[i] << 16;
        if (i + 1 < size) v |= data[i + 1] << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// White space is skipped; any other character outside the alphabet, or fill in the wrong
// place, is an error.
std::string FromBase64(std::string_view text) {
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    // Older bits may shift out of the top of acc, since at most 6 wait for output between
    // characters. For "TQ==", acc is 19 * 64 + 16 = 1232 with 12 bits, and 1232 >> 4 gives 77,
    // "M".
    std::uint32_t acc = 0;
    int bits = 0, digits = 0, fill = 0;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        if (ch == '=') {
            ++fill;
            ++digits;
            continue;
        }
        int v = table[static_cast<unsigned char>(ch)];
        if (v < 0 || fill > 0) throw std::runtime_error("invalid Base64 text");
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        ++digits;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // Fill counts as digits, so "TQ" without its fill fails here, and so does "====".
    if (digits % 4 != 0 || fill > 2) throw std::runtime_error("invalid Base64 text");
    return out;
}

}  // namespace

std::string DataCompress::GZipCompressString(std::string_view rawString) {
    if (rawString.empty()) return {};
    z_stream zs{};
    // windowBits 15 + 16 writes a GZip header and trailer.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("GZip compression could not start");
    // deflateBound needs the initialised stream. A buffer of at least that size lets one Z_FINISH
    // call complete.
    std::string zipped(deflateBound(&zs, static_cast<uLong>(rawString.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rawString.data()));
    zs.avail_in = static_cast<uInt>(rawString.size());
    zs.next_out = reinterpret_cast<Bytef*>(zipped.data());
    zs.avail_out = static_cast<uInt>(zipped.size());
    int rc = deflate(&zs, Z_FINISH);
    std::size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("GZip compression failed");
    return ToBase64(reinterpret_cast<const unsigned char*>(zipped.data()), produced);
}

std::string DataCompress::GZipDecompressString(std::string_view zippedString) {
    if (zippedString.empty()) return {};
    std::string zipped = FromBase64(zippedString);
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) throw std::runtime_error("GZip decompression could not start");
    zs.next_in = reinterpret_cast<Bytef*>(zipped.data());
    zs.avail_in = static_cast<uInt>(zipped.size());
    std::string out;
    std::array<char, 1024> block;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(block.data());
        zs.avail_out = static_cast<uInt>(block.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR also ends here, for instance when white space alone decoded to no bytes.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            throw std::runtime_error("invalid GZip data");
        }
        const std::size_t produced = block.size() - zs.avail_out;
        // Tested before the append, so out never exceeds the limit; exactly 64 MiB still passes.
        if (out.size() + produced > MaxInflatedSize) {
            inflateEnd(&zs);
            throw std::runtime_error("GZip data inflates beyond 64 MiB");
        }
        out.append(block.data(), produced);
        // Unused room in the block with no input left means the stream wants more bytes. A full
        // block may still have output pending, so that case takes another round.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            throw std::runtime_error("truncated GZip data");
        }
    }
    inflateEnd(&zs);
    return out;
}

}  // namespace Corvane
