/*
 * Serves bounds-checked random reads, either straight from a byte vector or from a seekable stream
 * through one cached block. For a stream, ReadAt splits the request at multiples of BlockSize and
 * has LoadBlock bring in each piece. Consecutive small reads within one block therefore touch the
 * stream once.
 */
#include "engine/bundle/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace Engine {

bool MemorySource::ReadAt(uint64_t position, uint8_t* dst, size_t count) {
  // Subtracting after the first test cannot wrap, whereas position + count could.
  if (position > bytes_.size() || count > bytes_.size() - position) return false;
  if (count > 0) std::memcpy(dst, bytes_.data() + position, count);
  return true;
}

StreamSource::StreamSource(ReadableStream& stream, int64_t base, uint64_t size)
    : stream_(stream), base_(base), size_(size), block_(BlockSize) {}

StreamSource::StreamSource(std::unique_ptr<ReadableStream> owned, int64_t base, uint64_t size)
    : owned_(std::move(owned)), stream_(*owned_), base_(base), size_(size), block_(BlockSize) {}

bool StreamSource::LoadBlock(uint64_t blockStart) {
  if (blockStart == blockStart_) return true;
  // Forget the old block before overwriting the buffer, so a failed seek or short read is not
  // later taken for a hit.
  blockStart_ = UINT64_MAX;
  size_t want = static_cast<size_t>(std::min<uint64_t>(BlockSize, size_ - blockStart));
  if (!stream_.Seek(base_ + static_cast<int64_t>(blockStart))) return false;
  size_t fill = 0;
  while (fill < want) {
    int64_t got = stream_.Read(block_.data(), fill, want - fill);
    if (got <= 0) return false;
    fill += static_cast<size_t>(got);
  }
  blockStart_ = blockStart;
  blockFill_ = fill;
  return true;
}

bool StreamSource::ReadAt(uint64_t position, uint8_t* dst, size_t count) {
  if (position > size_ || count > size_ - position) return false;
  while (count > 0) {
    // With position 5000 and count 4000, the first pass copies 3192 bytes from offset 904 of block
    // 4096, the second 808 from block 8192.
    uint64_t start = position - position % BlockSize;
    if (!LoadBlock(start)) return false;
    size_t at = static_cast<size_t>(position - start);
    size_t n = std::min(count, blockFill_ - at);
    std::memcpy(dst, block_.data() + at, n);
    dst += n;
    position += n;
    count -= n;
  }
  return true;
}

}  // namespace Engine
