/*
 * Packs a small content folder into temporary server and packaged folders, then reads the results
 * back through the decoders and bundle reader to compare them with the input. FixtureDescription
 * and WriteFixture supply the input, PackNow runs the packer, and Read, Decode and Unscramble turn
 * stored files back into records and plain bytes. Tests that need other content overwrite
 * content.json and pack again. The expected values lean on the order of packages, bundles and
 * assets in the description, so reordering it breaks tests that address them by index.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "assets/AssetEncrypt.h"
#include "assets/BufferReader.h"
#include "assets/ManifestData.h"
#include "assets/VersionData.h"
#include "engine/bundle/BundleReader.h"
#include "engine/io/Files.h"
#include "tests/common/TempFolder.h"
#include "tools/pack/Dump.h"
#include "assets/AssetsHelper.h"
#include "tools/pack/Packer.h"

namespace fs = std::filesystem;
using namespace LumoAsset;
using Json = nlohmann::ordered_json;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Makes just enough of a PNG for its size to be read: signature, header chunk, then zeros. The 33
// bytes are 8 of signature, 4 of length, 4 of chunk name, 13 of header data and 4 of checksum,
// which stays zero. There is no image data.
std::vector<uint8_t> Png(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores these numbers with the high byte first, so 64 becomes 0, 0, 0, 64.
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
  b.resize(33, 0);
  return b;
}

// Replaces a file that already exists, which lets a test swap content.json between two packs. The
// stream is a temporary, so the file is flushed and closed when the statement ends and can be read
// right after.
void Put(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<uint8_t> Read(const fs::path& file) {
  Engine::ReadResult r = Engine::Files::ReadAll(file.string());
  // A failed read marks the test as failed but does not stop it, so callers go on with whatever
  // bytes came back.
  EXPECT_TRUE(r) << file << ": " << r.error;
  return r.bytes;
}

// T needs a default constructor and a ReadData that takes the reader. Bytes left over after the
// record are not checked.
template <class T>
T Decode(const std::vector<uint8_t>& bytes) {
  BufferReader reader(bytes);
  T record;
  record.ReadData(reader);
  return record;
}

// The length of this text, 18 bytes, is part of the progress line that WritesBothLayouts expects.
const std::vector<uint8_t> kAot = Bytes("aot metadata bytes");
const std::vector<uint8_t> kGame = Bytes("game module bytes");

// Two packages: code assets in raw bundles (codes 1 and 3), a plain bundle another depends on,
// a scrambled one, and an offset-scrambled bundle in the second package.
Json FixtureDescription() {
  // Some oddities here are inputs to tests: hot_game repeats a tag to show that duplicates are
  // dropped, most assets have no guid so that one has to be derived, and ui depends on shared so
  // that adding the reverse link makes a cycle.
  return Json::parse(R"({
    "version": "1.0.0",
    "packages": [
      {"name": "base", "description": "start-up content", "tags": ["core"], "bundles": [
        {"name": "hot_aot", "raw": true, "encode": 1, "compress": "Uncompressed", "assets": [
          {"path": "Assets/Project/HotAssembly/AOT.dll.bytes", "type": "Raw", "tags": ["HotAssembly"]}]},
        {"name": "hot_game", "raw": true, "encode": 3, "assets": [
          {"path": "Assets/Project/HotAssembly/GameScripts.dll.bytes", "type": "Raw", "guid": "g-game",
           "tags": ["HotAssembly", "HotAssembly"]}]},
        {"name": "shared", "compress": "Uncompressed", "assets": [
          {"path": "Assets/UI/icon.png", "type": "Sprite", "guid": "g-icon"},
          {"path": "Assets/Config/define.asset", "type": "DataAsset", "tags": ["Config"]},
          {"path": "Assets/Text/readme.txt", "type": "TextFile"}]},
        {"name": "ui", "encode": 1, "dependencies": ["shared"], "assets": [
          {"path": "Assets/UI/Main.prefab", "type": "Node"},
          {"path": "Assets/Scenes/Start.scene", "type": "Scene"}]}]},
      {"name": "extra", "bundles": [
        {"name": "sound", "encode": 3, "compress": "LZMA", "assets": [
          {"path": "Assets/Sound/hit.wav", "type": "AudioClip"}]}]}
    ]})");
}

void WriteFixture(const fs::path& root, const Json& description) {
  Put(root / "content.json", Bytes(description.dump(2)));
  Put(root / "Assets/Project/HotAssembly/AOT.dll.bytes", kAot);
  Put(root / "Assets/Project/HotAssembly/GameScripts.dll.bytes", kGame);
  Put(root / "Assets/UI/icon.png", Png(64, 48));
  // The type inside this file, not the DataAsset of the description, becomes the entry type in the
  // bundle.
  Put(root / "Assets/Config/define.asset", Bytes(R"({"type": "AOTDefine", "data": {"PrefId": "15"}})"));
  Put(root / "Assets/Text/readme.txt", Bytes("hello"));
  Put(root / "Assets/UI/Main.prefab", Bytes(R"({"name": "Main", "children": []})"));
  Put(root / "Assets/Scenes/Start.scene", Bytes(R"({"roots": []})"));
  Put(root / "Assets/Sound/hit.wav", Bytes("RIFF wave bytes"));
}

class PackerTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFixture(content.path(), FixtureDescription()); }

  // The target is left at its default, which puts the output under Android. The result lists the
  // paths written, and refused content surfaces as a std::runtime_error. The progress vector is
  // captured by pointer and has to outlive the call.
  std::vector<std::string> PackNow(std::vector<std::string>* progress = nullptr) {
    CorvanePack::PackOptions o;
    o.contentFolder = content.str();
    o.serverFolder = server.str();
    o.packagedFolder = packaged.str();
    if (progress) o.progress = [progress](const std::string& line) { progress->push_back(line); };
    return CorvanePack::Pack(o);
  }

  // The plain bytes of a stored bundle file.
  static std::vector<uint8_t> Unscramble(const BundleData& b, std::vector<uint8_t> stored) {
    // Code 1 is undone by decoding with the bundle name, and code 3 by skipping as many leading
    // bytes as GetOffset gives for that name. Other codes pass through unchanged, so the name must
    // be the one recorded in the manifest.
    if (b.enCode == 1) return DefaultAssetStreamEncrypt().Decode(b.bundleName, std::move(stored));
    if (b.enCode == 3) return {stored.begin() + OffsetAssetStreamEncrypt().GetOffset(b.bundleName), stored.end()};
    return stored;
  }

  // Googletest builds a new fixture object for each test, so the folders start out fresh and no
  // output carries over from one test to the next.
  Testing::TempFolder content{"pack-content"}, server{"pack-server"}, packaged{"pack-packaged"};
};

// Paths are relative to the root, so both layouts can be compared with plain literals. The root
// has to exist, because the iterator throws otherwise; an empty folder gives an empty set.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

}  // namespace

TEST_F(PackerTest, WritesBothLayouts) {
  std::vector<std::string> progress;
  std::vector<std::string> written = PackNow(&progress);
  // Progress counts the five bundles and leaves out manifests and version files.
  EXPECT_EQ(progress.size(), 5u);
  EXPECT_EQ(progress.front(), "[1/5] hot_aot (18 bytes)");

  // The order counts, since the stream list is compared with it element by element: the bundles of
  // a package, then its manifest, and the local version file after both packages.
  const std::vector<std::string> versioned = {"hot_aot", "hot_game", "shared", "ui", "manifest_base.buffer",
                                              "sound", "manifest_extra.buffer", "localversion.buffer"};
  // These files stand outside the versioned set: the version list sits beside the version folders
  // on the server, and the stream list exists in the packaged layout alone.
  std::set<std::string> serverFiles = {"Android/remoteversion.buffer"}, packagedFiles = {
      "Android/remoteversion.buffer.bytes", "Android/StreamBundleList.buffer.bytes"};
  for (const std::string& f : versioned) {
    serverFiles.insert("Android/1.0.0/" + f);
    packagedFiles.insert("Android/" + f + ".bytes");
    EXPECT_EQ(Read(server / ("Android/1.0.0/" + f)), Read(packaged / ("Android/" + f + ".bytes"))) << f;
  }
  EXPECT_EQ(FilesUnder(server.path()), serverFiles);
  EXPECT_EQ(FilesUnder(packaged.path()), packagedFiles);
  // With 8 versioned files this is 9 for the server plus 10 packaged, 19 in total. A path reported
  // twice would break the sum, because the sets hold it once.
  EXPECT_EQ(written.size(), serverFiles.size() + packagedFiles.size());
  EXPECT_TRUE(written.back().ends_with("StreamBundleList.buffer.bytes"));  // the lists go last

  StreamBundlesData list = Decode<StreamBundlesData>(Read(packaged / "Android/StreamBundleList.buffer.bytes"));
  EXPECT_EQ(list.version, "1.0.0");
  std::vector<std::string> expectNames;
  // The stream list names the files with their .bytes suffix and omits both itself and the version
  // list.
  for (const std::string& f : versioned) expectNames.push_back(f + ".bytes");
  EXPECT_EQ(list.fileNames, expectNames);
}

// Follows the addresses the initialisation reads, from the version list down to every bundle,
// in both layouts, and checks every recorded value against the file it describes.
TEST_F(PackerTest, RecordsMatchTheFilesTheyName) {
  PackNow();
  using Address = std::function<fs::path(const std::string& version, const std::string& file)>;
  // Each entry turns a version and file name into a path, so the loop below reads both layouts
  // with the same code. An empty version means the file above the version folders; the packaged
  // layout is flat and ignores the version.
  const std::pair<const char*, Address> layouts[] = {
      {"server", [&](const std::string& v, const std::string& f) {
         return v.empty() ? server / ("Android/" + f) : server / ("Android/" + v + "/" + f);
       }},
      {"packaged", [&](const std::string&, const std::string& f) { return packaged / ("Android/" + f + ".bytes"); }},
  };
  for (const auto& [layout, at] : layouts) {
    SCOPED_TRACE(layout);
    VersionCollectionData versions = Decode<VersionCollectionData>(Read(at("", "remoteversion.buffer")));
    ASSERT_EQ(versions.versions, std::vector<std::string>{"1.0.0"});
    VersionData data = Decode<VersionData>(Read(at("1.0.0", "localversion.buffer")));
    EXPECT_EQ(data.version, "1.0.0");
    ASSERT_EQ(data.pkgs.size(), 2u);
    EXPECT_EQ(data.pkgs[0].name, "base");
    EXPECT_EQ(data.pkgs[0].description, "start-up content");
    EXPECT_EQ(data.pkgs[0].tags, std::vector<std::string>{"core"});

    // Collects the assets of both packages by path. The shared pointers keep the records alive
    // after the manifest they came from goes out of scope.
    std::map<std::string, std::shared_ptr<AssetData>> assets;
    for (const PackageData& pkg : data.pkgs) {
      ManifestData m = Decode<ManifestData>(Read(at("1.0.0", "manifest_" + pkg.name + ".buffer")));
      EXPECT_EQ(m.version, "1.0.0");
      for (const auto& a : m.assets) assets[a->path] = a;
      for (const auto& b : m.bundles) {
        SCOPED_TRACE(b->bundleName);
        std::vector<uint8_t> stored = Read(at("1.0.0", b->bundleName));
        // hash and length describe the file as stored, scrambling included, while bundleHash below
        // describes the plain bytes. Mixing them up would go unnoticed for a bundle with code 0,
        // where the two are the same.
        EXPECT_EQ(b->hash, LumoAsset::AssetsHelper::ToHashString(stored));
        EXPECT_EQ(b->length, static_cast<int64_t>(stored.size()));
        std::vector<uint8_t> plain = Unscramble(*b, stored);
        EXPECT_EQ(b->bundleHash, LumoAsset::AssetsHelper::ToHashString(plain));
        // A raw bundle is the asset's own bytes with no bundle format around them, so the reader
        // must not be tried on it.
        if (b->raw) {
          EXPECT_EQ(plain, b->bundleName == "hot_aot" ? kAot : kGame);
          continue;
        }
        Engine::BundleOpenResult opened = Engine::BundleReader::OpenMemory(plain, b->bundleCrc);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.reader->Name(), b->bundleName);
        // FindMain gives an entry index, and a negative result means the path was not found.
        for (const std::string& path : b->assets.items()) EXPECT_GE(opened.reader->FindMain(path), 0) << path;
      }
    }
    // The bundles hold 1 + 1 + 3 + 2 assets in base and 1 in extra.
    ASSERT_EQ(assets.size(), 8u);
    const auto& game = assets.at("Assets/Project/HotAssembly/GameScripts.dll.bytes");
    EXPECT_EQ(game->type, AssetType::Raw);
    EXPECT_EQ(game->guid, "g-game");
    EXPECT_EQ(game->tags, std::vector<std::string>{"HotAssembly"});
    // The description gives this asset no guid, so the packer uses the hash of its path.
    EXPECT_EQ(assets.at("Assets/Project/HotAssembly/AOT.dll.bytes")->guid,
              LumoAsset::AssetsHelper::GetStringHash("Assets/Project/HotAssembly/AOT.dll.bytes"));
    EXPECT_EQ(assets.at("Assets/UI/icon.png")->type, AssetType::Sprite);
    EXPECT_EQ(assets.at("Assets/Sound/hit.wav")->bundleName(), "sound");
  }
}

TEST_F(PackerTest, BundleEntriesByAssetKind) {
  PackNow();
  Engine::BundleOpenResult shared = Engine::BundleReader::OpenFile((server / "Android/1.0.0/shared").string());
  ASSERT_TRUE(shared) << shared.error;
  Engine::BundleReader& r = *shared.reader;
  int64_t icon = r.FindMain("Assets/UI/icon.png");
  ASSERT_GE(icon, 0);
  EXPECT_EQ(r.Entries()[icon].type, "Texture2D");
  // A sprite takes two entries: the texture is the main one found by path, and the sprite hangs
  // below it under the file name without its extension.
  auto subs = r.SubEntries(static_cast<uint32_t>(icon));
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(r.Entries()[subs[0]].name, "icon");
  EXPECT_EQ(r.Entries()[subs[0]].type, "Sprite");
  std::vector<uint8_t> size;
  ASSERT_TRUE(r.ReadEntry(subs[0], size));
  // The sprite entry holds width and height as 32-bit numbers with the low byte first, the reverse
  // of the PNG header: 64 is 64, 0, 0, 0 and 48 is 48, 0, 0, 0.
  EXPECT_EQ(size, (std::vector<uint8_t>{64, 0, 0, 0, 48, 0, 0, 0}));
  EXPECT_EQ(r.Entries()[r.FindMain("Assets/Config/define.asset")].type, "AOTDefine");
  EXPECT_EQ(r.Entries()[r.FindMain("Assets/Text/readme.txt")].type, "TextAsset");

  // An offset-scrambled bundle opens in place at its offset.
  Engine::BundleOpenResult sound = Engine::BundleReader::OpenFile((server / "Android/1.0.0/sound").string(), 8);
  ASSERT_TRUE(sound) << sound.error;
  EXPECT_EQ(sound.reader->Entries()[0].type, "AudioClip");
}

TEST_F(PackerTest, DumpReadsEveryOutput) {
  for (const std::string& file : PackNow()) {
    SCOPED_TRACE(file);
    Json j = CorvanePack::DumpFile(file);
    std::string name = fs::path(file).filename().string();
    std::string kind = j.at("kind");
    // Packaged copies carry an extra .bytes suffix, so kinds are told apart by how the name
    // starts. The hot_ test has to come before the final else, which takes the remaining names for
    // real bundles.
    if (name.starts_with("remoteversion")) EXPECT_EQ(kind, "versionList");
    else if (name.starts_with("localversion")) EXPECT_EQ(kind, "versionData");
    else if (name.starts_with("manifest_")) EXPECT_EQ(kind, "manifest");
    else if (name.starts_with("StreamBundleList")) EXPECT_EQ(kind, "bundleList");
    else if (name.starts_with("hot_")) EXPECT_EQ(kind, "raw");
    else EXPECT_EQ(kind, "bundle");
  }
  Json ui = CorvanePack::DumpFile((packaged / "Android/ui.bytes").string());
  EXPECT_EQ(ui["stored"], "code 1");
  // Entry 1 is the scene because ui lists it after the prefab.
  EXPECT_EQ(ui["entries"][1]["type"], "Scene");
  Json manifest = CorvanePack::DumpFile((server / "Android/1.0.0/manifest_base.buffer").string());
  // Index 3 is ui, the fourth bundle of base, and its dependency is shown by name.
  EXPECT_EQ(manifest["bundles"][3]["dependence"], Json::array({"shared"}));
  EXPECT_EQ(manifest["assets"][0]["tags"], Json::array({"HotAssembly"}));
  EXPECT_EQ(CorvanePack::DumpFile((server / "Android/1.0.0/sound").string())["stored"], "code 3");

  Put(server / "junk.bytes", Bytes("xyz"));
  // Three arbitrary bytes under an ordinary name are dumped as raw, whereas the single byte below,
  // under a manifest name, is an error.
  EXPECT_EQ(CorvanePack::DumpFile((server / "junk.bytes").string())["kind"], "raw");
  Put(server / "manifest_bad.buffer", Bytes("\x05"));
  EXPECT_THROW(CorvanePack::DumpFile((server / "manifest_bad.buffer").string()), std::runtime_error);
}

TEST_F(PackerTest, ServerVersionListGrows) {
  PackNow();
  Json d = FixtureDescription();
  d["version"] = "1.1.0";
  Put(content / "content.json", Bytes(d.dump()));
  PackNow();
  // Were the version appended again, the server list would end with 1.1.0 twice.
  PackNow();  // packing a version again keeps its place
  auto list = Decode<VersionCollectionData>(Read(server / "Android/remoteversion.buffer"));
  EXPECT_EQ(list.versions, (std::vector<std::string>{"1.0.0", "1.1.0"}));
  // Packing 1.1.0 leaves the files of 1.0.0 on the server, so the older entry in the list still
  // has its content.
  EXPECT_TRUE(fs::exists(server / "Android/1.0.0/ui"));
  auto packagedList = Decode<VersionCollectionData>(Read(packaged / "Android/remoteversion.buffer.bytes"));
  // The packaged list is written afresh with the version just packed, unlike the server list,
  // which builds on the one already there.
  EXPECT_EQ(packagedList.versions, std::vector<std::string>{"1.1.0"});
}

TEST_F(PackerTest, BadContentIsRefusedAndNothingWritten) {
  struct Case {
    const char* why;
    std::function<void(Json&)> edit;
    const char* message;
  };
  // Returns a reference into the description, so assigning through it changes the document that is
  // about to be packed.
  auto bundle = [](Json& d, int p, int b) -> Json& { return d["packages"][p]["bundles"][b]; };
  // Each edit breaks one rule, and the message is a fragment of the error it must cause. Matching
  // the text shows that the intended check fired and not another one that also happened to refuse
  // the content.
  const Case cases[] = {
      {"path leaves the folder", [&](Json& d) { bundle(d, 0, 2)["assets"][0]["path"] = "../icon.png"; }, "relative path"},
      {"raw bundle of two", [&](Json& d) { bundle(d, 0, 0)["assets"].push_back(bundle(d, 0, 1)["assets"][0]); },
       "exactly one asset"},
      {"raw asset in a plain bundle", [&](Json& d) { bundle(d, 0, 0)["raw"] = false; }, "needs a raw bundle"},
      {"dependency in another package", [&](Json& d) { bundle(d, 1, 0)["dependencies"] = {"shared"}; },
       "not another bundle"},
      {"dependency cycle", [&](Json& d) { bundle(d, 0, 2)["dependencies"] = {"ui"}; }, "cycle"},
      {"duplicate identifier", [&](Json& d) { bundle(d, 0, 3)["assets"][0]["guid"] = "g-icon"; }, "used twice"},
      {"duplicate bundle", [&](Json& d) { bundle(d, 1, 0)["name"] = "ui"; }, "listed twice"},
      {"unknown code", [&](Json& d) { bundle(d, 0, 2)["encode"] = 2; }, "must be 0, 1 or 3"},
      {"unknown kind", [&](Json& d) { bundle(d, 0, 2)["assets"][0]["type"] = "Shader"; }, "unsupported type"},
      {"name the copy would mangle", [&](Json& d) { bundle(d, 0, 2)["name"] = "a.bytes"; }, ".bytes"},
      {"unsafe version", [&](Json& d) { d["version"] = "../1"; }, "plain file name"},
      {"missing file", [&](Json& d) { bundle(d, 0, 2)["assets"][2]["path"] = "Assets/Text/none.txt"; }, "none.txt"},
      {"sprite that is no PNG", [&](Json& d) { bundle(d, 0, 2)["assets"][0]["path"] = "Assets/UI/fake.png"; },
       "not a PNG"},
  };
  // The file has to exist, or the last case would fail as a missing file instead of as a bad PNG.
  Put(content / "Assets/UI/fake.png", Bytes("GIF89a"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new description per case keeps one edit from leaking into the next.
    Json d = FixtureDescription();
    c.edit(d);
    Put(content / "content.json", Bytes(d.dump()));
    try {
      PackNow();
      ADD_FAILURE() << "packed";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The folders are checked after each case, including those where the fault lies in an asset
    // file and not in the description. So the packer has to read and check its input before it
    // writes the first output.
    EXPECT_TRUE(FilesUnder(server.path()).empty());
    EXPECT_TRUE(FilesUnder(packaged.path()).empty());
  }
  // Here the description is valid and the fault is inside the asset, which lacks its type.
  // content.json must be restored as well, since the loop left the last broken one behind, which
  // would throw by itself.
  Put(content / "Assets/Config/define.asset", Bytes(R"({"data": {}})"));
  Put(content / "content.json", Bytes(FixtureDescription().dump()));
  EXPECT_THROW(PackNow(), std::runtime_error);
}

TEST_F(PackerTest, CommandLine) {
  const char* bin = std::getenv("CORVANE_BINARY_DIR");
  // The variable tells where the built tool lies; without it the test is skipped, not failed.
  if (bin == nullptr) GTEST_SKIP() << "run through ctest";
  const std::string tool = std::string(bin) + "/tools/corvane_pack";
  const std::string out = (server / "dump.json").string();
  // The iOS target replaces the default folder name, which is why the dump below reads from iOS
  // and not Android. The command relies on a POSIX shell, and the redirect keeps the tool's error
  // stream out of the test output.
  const std::string pack = tool + " pack " + content.str() + " --server " + server.str() + " --packaged " +
                           packaged.str() + " --target iOS 2>/dev/null";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  ASSERT_EQ(std::system((tool + " dump " + server.str() + "/iOS/1.0.0/localversion.buffer > " + out).c_str()), 0);
  Engine::ReadResult dumped = Engine::Files::ReadAll(out);
  ASSERT_TRUE(dumped);
  EXPECT_EQ(Json::parse(dumped.bytes.begin(), dumped.bytes.end())["version"], "1.0.0");
  EXPECT_NE(std::system((tool + " pack " + content.str() + " 2>/dev/null").c_str()), 0);  // no output folders
}
