#include "assets/BufferReader.h"

#include <stdexcept>

#include "assets/AssetsHelper.h"

namespace LumoAsset {

void BufferReader::Fail() {
    AssetsHelper::LogError("IndexOutOfRangeException");
    throw std::out_of_range("IndexOutOfRangeException");
}

std::vector<uint8_t> BufferReader::ReadBytes(int32_t count) {
    CheckReaderIndex(count);
    const uint8_t* p = Take(size_t(count));
    return std::vector<uint8_t>(p, p + count);
}

std::string BufferReader::ReadUTF8() {
    const uint16_t n = ReadUInt16();
    if (n == 0) return {};
    const uint8_t* p = Take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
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
