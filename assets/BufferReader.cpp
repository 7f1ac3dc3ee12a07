/*
 * Decodes strings and collections from a borrowed byte span, moving one cursor forward. Methods
 * read the count first, check that enough bytes remain, and then take the bytes through Take,
 * which advances the cursor. Reads must follow the exact order of the writes, because nothing in
 * the data marks types. A failed read throws and does not rewind what was already consumed.
 */
#include "assets/BufferReader.h"

#include <stdexcept>

#include "assets/AssetsHelper.h"

namespace LumoAsset {

namespace {

// The UTF-8 text of `bytes` with each maximal invalid subsequence replaced by U+FFFD, as the
// platform's decoder reads it: overlong forms, surrogates and values past U+10FFFF are invalid.
std::string DecodeUTF8(const uint8_t* p, size_t n) {
    static constexpr char Replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        size_t length = 0;
        // Narrowing the second byte is enough to reject bad values early: E0 needs A0 or more and
        // F0 needs 90 or more to exclude overlong forms, ED stops at 9F to exclude surrogates, and
        // F4 stops at 8F to stay within U+10FFFF.
        uint8_t low = 0x80, high = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        }
        size_t good = 1;
        while (length != 0 && good < length && i + good < n) {
            const uint8_t c = p[i + good];
            if (c < (good == 1 ? low : 0x80) || c > (good == 1 ? high : 0xBF)) break;
            ++good;
        }
        if (length != 0 && good == length) out.append(reinterpret_cast<const char*>(p + i), length);
        else out += Replacement;
        // Skips only the bytes that matched. E2 82 41 gives good = 2, so one replacement is
        // written and 41 is then read as "A". An invalid lead byte has good = 1, so the loop still
        // advances.
        i += good;
    }
    return out;
}

}  // namespace

void BufferReader::Fail() {
    AssetsHelper::LogError("IndexOutOfRangeException");
    throw std::out_of_range("IndexOutOfRangeException");
}

std::vector<uint8_t> BufferReader::ReadBytes(int32_t count) {
    // Rejects a negative count before the cast to size_t would turn it into a huge one.
    CheckReaderIndex(count);
    const uint8_t* p = Take(size_t(count));
    return std::vector<uint8_t>(p, p + count);
}

std::string BufferReader::ReadUTF8() {
    const uint16_t n = ReadUInt16();
    if (n == 0) return {};
    return DecodeUTF8(Take(n), n);
}

std::vector<int32_t> BufferReader::ReadInt32Array() {
    const uint16_t count = ReadCount(4);
    const uint8_t* p = Take(size_t(count) * 4);
    std::vector<int32_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = int32_t(LoadU32(p + 4 * i));
    return out;
}

std::vector<int64_t> BufferReader::ReadInt64Array() {
    const uint16_t count = ReadCount(8);
    const uint8_t* p = Take(size_t(count) * 8);
    std::vector<int64_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = int64_t(LoadU64(p + 8 * i));
    return out;
}

std::vector<std::string> BufferReader::ReadUTF8Array() {
    // An element takes at least its own two-byte count, so a count of 3 needs 6 bytes left;
    // ReadUTF8 then checks each text.
    const uint16_t count = ReadCount(2);
    std::vector<std::string> out;
    out.reserve(count);
    for (uint16_t i = 0; i < count; ++i) out.push_back(ReadUTF8());
    return out;
}

std::vector<char16_t> BufferReader::ReadCharList() {
    const uint16_t count = ReadCount(2);
    std::vector<char16_t> out(count);
    for (auto& v : out) v = ReadChar();
    return out;
}

std::vector<uint8_t> BufferReader::ReadByteList() {
    const uint16_t count = ReadCount(1);
    const uint8_t* p = Take(count);
    return std::vector<uint8_t>(p, p + count);
}

}  // namespace LumoAsset
