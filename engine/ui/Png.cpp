/*
 * Converts between PixelImage and PNG bytes, in memory or through files. Encoding puts a filter
 * byte before each row, compresses all rows as one zlib stream and wraps it in checksummed chunks.
 * Decoding walks the chunks, gathers the compressed data, inflates it and then undoes the row
 * filters. It accepts only the pixel format that the encoder writes, but handles all five row
 * filters and data split over several chunks.
 */
#include "engine/ui/Png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/io/Files.h"

namespace Engine {
namespace {
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Bounds what a header can make DecodePng allocate: at 8192 by 8192 the unpacked rows take (8192 *
// 4 + 1) * 8192 = 268,443,648 bytes.
constexpr uint32_t kMaxSide = 8192;

// PNG integers are big-endian, so the high byte goes first: 800 (0x320) is written as 00 00 03 20.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    Put32(out, uint32_t(size));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    Put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

uint8_t Paeth(int a, int b, int c) {
    // Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. Ties must
    // go to a, then b, or the result differs from what the file's encoder predicted. For 10, 20,
    // 15 the estimate is 15, so c wins.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Undoes the row filters in place; false for an unknown filter type.
bool Unfilter(std::vector<uint8_t>& raw, size_t width, size_t height, std::vector<uint8_t>& rgba) {
    // A raw row is one filter byte plus stride pixel bytes: at width 2 the rows are 9 bytes long
    // and the second row's filter is raw[9].
    const size_t stride = width * 4;
    rgba.resize(stride * height);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        uint8_t* row = &rgba[y * stride];
        const uint8_t* up = y > 0 ? &rgba[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are read from the output, already unfiltered, and four bytes back is the
            // same channel of the previous pixel. Neighbours beyond the left or top edge count as
            // 0.
            const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
            int value = in[i];
            switch (filter) {
                case 0: break;
                case 1: value += a; break;
                case 2: value += b; break;
                case 3: value += (a + b) / 2; break;
                case 4: value += Paeth(a, b, c); break;
                default: return false;
            }
            // Filter sums wrap modulo 256: 250 + 10 is stored as 4.
            row[i] = uint8_t(value);
        }
    }
    return true;
}
}  // namespace

std::vector<uint8_t> EncodePng(const PixelImage& image) {
    // Negative sides are tested first, since converting them to size_t would give huge values. The
    // size match keeps the row copies below inside the buffer.
    if (image.width < 0 || image.height < 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        throw std::invalid_argument("PNG image pixels do not match its width and height");
    const size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        const uint8_t* row = image.rgba.data() + size_t(y) * stride;
        raw.insert(raw.end(), row, row + stride);
    }
    // compressBound gives the worst-case size; compress2 replaces it with the size written, to
    // which the buffer is then cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED);
    packed.resize(packedSize);

    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    Put32(header, uint32_t(image.width));
    Put32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "IDAT", packed.data(), packed.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

IoResult WritePng(const std::string& path, const PixelImage& image) {
    // A pixel buffer of the wrong size throws from here instead of coming back as a failed
    // IoResult.
    const std::vector<uint8_t> bytes = EncodePng(image);
    return Files::WriteAll(path, std::span<const uint8_t>(bytes));
}

IoResult DecodePng(std::span<const uint8_t> bytes, PixelImage& out) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return IoResult::Fail("not a PNG file");
    size_t at = 8;
    uint32_t width = 0, height = 0;
    bool header = false, end = false;
    std::vector<uint8_t> packed;
    while (!end) {
        // An empty chunk takes 12 bytes: length, type and CRC. Since at never passes the end, the
        // subtraction cannot wrap.
        if (bytes.size() - at < 12) return IoResult::Fail("PNG file ends inside a chunk");
        const uint32_t size = Get32(&bytes[at]);
        // Compared by subtraction, as adding 12 to a size near the 32-bit limit would wrap.
        if (size > bytes.size() - at - 12) return IoResult::Fail("PNG file ends inside a chunk");
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* data = type + 4;
        if (Get32(data + size) != uint32_t(crc32(0, type, uInt(size + 4)))) return IoResult::Fail("PNG chunk CRC mismatch");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (size != 13) return IoResult::Fail("PNG header has the wrong size");
            width = Get32(data);
            height = Get32(data + 4);
            if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
                return IoResult::Fail("PNG image size out of range");
            if (data[8] != 8 || data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return IoResult::Fail("PNG image is not 8-bit RGBA without interlace");
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!header) return IoResult::Fail("PNG data before the header");
            // The data chunks are pieces of one zlib stream, so they are joined before inflating.
            packed.insert(packed.end(), data, data + size);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        }
        // Chunks of other types also get here, skipped once their CRC has matched.
        at += size_t(size) + 12;
    }
    if (!header) return IoResult::Fail("PNG header missing");
    const size_t rawSize = (size_t(width) * 4 + 1) * height;
    std::vector<uint8_t> raw(rawSize);
    uLongf unpacked = uLongf(rawSize);
    // A stream that is too short can still inflate with Z_OK, so the length must match too; a 2 by
    // 2 image needs exactly 18 bytes.
    if (uncompress(raw.data(), &unpacked, packed.data(), uLong(packed.size())) != Z_OK || unpacked != rawSize)
        return IoResult::Fail("PNG pixel data is damaged");
    PixelImage image;
    image.width = int(width);
    image.height = int(height);
    if (!Unfilter(raw, width, height, image.rgba)) return IoResult::Fail("PNG row filter unknown");
    // Assigned only after every check has passed, so a failed decode leaves the caller's image as
    // it was.
    out = std::move(image);
    return IoResult::Ok();
}

IoResult ReadPng(const std::string& path, PixelImage& out) {
    ReadResult file = Files::ReadAll(path);
    if (!file) return IoResult::Fail(file.error);
    return DecodePng(file.bytes, out);
}

}  // namespace Engine
