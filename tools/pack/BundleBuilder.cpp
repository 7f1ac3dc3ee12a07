/*
 * Turns one bundle description into the bytes to store and the checksums that describe them. The
 * plain bytes come first, either a single raw file or a container filled asset by asset; their
 * hash and CRC are taken before scrambling, the stored hash and length after it. Helpers throw
 * with the asset's path and BuildBundle puts the bundle's name in front. It relies on the checks
 * made when the content description was loaded, such as a raw bundle having exactly one asset.
 */
#include "tools/pack/BundleBuilder.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <stdexcept>

#include "assets/AssetEncrypt.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "assets/AssetsHelper.h"

namespace CorvanePack {

namespace {

std::vector<uint8_t> ReadAsset(const std::string& folder, const ContentAsset& asset) {
  std::optional<std::string> file = Engine::Paths::Join(folder, asset.path);
  if (!file) throw std::runtime_error("asset \"" + asset.path + "\": path leaves the content folder");
  Engine::ReadResult read = Engine::Files::ReadAll(*file);
  if (!read) throw std::runtime_error("asset \"" + asset.path + "\": " + read.error);
  // The bytes are a member of read, which a plain return would copy; hence the explicit move.
  return std::move(read.bytes);
}

nlohmann::ordered_json RequireJson(const ContentAsset& asset, const std::vector<uint8_t>& bytes) {
  // The last argument turns parse exceptions off, so bad input gives a discarded value and the
  // error below can name the asset.
  auto doc = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw std::runtime_error("asset \"" + asset.path + "\": not a JSON object");
  return doc;
}

// A data asset's stored form names its registered type: {"type": "...", "data": {...}}.
std::string DataTypeOf(const ContentAsset& asset, const nlohmann::ordered_json& doc) {
  // The type test precedes get, which would throw its own error on a non-string.
  auto it = doc.find("type");
  if (it == doc.end() || !it->is_string() || it->get<std::string>().empty())
    throw std::runtime_error("asset \"" + asset.path + "\": a data asset needs a \"type\" string");
  return it->get<std::string>();
}

// Width and height from a PNG file's IHDR chunk.
Engine::PixelSize PngSize(const ContentAsset& asset, const std::vector<uint8_t>& b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature takes bytes 0 to 7, the chunk length 8 to 11, the chunk type 12 to 15, width 16
  // to 19 and height 20 to 23, so 24 bytes are the least that can be read. The size test has to
  // stay first, as it guards the reads after it.
  if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) || std::string(b.begin() + 12, b.begin() + 16) != "IHDR")
    throw std::runtime_error("asset \"" + asset.path + "\": not a PNG file");
  // PNG stores numbers with the high byte first: 00 00 01 00 gives 256. Each byte is widened
  // before the shift so that a high byte of 0x80 or more does not overflow an int.
  auto be = [&](size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
  };
  return {be(16), be(20)};
}

// "Assets/UI/icon.png" gives "icon". Without a slash, npos + 1 wraps to 0 and the whole path is
// the name; a name whose only dot is its first character is kept whole.
std::string StemOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void AddAsset(Engine::BundleWriter& w, const ContentAsset& asset, std::vector<uint8_t> bytes) {
  using namespace Engine::ObjectTypes;
  const std::string& kind = asset.type;
  if (kind == "TextFile") {
    w.Add(asset.path, std::string(TextAsset), std::move(bytes));
  } else if (kind == "AudioClip") {
    w.Add(asset.path, std::string(AudioClip), std::move(bytes));
  } else if (kind == "DataAsset" || kind == "Node" || kind == "Scene") {
    // The document is parsed for checking and for the type name; the entry receives the file's
    // bytes unchanged.
    nlohmann::ordered_json doc = RequireJson(asset, bytes);
    std::string type = kind == "DataAsset" ? DataTypeOf(asset, doc) : std::string(kind == "Node" ? Template : Scene);
    w.Add(asset.path, std::move(type), std::move(bytes));
  } else if (kind == "Texture" || kind == "Sprite") {
    Engine::PixelSize size = PngSize(asset, bytes);
    // The entry holds the encoded size, not the PNG's bytes. A sprite gets a sub-object under the
    // same texture entry, named after the file.
    uint32_t main = w.Add(asset.path, std::string(Texture2D), size.Encode());
    if (kind == "Sprite") w.AddSub(main, StemOf(asset.path), std::string(Sprite), size.Encode());
  } else {
    throw std::runtime_error("asset \"" + asset.path + "\": type " + kind + " cannot go into a bundle");
  }
}

std::unique_ptr<LumoAsset::IAssetEncrypt> Scrambler(int32_t code) {
  // ReadBundle accepts the same three codes and the dump recognizes them again, so a new code has
  // to be added in all three places.
  switch (code) {
    case 0: return std::make_unique<LumoAsset::NoneAssetStreamEncrypt>();
    case 1: return std::make_unique<LumoAsset::DefaultAssetStreamEncrypt>();
    case 3: return std::make_unique<LumoAsset::OffsetAssetStreamEncrypt>();
    default: throw std::runtime_error("no scrambler for code " + std::to_string(code));
  }
}

}  // namespace

BuiltBundle BuildBundle(const std::string& contentFolder, const ContentBundle& bundle) {
  try {
    BuiltBundle out;
    std::vector<uint8_t> plain;
    if (bundle.raw) {
      plain = ReadAsset(contentFolder, bundle.assets.front());
      // The inner call returns zlib's starting value for a CRC.
      out.bundleCrc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), plain.data(), static_cast<uInt>(plain.size())));
    } else {
      Engine::BundleWriter writer(bundle.name);
      for (const ContentAsset& asset : bundle.assets) AddAsset(writer, asset, ReadAsset(contentFolder, asset));
      plain = writer.Finish();
      // The container's CRC is read back from its header, low byte first: 78 56 34 12 gives
      // 0x12345678.
      for (int i = 0; i < 4; ++i) out.bundleCrc |= uint32_t(plain[Engine::BundleFormat::CrcOffset + i]) << (8 * i);
    }
    // Has to precede the next step, which moves the plain bytes away.
    out.bundleHash = LumoAsset::AssetsHelper::ToHashString(plain);
    out.stored = Scrambler(bundle.encode)->Encode(bundle.name, std::move(plain));
    out.hash = LumoAsset::AssetsHelper::ToHashString(out.stored);
    out.length = static_cast<int64_t>(out.stored.size());
    return out;
  } catch (const std::exception& e) {
    throw std::runtime_error("bundle \"" + bundle.name + "\": " + e.what());
  }
}

}  // namespace CorvanePack
