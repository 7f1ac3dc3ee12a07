// AssetBundle: a loaded bundle container and the objects loaded from it.
//
// Sections: requests - loading a bundle - objects - scenes - unloading - registry.
// Asynchronous work runs in a Host pump of a later frame, never inside the call that starts it.
// The bundle owns the objects loaded from it; a loaded object stays valid while the bundle is loaded.
// Only one bundle of a given name can be loaded at a time. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/BundleReader.h"
#include "engine/bundle/ReadableStream.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/data/JsonCodec.h"
#include "engine/data/Scene.h"

namespace Engine {

class AssetBundleCreateRequest;
class AssetBundleRequest;
class SceneRequest;
class AsyncRequest;

// The roots one scene load made; none when the load failed.
struct SceneInstance {
  std::string name;
  std::vector<Ref<Node>> roots;
  explicit operator bool() const { return !name.empty(); }
};

// ---- the bundle --------------------------------------------------------------------------
class AssetBundle : public Object {
 public:
  ~AssetBundle() override;

  // ---- loading a bundle (none on failure; the reason goes to the console's error channel)
  // `crc` 0 skips the check against the caller's value; the stored CRC is always verified.
  static AssetBundle* LoadFromFile(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
  static AssetBundle* LoadFromMemory(std::span<const uint8_t> bytes, uint32_t crc = 0);
  static AssetBundle* LoadFromStream(ReadableStream& stream, uint32_t crc = 0);  // stream outlives the bundle
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string path, uint32_t crc = 0,
                                                                     uint64_t offset = 0);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes, uint32_t crc = 0);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromStreamAsync(ReadableStream& stream, uint32_t crc = 0);

  // ---- objects
  // The main object `name` as `type`: the main object itself or its first sub-object of that
  // type. Loaded once; later loads return the same object while it lives. None when absent.
  // A data asset's or template's {"asset": path} references name main objects of this bundle;
  // they load with the requested type and belong to the bundle like any loaded object.
  Object* LoadAsset(std::string_view name, std::string_view type);
  // The main object `name` and all its sub-objects, those of `type` only, in stored order.
  std::vector<Object*> LoadAssetWithSubAssets(std::string_view name, std::string_view type);
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string name, std::string type);
  std::shared_ptr<AssetBundleRequest> LoadAssetWithSubAssetsAsync(std::string name, std::string type);
  std::vector<std::string> GetAllAssetNames() const;  // main objects, in stored order
  bool Contains(std::string_view name) const;
  std::vector<std::string> GetAllScenePaths() const;  // names of the scene entries
  const std::string& bundleName() const { return reader_->Name(); }
  uint32_t crc() const { return reader_->Crc(); }

  // ---- scenes (scene entries of every loaded bundle)
  // `name` is a scene entry's file name without extension, or its full path. None, with the
  // reason on the console, when no loaded bundle holds it or it does not load.
  static SceneInstance LoadScene(std::string_view name, SceneLoadMode mode = SceneLoadMode::Single);
  static std::shared_ptr<SceneRequest> LoadSceneAsync(std::string name, SceneLoadMode mode = SceneLoadMode::Single);
  // Destroys the roots of the scene's loads; an error when it is not loaded.
  static std::shared_ptr<AsyncRequest> UnloadSceneAsync(std::string name);

  // ---- unloading
  // Forgets the bundle (its name can be loaded again) and destroys it. With `unloadAllLoadedObjects`
  // every object loaded from it is destroyed at once and freed in the next frame; without, they
  // live on until Reset. Pending requests complete with an error.
  void Unload(bool unloadAllLoadedObjects);

  // ---- registry of loaded bundles
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  static AssetBundle* FindLoaded(std::string_view bundleName);
  static void UnloadAllAssetBundles(bool unloadAllObjects);
  static void Reset();  // tests: unloads everything and drops pending requests

 private:
  template <class T, class... Args>
  friend T* Object::Create(Args&&... args);
  explicit AssetBundle(std::unique_ptr<BundleReader> reader);
  static AssetBundle* Adopt(BundleOpenResult opened);
  static std::shared_ptr<AssetBundleCreateRequest> QueueOpen(std::function<BundleOpenResult()> open);
  Object* LoadEntry(uint32_t index);
  void LoadGroup(std::string_view name, std::string_view type, bool all, std::vector<Object*>& out);
  std::shared_ptr<AssetBundleRequest> QueueLoad(std::string name, std::string type, bool all);
  const BundleEntry* FindScene(std::string_view name) const;
  static void RunLater(std::function<void()> work);  // once, in the pump phase of a later frame
  static void ForgetScenes();

  std::unique_ptr<BundleReader> reader_;
  std::vector<Object*> loaded_;                 // per entry; none until loaded
  std::vector<bool> loading_;                   // per entry; set while its loader runs
  AssetResolver assets_;                        // this bundle's objects, for the loaders
  std::vector<std::unique_ptr<Object>> owned_;  // everything loaded from this bundle
  bool unloaded_ = false;
};

// ---- requests ----------------------------------------------------------------------------
// Pollable, awaitable result of an asynchronous load. Completion handlers run once, in order.
class AsyncRequest {
 public:
  virtual ~AsyncRequest() = default;
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }
  const std::string& error() const { return error_; }  // empty on success
  void OnCompleted(std::function<void()> handler);     // runs at once when already done
  bool IsCompleted() const { return done_; }

 protected:
  friend class AssetBundle;
  void Complete(std::string error);

 private:
  bool done_ = false;
  std::string error_;
  std::vector<std::function<void()>> handlers_;
};

class AssetBundleCreateRequest : public AsyncRequest {
 public:
  AssetBundle* assetBundle() const { return bundle_.Get(); }  // none on failure or once unloaded
  AssetBundle* GetResult() const;                            // throws before completion

 private:
  friend class AssetBundle;
  Ref<AssetBundle> bundle_;
};

class AssetBundleRequest : public AsyncRequest {
 public:
  Object* asset() const;                          // the first object, or none
  const std::vector<Object*>& allAssets() const { return all_; }
  Object* GetResult() const;                      // throws before completion

 private:
  friend class AssetBundle;
  std::vector<Object*> all_;
};

class SceneRequest : public AsyncRequest {
 public:
  const SceneInstance& scene() const { return scene_; }
  const SceneInstance& GetResult() const;  // throws before completion

 private:
  friend class AssetBundle;
  SceneInstance scene_;
};

}  // namespace Engine
