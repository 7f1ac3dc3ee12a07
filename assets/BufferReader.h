// Sequential decoder of the buffer format: little-endian integers, 16-bit characters high byte
// first, strings and collections prefixed with an unsigned 16-bit count.
// Every read is bounds-checked: a read past the end logs "IndexOutOfRangeException" to the
// package log and throws std::out_of_range; no byte outside the data is touched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace LumoAsset {

class BufferReader {
public:
    explicit BufferReader(std::span<const uint8_t> data) : _buffer(data) {}  // does not copy

    bool IsValid() const { return !_buffer.empty(); }
    int32_t Capacity() const { return int32_t(_buffer.size()); }
    int32_t Position() const { return int32_t(_index); }

    // ---- primitives
    uint8_t ReadByte() { return *Take(1); }
    bool ReadBool() { return *Take(1) == 1; }  // true only for the byte 1
    char16_t ReadChar() {
        const uint8_t* p = Take(2);
        return char16_t((p[0] << 8) | p[1]);
    }
    int16_t ReadInt16() { return int16_t(ReadUInt16()); }
    uint16_t ReadUInt16() { return LoadU16(Take(2)); }
    int32_t ReadInt32() { return int32_t(ReadUInt32()); }
    uint32_t ReadUInt32() { return LoadU32(Take(4)); }
    int64_t ReadInt64() { return int64_t(ReadUInt64()); }
    uint64_t ReadUInt64() { return LoadU64(Take(8)); }
    std::vector<uint8_t> ReadBytes(int32_t count);  // exactly count bytes, no prefix
    // The count 0 reads as ""; invalid UTF-8 reads as U+FFFD, one per maximal invalid sequence.
    std::string ReadUTF8();

    // ---- collections (a count that cannot fit in the remaining bytes fails before allocating)
    std::vector<int32_t> ReadInt32Array();
    std::vector<int32_t> ReadInt32List() { return ReadInt32Array(); }
    std::vector<int64_t> ReadInt64Array();
    std::vector<std::string> ReadUTF8Array();
    std::vector<std::string> ReadUTF8List() { return ReadUTF8Array(); }
    std::vector<char16_t> ReadCharList();
    std::vector<uint8_t> ReadByteList();

    // ---- records
    template <class T>
    T ReadObject() {
        T value;
        value.ReadData(*this);
        return value;
    }
    template <class T>
    std::vector<T> ReadObjectList() {
        const uint16_t count = ReadCount(1);  // a record takes at least one byte
        std::vector<T> list;
        list.reserve(count);
        for (uint16_t i = 0; i < count; ++i) list.push_back(ReadObject<T>());
        return list;
    }

    // Fails (log + throw) unless `length` more bytes remain.
    void CheckReaderIndex(int64_t length) const {
        if (length < 0 || uint64_t(length) > _buffer.size() - _index) Fail();
    }

private:
    [[noreturn]] static void Fail();
    static uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
    static uint32_t LoadU32(const uint8_t* p) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static uint64_t LoadU64(const uint8_t* p) { return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32); }
    // Reads a collection count and checks that count * minElementBytes bytes remain.
    uint16_t ReadCount(int64_t minElementBytes) {
        const uint16_t count = ReadUInt16();
        CheckReaderIndex(int64_t(count) * minElementBytes);
        return count;
    }
    const uint8_t* Take(size_t n) {
        if (n > _buffer.size() - _index) Fail();
        const uint8_t* p = _buffer.data() + _index;
        _index += n;
        return p;
    }

    std::span<const uint8_t> _buffer;
    size_t _index = 0;
};

}  // namespace LumoAsset
