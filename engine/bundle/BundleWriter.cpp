/*
 * Collects named entries in memory and lays them out as one bundle image. Entries are checked as
 * they are added, so the final step can write without failing on their contents: it works out the
 * exact size, fills header, table and data in one pass, and puts the CRC in last. Main objects
 * must be added before their sub-objects, which refer to them by the returned index.
 */
#include "engine/bundle/BundleWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Engine {

namespace {

// Writes little-endian fields into a buffer sized up front.
struct Out {
  // Nothing here checks bounds: the size computed in Finish must match what is written byte for
  // byte.
  uint8_t* p;
  void U16(uint16_t v) { Le(v, 2); }
  void U32(uint32_t v) { Le(v, 4); }
  void U64(uint64_t v) { Le(v, 8); }
  void Bytes(const void* src, size_t n) {
    // An empty vector may hand out a null pointer, which memcpy does not allow even for zero
    // bytes.
    if (n > 0) std::memcpy(p, src, n);
    p += n;
  }
  void Text(const std::string& s) {
    // The cast loses nothing, because CheckText has capped every name and type at 65535 bytes.
    U16(static_cast<uint16_t>(s.size()));
    Bytes(s.data(), s.size());
  }

 private:
  void Le(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
  }
};

void CheckText(const std::string& s, const char* what) {
  if (s.empty() || s.size() > BundleFormat::MaxNameLength || s.find('\0') != std::string::npos)
    throw std::invalid_argument(std::string("Bad bundle ") + what + ": '" + s.substr(0, 64) + "'");
}

}  // namespace

BundleWriter::BundleWriter(std::string bundleName) : name_(std::move(bundleName)) {
  CheckText(name_, "name");
}

uint32_t BundleWriter::Add(std::string name, std::string type, std::vector<uint8_t> data) {
  // Only main objects are compared, so a sub-object may share a name with any entry.
  for (const BundleEntry& e : entries_)
    if (e.IsMain() && e.name == name) throw std::invalid_argument("Duplicate bundle entry: '" + name + "'");
  return Push(BundleFormat::NoParent, std::move(name), std::move(type), std::move(data));
}

uint32_t BundleWriter::AddSub(uint32_t parent, std::string name, std::string type, std::vector<uint8_t> data) {
  if (parent >= entries_.size() || !entries_[parent].IsMain())
    throw std::invalid_argument("Sub-object parent is not a main object: '" + name + "'");
  return Push(parent, std::move(name), std::move(type), std::move(data));
}

uint32_t BundleWriter::Push(uint32_t parent, std::string name, std::string type, std::vector<uint8_t> data) {
  CheckText(name, "entry name");
  CheckText(type, "entry type");
  // The last index must stay below NoParent, the value that marks a main object.
  if (entries_.size() >= BundleFormat::NoParent) throw std::invalid_argument("Too many bundle entries");
  BundleEntry e;
  e.name = std::move(name);
  e.type = std::move(type);
  e.parent = parent;
  e.size = data.size();
  // The two lists run in parallel: data_[i] holds the bytes of entries_[i]. The entry's offset
  // stays 0, since Finish works offsets out as it writes.
  entries_.push_back(std::move(e));
  data_.push_back(std::move(data));
  return static_cast<uint32_t>(entries_.size() - 1);
}

std::vector<uint8_t> BundleWriter::Finish() const {
  // For bundle "ui" with one 5-byte entry "a" of type "TextAsset", the table is 2 + 2 + 24 + 1 + 9
  // = 38 bytes, so the data starts at 24 + 38 = 62 and the image is 67 bytes long.
  uint64_t table = 2 + name_.size();
  for (const BundleEntry& e : entries_) table += BundleFormat::MinEntryRecordSize + e.name.size() + e.type.size();
  uint64_t dataSize = 0;
  for (const auto& d : data_) dataSize += d.size();

  std::vector<uint8_t> bytes(BundleFormat::HeaderSize + table + dataSize);
  Out out{bytes.data()};
  out.Bytes(BundleFormat::Magic, 4);
  out.U32(BundleFormat::Version);
  out.U32(static_cast<uint32_t>(entries_.size()));
  out.U64(table + dataSize);
  out.U32(0);  // CRC, filled last
  out.Text(name_);
  uint64_t offset = BundleFormat::HeaderSize + table;
  for (const BundleEntry& e : entries_) {
    out.U32(e.parent);
    out.U64(offset);
    out.U64(e.size);
    out.Text(e.name);
    out.Text(e.type);
    offset += e.size;
  }
  // Must follow the same order as the table loop, which assigned the offsets by adding up sizes.
  for (const auto& d : data_) out.Bytes(d.data(), d.size());

  uLong crc = crc32(0L, Z_NULL, 0);
  const uint8_t* p = bytes.data() + BundleFormat::HeaderSize;
  for (uint64_t left = bytes.size() - BundleFormat::HeaderSize; left > 0;) {
    // zlib takes the length as a uInt, so larger content is fed in pieces of at most 1 GiB.
    uInt n = static_cast<uInt>(std::min<uint64_t>(left, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    left -= n;
  }
  // The CRC covers only what follows the header, so writing it into the header does not change it.
  Out{bytes.data() + BundleFormat::CrcOffset}.U32(static_cast<uint32_t>(crc));
  return bytes;
}

}  // namespace Engine
