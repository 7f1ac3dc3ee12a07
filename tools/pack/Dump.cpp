/*
 * Describes one packed file as JSON. The file name picks the decoder for version, bundle list and
 * manifest files; other files are tested for a bundle container by their first bytes, and what
 * remains is reported as raw with its length and MD5. A file that matches a name or a container
 * magic but cannot be read raises an error instead of being shown as raw.
 */
#include "tools/pack/Dump.h"

#include <stdexcept>

#include "assets/AssetEncrypt.h"
#include "assets/BufferReader.h"
#include "assets/ManifestData.h"
#include "assets/VersionData.h"
#include "engine/bundle/BundleReader.h"
#include "engine/io/Files.h"
#include "assets/AssetsHelper.h"

namespace CorvanePack {

namespace {

using Json = nlohmann::ordered_json;
using namespace LumoAsset;

// T has to be default constructible and fill itself through ReadData; a failure there surfaces as
// an exception that DumpFile prefixes with the path.
template <class T>
T Decode(const std::vector<uint8_t>& bytes) {
  BufferReader reader(bytes);
  T record;
  record.ReadData(reader);
  return record;
}

const char* CompressName(CompressType c) {
  switch (c) {
    case CompressType::LZMA: return "LZMA";
    case CompressType::LZ4: return "LZ4";
    case CompressType::Uncompressed: return "Uncompressed";
  }
  // The value comes from a file and may match none of the cases.
  return "?";
}

Json Packages(const std::vector<PackageData>& pkgs) {
  Json out = Json::array();
  for (const PackageData& p : pkgs) out.push_back({{"name", p.name}, {"description", p.description}, {"tags", p.tags}});
  return out;
}

Json Manifest(const ManifestData& m) {
  Json assets = Json::array(), bundles = Json::array();
  for (const auto& a : m.assets)
    assets.push_back({{"path", a->path}, {"type", static_cast<int>(a->type)}, {"guid", a->guid}, {"tags", a->tags},
                      {"bundleName", a->bundleName()}});
  for (const auto& b : m.bundles)
    bundles.push_back({{"bundleName", b->bundleName}, {"raw", b->raw}, {"compress", CompressName(b->compress)},
                       {"enCode", b->enCode}, {"hash", b->hash}, {"length", b->length},
                       {"bundleHash", b->bundleHash}, {"bundleCrc", b->bundleCrc},
                       {"assets", b->assets.items()},
                       {"dependence", b->dependence}});
  return {{"kind", "manifest"}, {"version", m.version}, {"assets", assets}, {"bundles", bundles}};
}

// Main and sub entries are both indexes into the one Entries() list, so each sub-object is looked
// up there and nested under its main entry.
Json Container(Engine::BundleReader& r, const char* stored) {
  Json entries = Json::array();
  for (uint32_t main : r.MainEntries()) {
    const Engine::BundleEntry& e = r.Entries()[main];
    Json subs = Json::array();
    for (uint32_t s : r.SubEntries(main)) {
      const Engine::BundleEntry& se = r.Entries()[s];
      subs.push_back({{"name", se.name}, {"type", se.type}, {"size", se.size}});
    }
    entries.push_back({{"name", e.name}, {"type", e.type}, {"size", e.size}, {"subObjects", subs}});
  }
  return {{"kind", "bundle"}, {"stored", stored}, {"name", r.Name()}, {"formatVersion", r.FormatVersion()},
          {"crc", r.Crc()}, {"entries", entries}};
}

// A bundle container stored plain, or scrambled with code 1 or 3; none when it is none of them.
Json TryContainer(const std::vector<uint8_t>& bytes) {
  auto magicAt = [&](const std::vector<uint8_t>& b, size_t at) {
    // The length test comes first, so a file shorter than at + 4 bytes is a mismatch and is not
    // read past its end.
    return b.size() >= at + 4 && std::equal(Engine::BundleFormat::Magic, Engine::BundleFormat::Magic + 4,
                                            reinterpret_cast<const char*>(b.data() + at));
  };
  // By now the magic has matched, so a failure to open is an error to report and not a reason to
  // try the next form.
  auto open = [](std::vector<uint8_t> plain, const char* stored) {
    Engine::BundleOpenResult r = Engine::BundleReader::OpenMemory(std::move(plain));
    if (!r) throw std::runtime_error(std::string("bundle (") + stored + "): " + r.error);
    return Container(*r.reader, stored);
  };
  if (magicAt(bytes, 0)) return open(bytes, "plain");
  bool xorMagic = bytes.size() >= 4;
  // Code 1 is recognized without decoding the file: each of the first four bytes is XORed with its
  // index. A magic byte 0x42 at index 1, for instance, is stored as 0x43. Files under four bytes
  // skip the loop.
  for (size_t i = 0; xorMagic && i < 4; ++i) xorMagic = (bytes[i] ^ i) == uint8_t(Engine::BundleFormat::Magic[i]);
  if (xorMagic) return open(DefaultAssetStreamEncrypt().Decode({}, bytes), "code 1");
  OffsetAssetStreamEncrypt offset;
  // A match also proves that the file is longer than the offset, so the iterator below stays in
  // range. The bytes before the magic are dropped and the rest is the plain container.
  if (magicAt(bytes, static_cast<size_t>(offset.GetOffset({}))))
    return open(std::vector<uint8_t>(bytes.begin() + offset.GetOffset({}), bytes.end()), "code 3");
  // Null tells DumpFile to report the file as raw.
  return nullptr;
}

}  // namespace

Json DumpFile(const std::string& path) {
  Engine::ReadResult read = Engine::Files::ReadAll(path);
  if (!read) throw std::runtime_error("cannot read " + path + ": " + read.error);
  std::string name = path.substr(path.rfind('/') + 1);
  // Packaged copies carry an extra extension, which is removed so that they match the same names
  // as the server's files. The bundle list's own name is left whole because it is compared in full
  // below.
  if (name != StreamBundlesData::fileName && name.ends_with(StreamBundlesData::fileExt))
    name.resize(name.size() - StreamBundlesData::fileExt.size());
  // Covers the named files only; container errors arise after this block and keep their own text.
  try {
    if (name == "remoteversion.buffer")
      return {{"kind", "versionList"}, {"versions", Decode<VersionCollectionData>(read.bytes).versions}};
    if (name == "localversion.buffer") {
      VersionData v = Decode<VersionData>(read.bytes);
      return {{"kind", "versionData"}, {"version", v.version}, {"pkgs", Packages(v.pkgs)}};
    }
    if (name == StreamBundlesData::fileName) {
      StreamBundlesData list = Decode<StreamBundlesData>(read.bytes);
      // A list without a version shows null, so the key is present either way.
      return {{"kind", "bundleList"},
              {"version", list.version ? Json(*list.version) : Json(nullptr)},
              {"fileNames", list.fileNames}};
    }
    if (name.starts_with("manifest_") && name.ends_with(".buffer")) return Manifest(Decode<ManifestData>(read.bytes));
  } catch (const std::exception& e) {
    throw std::runtime_error(path + " does not decode: " + e.what());
  }
  if (Json bundle = TryContainer(read.bytes); !bundle.is_null()) return bundle;
  // Length and MD5 are those of the file as stored, so for a scrambled raw bundle they correspond
  // to the manifest's length and hash, not to its bundleHash.
  return {{"kind", "raw"}, {"length", read.bytes.size()}, {"md5", LumoAsset::AssetsHelper::ToHashString(read.bytes)}};
}

}  // namespace CorvanePack
