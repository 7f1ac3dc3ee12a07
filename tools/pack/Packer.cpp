/*
 * Builds the bundles of a content folder, describes them in one manifest per package, and lays the
 * result out twice, as a server tree and as a packaged folder. Pack works in two phases: the first
 * gathers bundles, manifests and version data as named byte blocks in one list, the second writes
 * that same list to both places. Helpers report trouble by throwing, so a failure in the second
 * phase leaves the files written before it in place.
 */
#include "tools/pack/Packer.h"

#include <algorithm>
#include <stdexcept>

#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"
#include "assets/ManifestData.h"
#include "assets/VersionData.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "tools/pack/BundleBuilder.h"
#include "tools/pack/Content.h"

namespace CorvanePack {

namespace {

using namespace LumoAsset;

constexpr const char* kVersionData = "localversion.buffer";
const std::string kVersionList = "remoteversion.buffer";
const std::string kBundleList(StreamBundlesData::fileName);
const std::string kPackagedExt(StreamBundlesData::fileExt);

struct OutFile {
  std::string name;  // relative to the build-target folder (server: inside the version folder)
  std::vector<uint8_t> bytes;
};

// Works for any record with a WriteData(BufferWriter&) method; the manifest, version data and
// lists all pass through here.
template <class T>
std::vector<uint8_t> Encode(T& record) {
  BufferWriter writer(4096);
  record.WriteData(writer);
  return writer.TakeBytes();
}

// The match is exact and case-sensitive. An unlisted name throws, which ends Pack before its write
// phase.
AssetType KindOf(const std::string& kind) {
  static const std::pair<const char*, AssetType> kinds[] = {
      {"Raw", AssetType::Raw},         {"TextFile", AssetType::TextFile}, {"DataAsset", AssetType::DataAsset},
      {"Node", AssetType::Node},       {"Scene", AssetType::Scene},       {"AudioClip", AssetType::AudioClip},
      {"Sprite", AssetType::Sprite},   {"Texture", AssetType::Texture},
  };
  for (const auto& [name, type] : kinds)
    if (kind == name) return type;
  throw std::runtime_error("unknown asset type " + kind);
}

// Matching is exact here too, but every other name, the empty one included, maps to Uncompressed,
// where KindOf would throw.
CompressType CompressOf(const std::string& name) {
  if (name == "LZMA") return CompressType::LZMA;
  if (name == "LZ4") return CompressType::LZ4;
  return CompressType::Uncompressed;
}

// Joins name under base and turns the empty result that Join gives for a refused name into an
// exception. Target folders, version folders and single files all get their paths this way.
std::string Folder(const std::string& base, const std::string& name) {
  std::optional<std::string> joined = Engine::Paths::Join(base, name);
  if (!joined) throw std::runtime_error("unsafe name \"" + name + "\"");
  return *joined;
}

std::string WriteOut(const std::string& folder, const OutFile& file) {
  std::string path = Folder(folder, file.name);
  // The parent is cut from the joined path rather than taken from folder, so a name with a slash
  // gets its subfolder: "ui/a" under "out/1.0" creates "out/1.0/ui".
  std::string parent = path.substr(0, path.rfind('/'));
  if (Engine::IoResult made = Engine::Files::CreateDirectories(parent); !made)
    throw std::runtime_error("cannot create " + parent + ": " + made.error);
  if (Engine::IoResult wrote = Engine::Files::WriteAll(path, file.bytes); !wrote)
    throw std::runtime_error("cannot write " + path + ": " + wrote.error);
  return path;
}

// The server's list keeps the versions published before; a new one goes last (newest), a
// version packed again keeps its place.
VersionCollectionData ServerVersions(const std::string& listPath, const std::string& version) {
  VersionCollectionData list;
  // A missing list counts as a first publish and starts empty. A list that exists but cannot be
  // read or decoded stops the run, since going on would replace it and drop the versions it names.
  if (Engine::Files::IsFile(listPath)) {
    Engine::ReadResult read = Engine::Files::ReadAll(listPath);
    if (!read) throw std::runtime_error("cannot read " + listPath + ": " + read.error);
    try {
      BufferReader reader(read.bytes);
      list.ReadData(reader);
    } catch (const std::exception& e) {
      throw std::runtime_error("the existing version list " + listPath + " does not decode: " + e.what());
    }
  }
  // With 1.0 and 1.1 listed, packing 1.2 gives 1.0, 1.1, 1.2, while packing 1.0 again leaves the
  // list as it was.
  if (std::find(list.versions.begin(), list.versions.end(), version) == list.versions.end())
    list.versions.push_back(version);
  return list;
}

}  // namespace

std::vector<std::string> Pack(const PackOptions& options) {
  // The target has to be a single folder level, so "a/b" is refused by the slash test whatever
  // IsSafeName makes of it.
  if (!Engine::Paths::IsSafeName(options.buildTarget) || options.buildTarget.find('/') != std::string::npos)
    throw std::runtime_error("build target \"" + options.buildTarget + "\" is not a plain folder name");
  Content content = LoadContent(options.contentFolder);

  // ---- build everything in memory
  std::vector<OutFile> versioned;  // bundles, manifests, version data
  VersionData versionData;
  versionData.version = content.version;
  size_t total = 0, done = 0;
  // Counted ahead of the build so that the first progress line can already show the total, as in
  // "[1/12]".
  for (const ContentPackage& p : content.packages) total += p.bundles.size();

  for (const ContentPackage& package : content.packages) {
    ManifestData manifest;
    manifest.version = content.version;
    for (const ContentBundle& bundle : package.bundles) {
      BuiltBundle built = BuildBundle(content.folder, bundle);
      ++done;
      if (options.progress)
        options.progress("[" + std::to_string(done) + "/" + std::to_string(total) + "] " + bundle.name + " (" +
                         std::to_string(built.length) + " bytes)");
      // The manifest and each asset of this bundle point at this one shared record.
      auto data = std::make_shared<BundleData>();
      data->bundleName = bundle.name;
      data->raw = bundle.raw;
      data->compress = CompressOf(bundle.compress);
      data->enCode = bundle.encode;
      // These four values describe the built result, so they can only be filled in after
      // BuildBundle.
      data->hash = built.hash;
      data->length = built.length;
      data->bundleHash = built.bundleHash;
      data->bundleCrc = built.bundleCrc;
      data->dependence = bundle.dependencies;
      manifest.bundles.push_back(data);
      for (const ContentAsset& a : bundle.assets) {
        auto asset = std::make_shared<AssetData>();
        asset->path = a.path;
        asset->type = KindOf(a.type);
        asset->guid = a.guid;
        // Repeated tags are dropped and the first-seen order is kept: a, b, a becomes a, b.
        for (const std::string& tag : a.tags)
          if (std::find(asset->tags.begin(), asset->tags.end(), tag) == asset->tags.end()) asset->tags.push_back(tag);
        asset->bundle = data;
        manifest.assets.push_back(asset);
      }
      // The stored bytes are moved, not copied, so built.stored must not be read after this.
      versioned.push_back({bundle.name, std::move(built.stored)});
    }
    PackageData pkg;
    pkg.name = package.name;
    pkg.description = package.description;
    pkg.tags = package.tags;
    versionData.pkgs.push_back(pkg);
    // Encoded once the package's last bundle is recorded; the manifest itself lives only for this
    // pass of the loop.
    versioned.push_back({"manifest_" + package.name + ".buffer", Encode(manifest)});
  }
  // Last in the list, so in each folder it is written after the bundles and manifests of the
  // packages it names.
  versioned.push_back({kVersionData, Encode(versionData)});

  const std::string serverTarget = Folder(options.serverFolder, options.buildTarget);
  const std::string serverVersion = Folder(serverTarget, content.version);
  const std::string packagedTarget = Folder(options.packagedFolder, options.buildTarget);
  // The old server list is read before the first WriteOut, so one that does not decode stops the
  // run ahead of any output.
  VersionCollectionData serverList = ServerVersions(Folder(serverTarget, kVersionList), content.version);
  // Unlike the server's list, this one starts fresh and names just the version being packed.
  VersionCollectionData packagedList;
  packagedList.versions.push_back(content.version);
  StreamBundlesData bundleList;
  // Names are listed as they appear on disk, with the extension added: "localversion.buffer"
  // becomes "localversion.buffer.bytes". The version list is not in versioned, so it is not
  // listed.
  for (const OutFile& f : versioned) bundleList.fileNames.push_back(f.name + kPackagedExt);
  bundleList.version = content.version;

  // ---- write: files first, the lists that name them last
  std::vector<std::string> written;
  for (const OutFile& f : versioned) written.push_back(WriteOut(serverVersion, f));
  written.push_back(WriteOut(serverTarget, {kVersionList, Encode(serverList)}));
  for (const OutFile& f : versioned) written.push_back(WriteOut(packagedTarget, {f.name + kPackagedExt, f.bytes}));
  written.push_back(WriteOut(packagedTarget, {kVersionList + kPackagedExt, Encode(packagedList)}));
  // kBundleList is used without kPackagedExt because the name already ends in the packaged
  // extension.
  written.push_back(WriteOut(packagedTarget, {kBundleList, Encode(bundleList)}));
  return written;
}

}  // namespace CorvanePack
