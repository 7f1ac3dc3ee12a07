// The bundle container's on-disk layout: a fixed header, the bundle name, an entry table and the
// entry data. All integers are little-endian; every offset is relative to the start of the bundle,
// so a bundle reads the same at any byte offset inside a file, from a stream or from memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// ---- header ----------------------------------------------------------------------------
//   0  char[4] magic "CVBN"
//   4  u32     format version
//   8  u32     entry count
//  12  u64     content size: everything after the header
//  20  u32     CRC32 (zlib) of the content
//  24  content: u16 name length, bundle name, entry table, entry data
//
// Entry table record:
//   u32 parent index (NoParent for a main object), u64 data offset, u64 data size,
//   u16 name length, name, u16 type length, type
namespace BundleFormat {
inline constexpr char Magic[4] = {'C', 'V', 'B', 'N'};
inline constexpr uint32_t Version = 1;  // a reader refuses anything newer
inline constexpr uint32_t HeaderSize = 24;
inline constexpr uint32_t CrcOffset = 20;
inline constexpr uint32_t NoParent = 0xFFFFFFFFu;
inline constexpr uint32_t MinEntryRecordSize = 4 + 8 + 8 + 2 + 2;
inline constexpr size_t MaxNameLength = 0xFFFF;
}  // namespace BundleFormat

// One object stored in a bundle. Sub-objects name their main object by `parent`.
struct BundleEntry {
  std::string name;
  std::string type;     // object type name, e.g. "TextAsset", "Template", a data-asset type
  uint32_t parent = BundleFormat::NoParent;
  uint64_t offset = 0;  // from the bundle start
  uint64_t size = 0;

  bool IsMain() const { return parent == BundleFormat::NoParent; }
};

}  // namespace Engine
