#include "assets/BufferReader.h"

#include <stdexcept>

#include "assets/AssetsHelper.h"

namespace LumoAsset {

namespace {
uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t LoadU64(const uint8_t* p) { return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32); }
}  // namespace

void BufferReader::CheckReaderIndex(int64_t length) const {
    if (length < 0 || length > int64_t(_buffer.size() - _index)) {
        AssetsHelper::LogError("IndexOutOfRangeException");
        throw std::out_of_range("IndexOutOfRangeException");
    }
}

const uint8_t* BufferReader::Take(size_t n) {
    CheckReaderIndex(int64_t(n));
    const uint8_t* p = _buffer.data() + _index;
    _index += n;
    return p;
}

uint16_t BufferReader::ReadCount(int64_t minElementBytes) {
    const uint16_t count = ReadUInt16();
    CheckReaderIndex(int64_t(count) * minElementBytes);
    return count;
}

uint8_t BufferReader::ReadByte() { return *Take(1); }

bool BufferReader::ReadBool() { return *Take(1) == 1; }

char16_t BufferReader::ReadChar() {
    const uint8_t* p = Take(2);
    return char16_t((p[0] << 8) | p[1]);
}

uint16_t BufferReader::ReadUInt16() { return LoadU16(Take(2)); }
uint32_t BufferReader::ReadUInt32() { return LoadU32(Take(4)); }
uint64_t BufferReader::ReadUInt64() { return LoadU64(Take(8)); }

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
