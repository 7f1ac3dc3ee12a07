// The contract of every record stored in the package's binary buffer format.
// A record type is default-constructible: decoding makes a fresh one, then ReadData fills it.
#pragma once

namespace LumoAsset {

class BufferReader;
class BufferWriter;

class IBufferObject {
public:
    virtual ~IBufferObject() = default;
    virtual void ReadData(BufferReader& reader) = 0;   // throws on malformed or truncated input
    virtual void WriteData(BufferWriter& writer) = 0;  // throws when a value breaks the format's limits
};

}  // namespace LumoAsset
