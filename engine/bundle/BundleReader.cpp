/*
 * Turns a byte source into a checked, indexed bundle. Each way of opening wraps its input as a
 * ByteSource and ends in one parse, which verifies header, CRC and table in that order and builds
 * the lookup by name and the lists of main and sub-objects. The contents can then be queried, and
 * entry bytes are read from the source only on request, so the source must stay readable for as
 * long as the reader is used.
 */
#include "engine/bundle/BundleReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace Engine {

namespace {

// `bytes` must be at most 8. The bytes 2C 01 give 0x2C + (0x01 << 8) = 300.
uint64_t GetLE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

std::string Hex(uint32_t v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// Sequential, bounds-checked reads of the table region.
class Cursor {
 public:
  // Needs `pos` <= `end`; Take keeps it so, since it never advances past the end.
  Cursor(ByteSource& src, uint64_t pos, uint64_t end) : src_(src), pos_(pos), end_(end) {}
  uint64_t pos() const { return pos_; }
  bool Int(uint64_t& v, int bytes) {
    uint8_t b[8];
    if (!Take(b, bytes)) return false;
    v = GetLE(b, bytes);
    return true;
  }
  bool Text(std::string& s) {
    // The length is a u16, so a corrupt one makes the string grow to 65535 bytes at most before
    // Take refuses it.
    uint64_t n;
    if (!Int(n, 2)) return false;
    s.resize(n);
    return Take(reinterpret_cast<uint8_t*>(s.data()), n);
  }

 private:
  bool Take(uint8_t* dst, uint64_t n) {
    // Compared by subtraction because `pos_ + n` could wrap for a huge `n`. A failed read leaves
    // the position where it was.
    if (n > end_ - pos_ || !src_.ReadAt(pos_, dst, n)) return false;
    pos_ += n;
    return true;
  }
  ByteSource& src_;
  uint64_t pos_, end_;
};

}  // namespace

BundleOpenResult BundleReader::Open(std::unique_ptr<ByteSource> source, uint32_t expectedCrc) {
  BundleOpenResult result;
  if (!source) {
    result.error = "Bundle source is missing";
    return result;
  }
  std::unique_ptr<BundleReader> reader(new BundleReader());
  reader->source_ = std::move(source);
  result.error = reader->Parse(expectedCrc);
  // The reader is handed over only after a clean parse; otherwise it is destroyed here together
  // with the source it owns.
  if (result.error.empty()) result.reader = std::move(reader);
  return result;
}

BundleOpenResult BundleReader::OpenFile(const std::string& path, uint64_t offset, uint32_t expectedCrc) {
  auto file = std::make_unique<FileStream>(path);
  int64_t length = file->IsOpen() ? file->Length() : -1;
  if (length < 0) return {nullptr, "Cannot open bundle file: " + path};
  // Checked before the subtraction below, which would wrap. An offset equal to the length passes
  // with size 0, and Parse then reports a missing header.
  if (static_cast<uint64_t>(length) < offset)
    return {nullptr, "Bundle offset " + std::to_string(offset) + " is past the end of " + path};
  uint64_t size = static_cast<uint64_t>(length) - offset;
  BundleOpenResult r = Open(std::make_unique<StreamSource>(std::move(file), static_cast<int64_t>(offset), size), expectedCrc);
  if (!r) r.error += ": " + path;
  return r;
}

BundleOpenResult BundleReader::OpenMemory(std::vector<uint8_t> bytes, uint32_t expectedCrc) {
  return Open(std::make_unique<MemorySource>(std::move(bytes)), expectedCrc);
}

BundleOpenResult BundleReader::OpenStream(ReadableStream& stream, uint32_t expectedCrc) {
  // The length is taken once, here, and the bundle is expected to start at position 0 of the
  // stream.
  int64_t length = stream.Length();
  if (length < 0) return {nullptr, "Bundle stream has no length"};
  return Open(std::make_unique<StreamSource>(stream, 0, static_cast<uint64_t>(length)), expectedCrc);
}

std::string BundleReader::Parse(uint32_t expectedCrc) {
  ByteSource& src = *source_;
  uint8_t header[BundleFormat::HeaderSize];
  if (src.Size() < BundleFormat::HeaderSize || !src.ReadAt(0, header, sizeof header))
    return "Bundle is truncated: no complete header";
  if (!std::equal(header, header + 4, BundleFormat::Magic)) return "Not a bundle: bad magic";
  version_ = static_cast<uint32_t>(GetLE(header + 4, 4));
  if (version_ == 0) return "Bad bundle format version 0";
  if (version_ > BundleFormat::Version)
    return "Bundle format version " + std::to_string(version_) + " is newer than the supported version " +
           std::to_string(BundleFormat::Version);
  uint64_t count = GetLE(header + 8, 4);
  uint64_t content = GetLE(header + 12, 8);
  crc_ = static_cast<uint32_t>(GetLE(header + BundleFormat::CrcOffset, 4));
  // The size is known to be at least the header size, so the subtraction cannot wrap, and neither
  // can `end` below. Bytes after the content are allowed and ignored.
  if (content > src.Size() - BundleFormat::HeaderSize)
    return "Bundle is truncated: " + std::to_string(src.Size()) + " bytes of " +
           std::to_string(content + BundleFormat::HeaderSize);
  const uint64_t end = BundleFormat::HeaderSize + content;

  // CRC of the whole content before anything in it is believed.
  {
    // Hashing in pieces of at most 64 KiB keeps memory use flat for large bundles. With no content
    // the buffer is empty and the loop does not run.
    std::vector<uint8_t> chunk(std::min<uint64_t>(content, 64 * 1024));
    uLong crc = crc32(0L, Z_NULL, 0);
    for (uint64_t pos = BundleFormat::HeaderSize; pos < end;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), end - pos));
      if (!src.ReadAt(pos, chunk.data(), n)) return "Bundle cannot be read";
      crc = crc32(crc, chunk.data(), static_cast<uInt>(n));
      pos += n;
    }
    if (crc != crc_) return "Bundle CRC mismatch: stored " + Hex(crc_) + ", content " + Hex(static_cast<uint32_t>(crc));
    if (expectedCrc != 0 && expectedCrc != crc_)
      return "Bundle CRC mismatch: expected " + Hex(expectedCrc) + ", bundle has " + Hex(crc_);
  }

  Cursor in(src, BundleFormat::HeaderSize, end);
  if (!in.Text(name_) || name_.empty()) return "Bundle name is corrupt";
  // Each record takes at least 24 bytes, so 240 bytes of content can hold no more than 10. Without
  // this limit a corrupt count could make the resize below ask for billions of entries.
  if (count > content / BundleFormat::MinEntryRecordSize) return "Bundle entry table is corrupt: entry count";
  entries_.resize(count);
  for (BundleEntry& e : entries_) {
    uint64_t parent;
    if (!in.Int(parent, 4) || !in.Int(e.offset, 8) || !in.Int(e.size, 8) || !in.Text(e.name) || !in.Text(e.type))
      return "Bundle entry table is truncated";
    e.parent = static_cast<uint32_t>(parent);
    if (e.name.empty() || e.type.empty()) return "Bundle entry table is corrupt: empty name or type";
  }
  // The table ends where the cursor stopped, so no entry may start before this point, inside the
  // header or the table.
  const uint64_t dataStart = in.pos();
  subs_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const BundleEntry& e = entries_[i];
    // The order matters: `end - e.offset` is only meaningful once the offset is known not to
    // exceed `end`. With `end` 1000 and offset 900, size 100 passes and 101 fails.
    if (e.offset < dataStart || e.offset > end || e.size > end - e.offset)
      return "Bundle entry '" + e.name + "' lies outside the bundle";
    if (e.IsMain()) {
      // Names must be unique among main objects only; sub-objects are not entered in the map and
      // may repeat a name.
      if (!byName_.emplace(e.name, i).second) return "Bundle entry '" + e.name + "' is stored twice";
      mains_.push_back(i);
    } else {
      // A parent may come later in the table than its sub-object, since all records were read by
      // the loop above. It must itself be a main object, so nesting is one level deep.
      if (e.parent >= count || !entries_[e.parent].IsMain())
        return "Bundle entry '" + e.name + "' has a bad parent";
      subs_[e.parent].push_back(i);
    }
  }
  return {};
}

int64_t BundleReader::FindMain(std::string_view name) const {
  // The transparent hash lets the view be looked up without building a string. The signed 64-bit
  // result holds every u32 index and still leaves room for -1.
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : static_cast<int64_t>(it->second);
}

std::span<const uint32_t> BundleReader::SubEntries(uint32_t main) const {
  if (main >= subs_.size()) return {};
  // The span points into the reader and must not outlive it.
  return subs_[main];
}

bool BundleReader::ReadEntry(uint32_t index, std::vector<uint8_t>& out) {
  if (index >= entries_.size()) return false;
  const BundleEntry& e = entries_[index];
  out.resize(static_cast<size_t>(e.size));
  // Parse has already proved that offset and size lie inside the bundle, so no range check is
  // repeated here.
  return source_->ReadAt(e.offset, out.data(), out.size());
}

}  // namespace Engine
