/*
 * Maps type names to functions that build an object from an entry's bytes, and decides which
 * requested types an entry satisfies. Find looks in a process-wide table first, then falls back to
 * one shared loader for types the TypeRegistry derives from DataAsset. IsA asks the registry first
 * and only then follows base names through the table.
 */
#include "engine/bundle/ObjectLoaders.h"

#include <unordered_map>

#include "engine/bundle/AssetObjects.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Scene.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"

namespace Engine::ObjectLoaders {

namespace {

struct Entry {
  std::string base;
  ObjectLoader load;
};

// Together with std::equal_to<>, the is_transparent tag lets find take a string_view without
// building a std::string.
struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Table = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;

// The view borrows the vector's storage, so it must not outlive the bytes.
std::string_view Text(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

template <class T>
ObjectLoadResult LoadSized(const std::string& name, std::vector<uint8_t>&& bytes, const AssetResolver&) {
  PixelSize size;
  if (!PixelSize::Decode(bytes, size)) return {nullptr, "bad size record"};
  return {std::make_unique<T>(name, size), {}};
}

// Fonts and materials are named placeholders; their bytes are not read.
template <class T>
ObjectLoadResult LoadNamed(const std::string& name, std::vector<uint8_t>&&, const AssetResolver&) {
  return {std::make_unique<T>(name), {}};
}

// Parses the stored form; a JsonError becomes the load's error.
template <class F>
ObjectLoadResult LoadJson(const std::string& name, F&& parse) {
  try {
    std::unique_ptr<Object> obj = parse();
    obj->name(name);
    return {std::move(obj), {}};
  } catch (const std::exception& e) {
    return {nullptr, e.what()};
  }
}

// Templates keep their stored form and resolve asset references at each instantiation, for as
// long as their bundle is loaded.
ObjectLoadResult LoadTemplate(const std::string& name, std::vector<uint8_t>&& bytes, const AssetResolver& assets) {
  return LoadJson(name, [&] {
    std::unique_ptr<Template> made = Template::Parse(Text(bytes));
    made->UseAssets(assets);
    return made;
  });
}

ObjectLoadResult LoadScene(const std::string& name, std::vector<uint8_t>&& bytes, const AssetResolver&) {
  return LoadJson(name, [&] { return Scene::Parse(Text(bytes)); });
}

// The resolver is passed into parsing itself, whereas a template receives it once parsed.
ObjectLoadResult LoadDataAsset(const std::string& name, std::vector<uint8_t>&& bytes, const AssetResolver& assets) {
  return LoadJson(name, [&] { return DataAsset::Parse(Text(bytes), assets); });
}

void AddBuiltIns(Table& t) {
  const std::string object(ObjectTypes::Object);
  t[std::string(ObjectTypes::TextAsset)] = {
      object, [](const std::string& name, std::vector<uint8_t>&& bytes, const AssetResolver&) {
        return ObjectLoadResult{std::make_unique<TextAsset>(name, std::move(bytes)), {}};
      }};
  t[std::string(ObjectTypes::Texture2D)] = {object, LoadSized<Texture2D>};
  t[std::string(ObjectTypes::Sprite)] = {object, LoadSized<Sprite>};
  t[std::string(ObjectTypes::Font)] = {object, LoadNamed<Font>};
  t[std::string(ObjectTypes::Material)] = {object, LoadNamed<Material>};
  t[std::string(ObjectTypes::Template)] = {object, LoadTemplate};
  // Scene is its own base, which ends the walk in IsA at once, so a scene never satisfies a
  // request for Object.
  t[std::string(ObjectTypes::Scene)] = {std::string(ObjectTypes::Scene), LoadScene};
}

// Gives null when the name is unregistered, when DataAsset itself is unregistered, or when the
// type does not derive from it.
const TypeInfo* DataAssetType(std::string_view type) {
  const TypeInfo* info = TypeRegistry::Find(type);
  const TypeInfo* base = TypeRegistry::Of<DataAsset>();
  return info != nullptr && base != nullptr && info->IsA(*base) ? info : nullptr;
}

// Built on first use, so a Register call made during static initialisation already finds the
// built-in types in place.
Table& Loaders() {
  static Table table = [] {
    Table t;
    AddBuiltIns(t);
    return t;
  }();
  return table;
}

}  // namespace

// Registering a name again replaces its entry, built-in ones included.
void Register(std::string type, std::string base, ObjectLoader loader) {
  Loaders()[std::move(type)] = {std::move(base), std::move(loader)};
}

// The pointer refers into the table: adding other types leaves it valid, because unordered_map
// elements do not move on a rehash, but Reset invalidates it. Registering the same name changes
// the loader it points to.
const ObjectLoader* Find(std::string_view type) {
  static const ObjectLoader dataAsset = LoadDataAsset;
  auto it = Loaders().find(type);
  if (it != Loaders().end()) return &it->second.load;
  return DataAssetType(type) != nullptr ? &dataAsset : nullptr;
}

bool IsA(std::string_view type, std::string_view requested) {
  // This holds even for type names that nothing has registered.
  if (requested == ObjectTypes::Object && type != ObjectTypes::Scene) return true;
  if (const TypeInfo* data = DataAssetType(type)) {
    const TypeInfo* want = TypeRegistry::Find(requested);
    return want != nullptr && data->IsA(*want);
  }
  const Table& t = Loaders();
  // Walk the base chain; bounded so a registration cycle cannot loop.
  for (int depth = 0; depth < 64; ++depth) {
    if (type == requested) return true;
    auto it = t.find(type);
    // The view may point at a base string inside the table, so the table must not change during
    // the walk. If B has base A and A is requested, the second pass matches A before looking it
    // up, so A needs no entry of its own.
    if (it == t.end() || it->second.base == type) return false;
    type = it->second.base;
  }
  return false;
}

void Reset() {
  Loaders().clear();
  AddBuiltIns(Loaders());
}

}  // namespace Engine::ObjectLoaders
