// Growable encoder of the buffer format (see BufferReader.h for the encodings).
// Limits: a string's UTF-8 form and a collection hold at most 65535 bytes / elements; a value
// beyond them throws std::length_error before any of its bytes is written.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LumoAsset {

class BufferWriter {
public:
    static constexpr int32_t MaxCount = 65535;

    explicit BufferWriter(int32_t capacity);  // capacity must be positive

    int32_t length() const { return _index; }
    // The storage, usually longer than length(); consumers use its first length() bytes.
    const std::vector<uint8_t>& buffer() const { return _buffer; }
    std::span<const uint8_t> data() const { return {_buffer.data(), size_t(_index)}; }
    int32_t Capacity() const { return int32_t(_buffer.size()); }
    // Hands the storage over, cut to length(); the writer is empty afterwards.
    std::vector<uint8_t> TakeBytes();

    void Clear() { _index = 0; }  // keeps the storage and its bytes
    void WriteToStream(std::ostream& stream) const;

    // ---- primitives
    void WriteByte(uint8_t value);
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteChar(char16_t value);
    void WriteInt16(int16_t value) { WriteUInt16(uint16_t(value)); }
    void WriteUInt16(uint16_t value);
    void WriteInt32(int32_t value) { WriteUInt32(uint32_t(value)); }
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value) { WriteUInt64(uint64_t(value)); }
    void WriteUInt64(uint64_t value);
    void WriteBytes(std::span<const uint8_t> data);  // no count in front
    void WriteUTF8(std::string_view value);          // "" is written as the count 0

    // ---- collections (an empty collection is written as the count 0)
    void WriteInt32Array(std::span<const int32_t> values);
    void WriteInt32List(std::span<const int32_t> values) { WriteInt32Array(values); }
    void WriteInt64Array(std::span<const int64_t> values);
    void WriteUTF8Array(std::span<const std::string> values);
    void WriteUTF8List(std::span<const std::string> values) { WriteUTF8Array(values); }
    void WriteCharList(std::span<const char16_t> values);
    void WriteByteList(std::span<const uint8_t> values);

    // ---- records
    template <class T>
    void WriteObject(T& value) {
        value.WriteData(*this);
    }
    template <class T>
    void WriteObjectList(std::span<T> values) {
        WriteCount(values.size());
        for (T& v : values) v.WriteData(*this);
    }
    template <class T>
    void WriteObjectList(std::vector<T>& values) {
        WriteObjectList(std::span<T>(values));
    }

    // Grows the storage (doubling) so that `length` more bytes fit.
    void CheckWriterIndex(int64_t length);

private:
    void WriteCount(size_t count);  // throws past MaxCount, writing nothing
    uint8_t* Reserve(size_t n);

    std::vector<uint8_t> _buffer;
    int32_t _index = 0;
};

}  // namespace LumoAsset
