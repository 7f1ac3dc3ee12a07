/*
 * Opens bundles, builds objects from their entries on demand and keeps a registry of the loaded
 * bundles. The synchronous and queued opens meet in Adopt, and asset loads go through LoadGroup to
 * LoadEntry, which caches each object and holds it in owned_. A loader can ask for other assets
 * through assets_, so LoadEntry may be re-entered while it is running. The async calls do the same
 * work on a later frame through RunLater and report through a request. Unload either destroys the
 * owned objects or moves them to g_kept, which Reset clears.
 */
#include "engine/bundle/AssetBundle.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "engine/bundle/AssetObjects.h"
#include "engine/bundle/ObjectLoaders.h"
#include "engine/core/Console.h"
#include "engine/core/Host.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {

std::vector<AssetBundle*> g_loaded;  // in load order
std::vector<std::unique_ptr<Object>> g_kept;  // objects of bundles unloaded without them
uint64_t g_epoch = 0;                // bumped by Reset: queued work of an older epoch does nothing

}  // namespace

// The pump needs its own id to remove itself, but the id is known only once AddPump returns, so
// both sides share it through a pointer.
void AssetBundle::RunLater(std::function<void()> work) {
  auto id = std::make_shared<Host::PumpId>(0);
  const int startFrame = Time::frameCount();
  const uint64_t epoch = g_epoch;
  *id = Host::AddPump([id, startFrame, epoch, work = std::move(work)] {
    // Work queued in frame 10 waits until the count reads 11. After Reset the epochs differ, so
    // the pump goes straight to removing itself and skips the work.
    if (Time::frameCount() <= startFrame && epoch == g_epoch) return;
    Host::RemovePump(*id);
    if (epoch == g_epoch) work();
  });
}

namespace {

bool IsScene(const BundleEntry& e) { return e.type == ObjectTypes::Scene; }

// A main object is named like its file, without folder or extension; sub-objects by their own name.
std::string ObjectName(const BundleEntry& e) {
  if (!e.IsMain()) return e.name;
  // "ui/icons/play.v2.png" gives "play.v2" and ".hidden" stays whole. Without a slash rfind
  // returns npos, which wraps to 0 when 1 is added and so takes the full name.
  std::string name = e.name.substr(e.name.rfind('/') + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// ---- requests ----------------------------------------------------------------------------

void AsyncRequest::OnCompleted(std::function<void()> handler) {
  if (!handler) return;
  if (done_) {
    handler();
    return;
  }
  handlers_.push_back(std::move(handler));
}

void AsyncRequest::Complete(std::string error) {
  done_ = true;
  error_ = std::move(error);
  // Taken out before the calls, so a handler that touches the request cannot change the list being
  // walked.
  auto handlers = std::move(handlers_);
  handlers_.clear();
  for (auto& h : handlers) h();
}

AssetBundle* AssetBundleCreateRequest::GetResult() const {
  if (!isDone()) ThrowTaskNotFinished();
  return assetBundle();
}

Object* AssetBundleRequest::asset() const { return all_.empty() ? nullptr : all_.front(); }

Object* AssetBundleRequest::GetResult() const {
  if (!isDone()) ThrowTaskNotFinished();
  return asset();
}

// ---- loading a bundle --------------------------------------------------------------------

AssetBundle::AssetBundle(std::unique_ptr<BundleReader> reader)
    : Object(reader->Name()),
      reader_(std::move(reader)),
      loaded_(reader_->Entries().size()),
      loading_(reader_->Entries().size()) {
  // By handle: a template instantiated after the bundle is gone finds nothing.
  assets_ = [self = Ref<AssetBundle>(this)](std::string_view path, std::string_view type) -> Object* {
    AssetBundle* bundle = self.Get();
    return bundle != nullptr ? bundle->LoadAsset(path, type) : nullptr;
  };
  g_loaded.push_back(this);
}

AssetBundle::~AssetBundle() {
  auto it = std::find(g_loaded.begin(), g_loaded.end(), this);
  if (it != g_loaded.end()) g_loaded.erase(it);
}

// Both failures go to the console and give null; a name can be held by only one loaded bundle at a
// time.
AssetBundle* AssetBundle::Adopt(BundleOpenResult opened) {
  if (!opened) {
    Console::Error(opened.error);
    return nullptr;
  }
  if (FindLoaded(opened.reader->Name()) != nullptr) {
    Console::Error("Cannot load bundle '" + opened.reader->Name() + "': a bundle with that name is already loaded");
    return nullptr;
  }
  return Object::Create<AssetBundle>(std::move(opened.reader));
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path, uint32_t crc, uint64_t offset) {
  return Adopt(BundleReader::OpenFile(path, offset, crc));
}

AssetBundle* AssetBundle::LoadFromMemory(std::span<const uint8_t> bytes, uint32_t crc) {
  return Adopt(BundleReader::OpenMemory({bytes.begin(), bytes.end()}, crc));
}

AssetBundle* AssetBundle::LoadFromStream(ReadableStream& stream, uint32_t crc) {
  return Adopt(BundleReader::OpenStream(stream, crc));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::QueueOpen(std::function<BundleOpenResult()> open) {
  auto request = std::make_shared<AssetBundleCreateRequest>();
  RunLater([request, open = std::move(open)] {
    BundleOpenResult opened = open();
    // Copied before Adopt takes the result, so the request can carry the reason as well.
    std::string error = opened.error;
    AssetBundle* bundle = Adopt(std::move(opened));
    // A successful open leaves no error text, so null with an empty error is put down to Adopt
    // refusing the name.
    if (bundle == nullptr && error.empty()) error = "A bundle with that name is already loaded";
    request->bundle_ = bundle;
    request->Complete(std::move(error));
  });
  return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string path, uint32_t crc,
                                                                         uint64_t offset) {
  return QueueOpen([path = std::move(path), crc, offset] { return BundleReader::OpenFile(path, offset, crc); });
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes, uint32_t crc) {
  // Shared so that the callback can hand the bytes over without copying them; this empties the
  // vector, so the open works only once.
  auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  return QueueOpen([shared, crc] { return BundleReader::OpenMemory(std::move(*shared), crc); });
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromStreamAsync(ReadableStream& stream, uint32_t crc) {
  // Captured by reference: the caller must keep the stream alive until the request is done.
  return QueueOpen([&stream, crc] { return BundleReader::OpenStream(stream, crc); });
}

// ---- objects ---------------------------------------------------------------------------

Object* AssetBundle::LoadEntry(uint32_t index) {
  // owned_ keeps destroyed objects until Unload, so the pointer can still be tested; a destroyed
  // object is loaded anew.
  if (Object* live = loaded_[index]; IsAlive(live)) return live;
  const BundleEntry& e = reader_->Entries()[index];
  if (loading_[index]) {
    // Objects naming each other in a ring: the one still being made reads as none.
    Console::Error("Bundle '" + bundleName() + "': '" + e.name + "' is referenced while it is being loaded");
    return nullptr;
  }
  const ObjectLoader* loader = ObjectLoaders::Find(e.type);
  if (loader == nullptr) {
    Console::Error("Bundle '" + bundleName() + "': no loader for object type '" + e.type + "' of '" + e.name + "'");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (!reader_->ReadEntry(index, bytes)) {
    Console::Error("Bundle '" + bundleName() + "': cannot read '" + e.name + "'");
    return nullptr;
  }
  // The loader may call assets_, which leads back here; the flag stops a cycle such as A to B to A
  // at the second A instead of recursing without end.
  loading_[index] = true;
  ObjectLoadResult made = (*loader)(ObjectName(e), std::move(bytes), assets_);
  loading_[index] = false;
  if (made.object == nullptr) {
    Console::Error("Bundle '" + bundleName() + "': cannot load '" + e.name + "': " + made.error);
    return nullptr;
  }
  loaded_[index] = made.object.get();
  owned_.push_back(std::move(made.object));
  return loaded_[index];
}

// Tries the main entry, then its sub-entries in order. With all false the first entry of a
// matching type ends the search even when LoadEntry fails on it, so a single load does not fall
// back to a later match.
void AssetBundle::LoadGroup(std::string_view name, std::string_view type, bool all, std::vector<Object*>& out) {
  if (unloaded_) return;
  int64_t main = reader_->FindMain(name);
  if (main < 0 || IsScene(reader_->Entries()[main])) return;
  auto consider = [&](uint32_t index) {
    if (!ObjectLoaders::IsA(reader_->Entries()[index].type, type)) return true;
    if (Object* obj = LoadEntry(index)) out.push_back(obj);
    return all;
  };
  if (!consider(static_cast<uint32_t>(main))) return;
  for (uint32_t sub : reader_->SubEntries(static_cast<uint32_t>(main)))
    if (!consider(sub)) return;
}

Object* AssetBundle::LoadAsset(std::string_view name, std::string_view type) {
  std::vector<Object*> found;
  LoadGroup(name, type, false, found);
  return found.empty() ? nullptr : found.front();
}

std::vector<Object*> AssetBundle::LoadAssetWithSubAssets(std::string_view name, std::string_view type) {
  std::vector<Object*> found;
  LoadGroup(name, type, true, found);
  return found;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::QueueLoad(std::string name, std::string type, bool all) {
  auto request = std::make_shared<AssetBundleRequest>();
  // A handle, so a bundle freed before the work runs reads as null; unloaded_ covers one that is
  // unloaded but still reachable.
  Ref<AssetBundle> self(this);
  RunLater([request, self, name = std::move(name), type = std::move(type), all] {
    AssetBundle* bundle = self.Get();
    if (bundle == nullptr || bundle->unloaded_) {
      request->Complete("The bundle was unloaded before the load finished: " + name);
      return;
    }
    bundle->LoadGroup(name, type, all, request->all_);
    // Completes without an error even when nothing matched or an entry failed to load; LoadEntry's
    // messages go to the console and all_ just holds fewer objects.
    request->Complete({});
  });
  return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string name, std::string type) {
  return QueueLoad(std::move(name), std::move(type), false);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetWithSubAssetsAsync(std::string name, std::string type) {
  return QueueLoad(std::move(name), std::move(type), true);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (uint32_t i : reader_->MainEntries())
    if (!IsScene(reader_->Entries()[i])) names.push_back(reader_->Entries()[i].name);
  return names;
}

bool AssetBundle::Contains(std::string_view name) const {
  int64_t i = reader_->FindMain(name);
  return i >= 0 && !IsScene(reader_->Entries()[i]);
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> names;
  for (uint32_t i : reader_->MainEntries())
    if (IsScene(reader_->Entries()[i])) names.push_back(reader_->Entries()[i].name);
  return names;
}

// ---- unloading ---------------------------------------------------------------------------

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloaded_) return;
  // Set first, so a nested Unload returns at once and later loads find the bundle closed.
  unloaded_ = true;
  auto it = std::find(g_loaded.begin(), g_loaded.end(), this);
  // From here the name is free, so a bundle of the same name can be loaded before this one is
  // freed.
  if (it != g_loaded.end()) g_loaded.erase(it);
  if (unloadAllLoadedObjects) {
    for (const auto& obj : owned_) Object::Destroy(obj.get());
    // Freed a frame later, so pointers taken this frame stay readable until then.
    auto dying = std::make_shared<std::vector<std::unique_ptr<Object>>>(std::move(owned_));
    RunLater([dying] { dying->clear(); });
  } else {
    // g_kept owns these objects until Reset clears it, so pointers to them outlive the bundle.
    for (auto& obj : owned_) g_kept.push_back(std::move(obj));
  }
  owned_.clear();
  loaded_.assign(loaded_.size(), nullptr);
  Object::Destroy(this);
}

// ---- registry ----------------------------------------------------------------------------

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() { return g_loaded; }

AssetBundle* AssetBundle::FindLoaded(std::string_view bundleName) {
  for (AssetBundle* b : g_loaded)
    if (b->bundleName() == bundleName) return b;
  return nullptr;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  // Unload erases from g_loaded, so the loop walks a copy.
  std::vector<AssetBundle*> all = g_loaded;
  for (AssetBundle* b : all) b->Unload(unloadAllObjects);
}

void AssetBundle::Reset() {
  UnloadAllAssetBundles(true);
  // Raised after the unloads, so their delayed clears count as old work too, and those objects are
  // freed when the pump's callback is dropped. Async requests still queued at this point never
  // complete.
  ++g_epoch;
  g_kept.clear();
  ForgetScenes();
}

}  // namespace Engine
