/*
 * Reads content.json into packages, bundles and assets, and stops at the first broken rule with a
 * message that says where. The small readers check one value each, ReadAsset and ReadBundle check
 * what can be judged within one object, and LoadContent checks uniqueness across the whole file.
 * Dependencies are checked per package, once its bundles are all known. The bundle builder counts
 * on these checks and does not repeat them all.
 */
#include "tools/pack/Content.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "assets/AssetsHelper.h"

namespace CorvanePack {

namespace {

using Json = nlohmann::ordered_json;

// Marked noreturn, so callers can go on to use the value they have just checked without an else
// branch.
[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  throw std::runtime_error("content.json: " + where + ": " + why);
}

std::string Text(const Json& obj, const char* key, const std::string& where, bool required,
                 std::string fallback = {}) {
  // The fallback stands in for a missing key only; a key that is present with null or a number
  // still fails.
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) Fail(where, std::string("missing \"") + key + "\"");
    return fallback;
  }
  if (!it->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
  return it->get<std::string>();
}

std::vector<std::string> TextList(const Json& obj, const char* key, const std::string& where) {
  std::vector<std::string> out;
  auto it = obj.find(key);
  // A missing list counts as empty, unlike in Array, where the key is required.
  if (it == obj.end()) return out;
  if (!it->is_array()) Fail(where, std::string("\"") + key + "\" must be an array of strings");
  for (const Json& v : *it) {
    if (!v.is_string()) Fail(where, std::string("\"") + key + "\" must be an array of strings");
    out.push_back(v.get<std::string>());
  }
  return out;
}

// The result refers into obj, so the parsed document must outlive its use; root in LoadContent
// does.
const Json& Array(const Json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_array()) Fail(where, std::string("\"") + key + "\" must be an array");
  return *it;
}

// A plain file name: no folders, nothing that leaves the folder it is joined onto.
void CheckFileName(const std::string& name, const std::string& where) {
  // IsSafeName also accepts relative paths with folders, as asset paths need, so the slash is
  // ruled out separately.
  if (!Engine::Paths::IsSafeName(name) || name.find('/') != std::string::npos) Fail(where, "not a plain file name");
}

const std::set<std::string, std::less<>> kKinds = {"Raw", "TextFile", "DataAsset", "Node", "Scene",
                                                   "AudioClip", "Sprite", "Texture"};
const std::set<std::string, std::less<>> kCompress = {"LZMA", "LZ4", "Uncompressed"};

ContentAsset ReadAsset(const Json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "must be an object");
  ContentAsset a;
  a.path = Text(j, "path", where, true);
  // Once the path is known, later messages carry it, as in: package "base" bundle "ui" asset
  // "Assets/UI/main.json".
  const std::string at = where + " \"" + a.path + "\"";
  if (!Engine::Paths::IsSafeName(a.path)) Fail(at, "path must be a relative path inside the content folder");
  a.type = Text(j, "type", at, true);
  if (!kKinds.count(a.type)) Fail(at, "unsupported type \"" + a.type + "\"");
  // The default depends on the path alone, so an asset keeps its identifier between packs until it
  // is moved or renamed.
  a.guid = Text(j, "guid", at, false, LumoAsset::AssetsHelper::GetStringHash(a.path));
  a.tags = TextList(j, "tags", at);
  return a;
}

ContentBundle ReadBundle(const Json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "must be an object");
  ContentBundle b;
  b.name = Text(j, "name", where, true);
  const std::string at = where + " \"" + b.name + "\"";
  if (!Engine::Paths::IsSafeName(b.name)) Fail(at, "bundle name must be a relative file name");
  // The packaged copy strips every ".bytes" from a path, and ".buffer" names are the package's own files.
  if (b.name.find(".bytes") != std::string::npos || b.name.ends_with(".buffer"))
    Fail(at, "bundle name must not contain \".bytes\" or end with \".buffer\"");
  if (auto it = j.find("raw"); it != j.end()) {
    if (!it->is_boolean()) Fail(at, "\"raw\" must be true or false");
    b.raw = it->get<bool>();
  }
  b.compress = Text(j, "compress", at, false, "LZ4");
  if (!kCompress.count(b.compress)) Fail(at, "\"compress\" must be LZMA, LZ4 or Uncompressed");
  if (auto it = j.find("encode"); it != j.end()) {
    // Both 1.0 and "1" are rejected here; the value has to be written as an integer.
    if (!it->is_number_integer()) Fail(at, "\"encode\" must be an integer");
    b.encode = it->get<int32_t>();
  }
  if (b.encode != 0 && b.encode != 1 && b.encode != 3) Fail(at, "\"encode\" must be 0, 1 or 3");
  b.dependencies = TextList(j, "dependencies", at);
  for (const Json& a : Array(j, "assets", at)) b.assets.push_back(ReadAsset(a, at + " asset"));
  // The count is tested first, which keeps assets[0] in range for an empty list. The builder takes
  // the first asset of a raw bundle without a check of its own.
  if (b.raw && (b.assets.size() != 1 || b.assets[0].type != "Raw"))
    Fail(at, "a raw bundle holds exactly one asset of type Raw");
  for (const ContentAsset& a : b.assets)
    if (!b.raw && a.type == "Raw") Fail(at, "asset \"" + a.path + "\" of type Raw needs a raw bundle");
  return b;
}

// Dependencies name bundles of the same package and form no cycle.
void CheckDependencies(const ContentPackage& p) {
  // The pointers refer into p.bundles, which does not change during this check.
  std::map<std::string, const ContentBundle*> byName;
  for (const ContentBundle& b : p.bundles) byName[b.name] = &b;
  for (const ContentBundle& b : p.bundles)
    for (const std::string& d : b.dependencies)
      if (!byName.count(d) || d == b.name)
        Fail("bundle \"" + b.name + "\"", "dependency \"" + d + "\" is not another bundle of package \"" + p.name + "\"");
  // A name not seen yet starts at 0. With a -> b -> a, a and b are both 1 when a comes up again,
  // which is the cycle. With a -> b, a -> c and both -> d, d is already 2 the second time and is
  // skipped.
  std::map<std::string, int> state;  // 1 visiting, 2 done
  std::function<void(const ContentBundle&)> visit = [&](const ContentBundle& b) {
    // References into a std::map survive insertions, so s stays valid while the map grows.
    int& s = state[b.name];
    if (s == 2) return;
    if (s == 1) Fail("bundle \"" + b.name + "\"", "dependency cycle");
    s = 1;
    // The loop above has proved that each dependency is in byName, so the lookup does not insert a
    // null pointer.
    for (const std::string& d : b.dependencies) visit(*byName[d]);
    state[b.name] = 2;
  };
  for (const ContentBundle& b : p.bundles) visit(b);
}

}  // namespace

Content LoadContent(const std::string& folder) {
  const std::string file = folder + "/content.json";
  Engine::ReadResult read = Engine::Files::ReadAll(file);
  if (!read) throw std::runtime_error("Cannot read " + file + ": " + read.error);
  Json root = Json::parse(read.bytes.begin(), read.bytes.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) throw std::runtime_error(file + " is not a JSON object");

  Content c;
  c.folder = folder;
  c.version = Text(root, "version", "top", true);
  CheckFileName(c.version, "version \"" + c.version + "\"");
  // Declared outside the package loop, so two packages cannot share a bundle name, an asset path
  // or an identifier either.
  std::set<std::string> bundles, paths, guids, packages;
  for (const Json& pj : Array(root, "packages", "top")) {
    if (!pj.is_object()) Fail("package", "must be an object");
    ContentPackage p;
    p.name = Text(pj, "name", "package", true);
    const std::string at = "package \"" + p.name + "\"";
    CheckFileName(p.name, at);
    if (!packages.insert(p.name).second) Fail(at, "listed twice");
    p.description = Text(pj, "description", at, false);
    p.tags = TextList(pj, "tags", at);
    for (const Json& bj : Array(pj, "bundles", at)) {
      ContentBundle b = ReadBundle(bj, at + " bundle");
      if (!bundles.insert(b.name).second) Fail("bundle \"" + b.name + "\"", "listed twice");
      for (const ContentAsset& a : b.assets) {
        if (!paths.insert(a.path).second) Fail("asset \"" + a.path + "\"", "listed twice");
        // Defaults count too: a written guid that equals the path hash of another asset fails
        // here.
        if (!guids.insert(a.guid).second) Fail("asset \"" + a.path + "\"", "identifier \"" + a.guid + "\" is used twice");
      }
      p.bundles.push_back(std::move(b));
    }
    // Runs after the package's last bundle, so a bundle may depend on one listed further down.
    CheckDependencies(p);
    c.packages.push_back(std::move(p));
  }
  if (c.packages.empty()) Fail("top", "no packages");
  return c;
}

}  // namespace CorvanePack
