// Random-access byte sources under a bundle reader: owned memory, or a readable stream (a file
// opened at a byte offset, a std::istream, a scrambling decoder) read in aligned blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bundle/ReadableStream.h"

namespace Engine {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Fills dst with `count` bytes from `position`; false when they are not all there.
  virtual bool ReadAt(uint64_t position, uint8_t* dst, size_t count) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t position, uint8_t* dst, size_t count) override;

 private:
  std::vector<uint8_t> bytes_;
};

// Reads whole blocks; each read lands at the block offset congruent to its position from the
// bundle start (mod BlockSize), so decoders keyed by array index see stream positions.
class StreamSource final : public ByteSource {
 public:
  static constexpr size_t BlockSize = 4096;

  // `base` is the stream position where the bundle starts; the stream must outlive the source.
  StreamSource(ReadableStream& stream, int64_t base, uint64_t size);
  StreamSource(std::unique_ptr<ReadableStream> owned, int64_t base, uint64_t size);
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t position, uint8_t* dst, size_t count) override;

 private:
  bool LoadBlock(uint64_t blockStart);

  std::unique_ptr<ReadableStream> owned_;
  ReadableStream& stream_;
  int64_t base_;
  uint64_t size_;
  std::vector<uint8_t> block_;
  uint64_t blockStart_ = UINT64_MAX;  // none loaded
  size_t blockFill_ = 0;
};

}  // namespace Engine
