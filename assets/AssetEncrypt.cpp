/*
 * Implements the byte transforms for bundle files, on whole buffers and, where possible, on
 * ranges. The XOR form depends on nothing but a byte's index, so one range routine serves
 * encoding, decoding and partial reads. The prefix form builds its leading bytes from the name and
 * strips them by shifting the rest forward.
 */
#include "assets/AssetEncrypt.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace LumoAsset {

namespace {

// The name as 16-bit code units (a malformed byte counts as U+FFFD).
std::vector<char16_t> ToUtf16Units(std::string_view s) {
    std::vector<char16_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t b = uint8_t(s[i]);
        // The lead byte's top bits give the number of continuation bytes; -1 marks a byte that
        // cannot lead. For E2 82 AC, extra is 2 and cp goes 2, 130, 8364, which is U+20AC.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut short by the end of the string counts as malformed, so the loop never
        // reads past it.
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const uint8_t c = uint8_t(s[i + size_t(k)]);
            if ((c >> 6) != 2) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Only one byte is skipped, so the next is examined on its own: E2 41 gives U+FFFD,
            // then 'A'.
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (cp >= 0x10000) {
            // Above 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving D83D and
            // DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

}  // namespace

// ---- code 0

std::vector<uint8_t> NoneAssetStreamEncrypt::Encode(std::string_view, std::vector<uint8_t> buffer) { return buffer; }
std::vector<uint8_t> NoneAssetStreamEncrypt::Decode(std::string_view, std::vector<uint8_t> buffer) { return buffer; }
bool NoneAssetStreamEncrypt::Decode(std::string_view, std::span<uint8_t>, int64_t, int64_t) { return true; }

// ---- code 1

std::vector<uint8_t> DefaultAssetStreamEncrypt::Encode(std::string_view name, std::vector<uint8_t> buffer) {
    return Decode(name, std::move(buffer));
}

std::vector<uint8_t> DefaultAssetStreamEncrypt::Decode(std::string_view name, std::vector<uint8_t> buffer) {
    Decode(name, std::span<uint8_t>(buffer), 0, int64_t(buffer.size()));
    return buffer;
}

bool DefaultAssetStreamEncrypt::Decode(std::string_view, std::span<uint8_t> buffer, int64_t offset, int64_t length) {
    const int64_t end = std::min(offset + length, int64_t(buffer.size()));
    // The key is the index in the whole buffer, not in the range, so a range starting at 256 uses
    // keys 0, 1, 2 just as a full pass does there.
    for (int64_t i = std::max<int64_t>(offset, 0); i < end; ++i) buffer[size_t(i)] ^= uint8_t(i);
    return true;
}

// ---- code 3

std::vector<uint8_t> OffsetAssetStreamEncrypt::Encode(std::string_view name, std::vector<uint8_t> buffer) {
    const std::vector<char16_t> units = ToUtf16Units(name);
    if (units.empty()) throw std::invalid_argument("bundleName");
    // GetOffset is virtual and signed; a negative result counts as no prefix.
    const size_t offset = size_t(std::max(GetOffset(name), 0));
    std::vector<uint8_t> out(offset + buffer.size());
    // Only the low byte of each unit is used, cycling: "ab" with offset 8 gives "abababab".
    for (size_t i = 0; i < offset; ++i) out[i] = uint8_t(units[i % units.size()]);
    if (!buffer.empty()) std::memcpy(out.data() + offset, buffer.data(), buffer.size());
    return out;
}

std::vector<uint8_t> OffsetAssetStreamEncrypt::Decode(std::string_view name, std::vector<uint8_t> buffer) {
    const size_t offset = size_t(std::max(GetOffset(name), 0));
    // A file shorter than its prefix holds no bundle at all.
    if (buffer.size() < offset) throw std::length_error("Scrambled bundle shorter than its prefix");
    // Source and target can overlap, hence memmove. With 20 bytes and offset 8, 12 bytes move to
    // the front and the size stays 20.
    if (offset > 0 && offset < buffer.size())
        std::memmove(buffer.data(), buffer.data() + offset, buffer.size() - offset);
    return buffer;
}

bool OffsetAssetStreamEncrypt::Decode(std::string_view, std::span<uint8_t>, int64_t, int64_t) { return false; }

}  // namespace LumoAsset
