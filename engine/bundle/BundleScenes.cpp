// Scene entries of the loaded bundles: load by name as new roots, unload the roots again.
#include <algorithm>
#include <iterator>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/core/Console.h"
#include "engine/core/Task.h"

namespace Engine {

namespace {

// Every scene load still tracked, in load order.
std::vector<SceneInstance> g_scenes;

std::string_view Stem(std::string_view path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path. Only
  // the last extension goes: "levels/a.b.scene" becomes "a.b", while ".scene" stays as it is
  // because its dot comes first.
  path = path.substr(path.rfind('/') + 1);
  size_t dot = path.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? path : path.substr(0, dot);
}

}  // namespace

const SceneInstance& SceneRequest::GetResult() const {
  if (!isDone()) ThrowTaskNotFinished();
  return scene_;
}

const BundleEntry* AssetBundle::FindScene(std::string_view name) const {
  if (unloaded_) return nullptr;
  // The first match in stored order wins, whether by full path or by stem. The result points into
  // the reader's entry list and is valid only as long as the reader.
  for (uint32_t i : reader_->MainEntries()) {
    const BundleEntry& e = reader_->Entries()[i];
    if (e.type == ObjectTypes::Scene && (e.name == name || Stem(e.name) == name)) return &e;
  }
  return nullptr;
}

SceneInstance AssetBundle::LoadScene(std::string_view name, SceneLoadMode mode) {
  for (AssetBundle* bundle : GetAllLoadedAssetBundles()) {
    const BundleEntry* entry = bundle->FindScene(name);
    if (entry == nullptr) continue;
    // The entry's index is recovered from its address in the entry list. The first bundle that
    // holds the name decides: if its entry does not load, later bundles are not tried.
    auto* scene = dynamic_cast<Scene*>(bundle->LoadEntry(static_cast<uint32_t>(entry - bundle->reader_->Entries().data())));
    if (scene == nullptr) return {};
    std::vector<Node*> roots;
    try {
      roots = scene->Load(mode);
    } catch (const std::exception& e) {
      Console::Error("Scene '" + std::string(name) + "' cannot be loaded: " + e.what());
      return {};
    }
    // Records without a single live root are dropped. This runs before the new record is added, so
    // a scene that made no roots is still tracked after its own load.
    if (mode == SceneLoadMode::Single) std::erase_if(g_scenes, [](const SceneInstance& s) {
      return std::none_of(s.roots.begin(), s.roots.end(), [](const Ref<Node>& r) { return static_cast<bool>(r); });
    });
    // Tracked under its stem, the key that unloading compares: "levels/intro.scene" is kept as
    // "intro".
    SceneInstance loaded{std::string(Stem(entry->name)), {roots.begin(), roots.end()}};
    g_scenes.push_back(loaded);
    return loaded;
  }
  Console::Error("Scene '" + std::string(name) + "' is not in any loaded bundle");
  return {};
}

std::shared_ptr<SceneRequest> AssetBundle::LoadSceneAsync(std::string name, SceneLoadMode mode) {
  auto request = std::make_shared<SceneRequest>();
  RunLater([request, name = std::move(name), mode] {
    // The result is stored before Complete, so that completion handlers already see it. The
    // captured shared pointer keeps the request alive even if the caller drops it.
    request->scene_ = LoadScene(name, mode);
    request->Complete(request->scene_ ? std::string() : "Scene '" + name + "' cannot be loaded");
  });
  return request;
}

std::shared_ptr<AsyncRequest> AssetBundle::UnloadSceneAsync(std::string name) {
  auto request = std::make_shared<AsyncRequest>();
  RunLater([request, name = std::move(name)] {
    std::string_view key = Stem(name);
    // Taken out before any root is destroyed: destroy callbacks may load scenes.
    auto split = std::stable_partition(g_scenes.begin(), g_scenes.end(),
                                       [&](const SceneInstance& s) { return s.name != key; });
    std::vector<SceneInstance> dropped(std::make_move_iterator(split), std::make_move_iterator(g_scenes.end()));
    g_scenes.erase(split, g_scenes.end());
    for (const SceneInstance& s : dropped)
      for (const Ref<Node>& root : s.roots) Object::Destroy(root.Get());
    // Success means that a record was found, even if its roots were already gone.
    request->Complete(!dropped.empty() ? std::string() : "Scene '" + name + "' is not loaded");
  });
  return request;
}

void AssetBundle::ForgetScenes() { g_scenes.clear(); }

}  // namespace Engine
