/*
 * Encodes values into a growing byte vector, with _index marking the end of the written part.
 * Writes go through Reserve, which grows the storage if needed, advances _index and returns where
 * the bytes belong. Collections write their count first and then their elements, matching the
 * order in which BufferReader consumes them.
 */
#include "assets/BufferWriter.h"

#include <cstring>
#include <stdexcept>

namespace LumoAsset {

namespace {
// Shifting instead of copying memory puts the low byte first whatever the host's byte order.
void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void StoreU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void StoreU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

BufferWriter::BufferWriter(int32_t capacity) {
    if (capacity <= 0) throw std::invalid_argument("capacity");
    _buffer.resize(size_t(capacity));
}

// Leaves a writer that can be used again: the next write finds the storage empty and grows it from
// one byte.
std::vector<uint8_t> BufferWriter::TakeBytes() {
    _buffer.resize(size_t(_index));
    _index = 0;
    return std::move(_buffer);
}

void BufferWriter::WriteToStream(std::ostream& stream) const {
    stream.write(reinterpret_cast<const char*>(_buffer.data()), _index);
}

// With 16 bytes of storage, _index 10 and length 30, need is 40, so the size doubles to 32 and
// then 64. The sums are 64-bit so that they cannot wrap before the limit test.
void BufferWriter::CheckWriterIndex(int64_t length) {
    const int64_t need = int64_t(_index) + length;
    if (need > INT32_MAX) throw std::length_error("BufferWriter cannot grow past 2 GiB");
    int64_t size = int64_t(_buffer.size());
    if (need <= size) return;
    // Doubling zero would loop forever, and the storage is empty after TakeBytes.
    if (size == 0) size = 1;
    while (size < need) size *= 2;
    _buffer.resize(size_t(size));
}

// The pointer is good only until the next Reserve, since growing may move the storage.
uint8_t* BufferWriter::Reserve(size_t n) {
    CheckWriterIndex(int64_t(n));
    uint8_t* p = _buffer.data() + _index;
    _index += int32_t(n);
    return p;
}

void BufferWriter::WriteCount(size_t count) {
    if (count > size_t(MaxCount))
        throw std::length_error("Write array length cannot be greater than " + std::to_string(MaxCount) + " !");
    WriteUInt16(uint16_t(count));
}

void BufferWriter::WriteByte(uint8_t value) { *Reserve(1) = value; }

void BufferWriter::WriteChar(char16_t value) {
    uint8_t* p = Reserve(2);
    // Characters go high byte first, unlike the integers: 0x4E2D becomes 4E 2D here but 2D 4E
    // through WriteUInt16.
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

void BufferWriter::WriteUInt16(uint16_t value) { StoreU16(Reserve(2), value); }
void BufferWriter::WriteUInt32(uint32_t value) { StoreU32(Reserve(4), value); }
void BufferWriter::WriteUInt64(uint64_t value) { StoreU64(Reserve(8), value); }

void BufferWriter::WriteBytes(std::span<const uint8_t> data) {
    // An empty span may hold a null pointer, which memcpy must not be given.
    if (data.empty()) return;
    std::memcpy(Reserve(data.size()), data.data(), data.size());
}

void BufferWriter::WriteUTF8(std::string_view value) {
    if (value.size() > size_t(MaxCount))
        throw std::length_error("Write string length cannot be greater than " + std::to_string(MaxCount) + " !");
    // One reservation covers count and text, so p stays valid for both; "abc" becomes 03 00 61 62
    // 63.
    uint8_t* p = Reserve(2 + value.size());
    StoreU16(p, uint16_t(value.size()));
    if (!value.empty()) std::memcpy(p + 2, value.data(), value.size());
}

void BufferWriter::WriteInt32Array(std::span<const int32_t> values) {
    WriteCount(values.size());
    uint8_t* p = Reserve(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) StoreU32(p + 4 * i, uint32_t(values[i]));
}

void BufferWriter::WriteInt64Array(std::span<const int64_t> values) {
    WriteCount(values.size());
    uint8_t* p = Reserve(values.size() * 8);
    for (size_t i = 0; i < values.size(); ++i) StoreU64(p + 8 * i, uint64_t(values[i]));
}

void BufferWriter::WriteUTF8Array(std::span<const std::string> values) {
    WriteCount(values.size());
    for (const std::string& s : values) WriteUTF8(s);
}

void BufferWriter::WriteCharList(std::span<const char16_t> values) {
    WriteCount(values.size());
    for (char16_t c : values) WriteChar(c);
}

void BufferWriter::WriteByteList(std::span<const uint8_t> values) {
    WriteCount(values.size());
    WriteBytes(values);
}

}  // namespace LumoAsset
