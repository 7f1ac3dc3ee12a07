// Opens a bundle container and reads its entries. Opening checks the header, the format version,
// the CRC of the content and every table record, so a truncated or corrupt bundle is an error
// before any entry is touched.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/bundle/BundleFormat.h"
#include "engine/bundle/ByteSource.h"

namespace Engine {

class BundleReader;

struct BundleOpenResult {
  std::unique_ptr<BundleReader> reader;  // none on failure
  std::string error;                     // empty on success
  explicit operator bool() const { return reader != nullptr; }
};

class BundleReader {
 public:
  // ---- opening ----
  // `expectedCrc` 0 skips the comparison with the caller's check value; the stored CRC is always verified.
  static BundleOpenResult Open(std::unique_ptr<ByteSource> source, uint32_t expectedCrc = 0);
  static BundleOpenResult OpenFile(const std::string& path, uint64_t offset = 0, uint32_t expectedCrc = 0);
  static BundleOpenResult OpenMemory(std::vector<uint8_t> bytes, uint32_t expectedCrc = 0);
  static BundleOpenResult OpenStream(ReadableStream& stream, uint32_t expectedCrc = 0);  // stream outlives the reader

  // ---- contents ----
  const std::string& Name() const { return name_; }
  uint32_t Crc() const { return crc_; }
  uint32_t FormatVersion() const { return version_; }
  const std::vector<BundleEntry>& Entries() const { return entries_; }
  std::span<const uint32_t> MainEntries() const { return mains_; }    // in stored order
  int64_t FindMain(std::string_view name) const;                       // -1 when absent
  std::span<const uint32_t> SubEntries(uint32_t main) const;          // in stored order

  // Reads an entry's bytes into `out` (capacity kept); false on an I/O failure of the source.
  bool ReadEntry(uint32_t index, std::vector<uint8_t>& out);

 private:
  BundleReader() = default;
  std::string Parse(uint32_t expectedCrc);

  std::unique_ptr<ByteSource> source_;
  std::string name_;
  uint32_t crc_ = 0;
  uint32_t version_ = 0;
  std::vector<BundleEntry> entries_;
  std::vector<uint32_t> mains_;
  std::vector<std::vector<uint32_t>> subs_;  // per entry; empty for sub-objects
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> byName_;
};

}  // namespace Engine
