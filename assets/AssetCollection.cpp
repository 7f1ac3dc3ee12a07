/*
 * Keeps handles by path so that a whole group can be given back to Assets with one Clear. Get by
 * path calls `create` only on a miss, so asking again for a stored path takes no further
 * reference. A pooled collection goes round in a fixed order: Get(), use, Clear, then Set.
 */
#include "assets/AssetCollection.h"

#include <deque>

#include "assets/Assets.h"
#include "assets/AssetsHelper.h"

namespace LumoAsset {

namespace {
std::deque<std::shared_ptr<AssetCollection>>& collections() {
    // Allocated once and never deleted, so the pool stays usable while other statics are destroyed
    // at exit.
    static auto* idle = new std::deque<std::shared_ptr<AssetCollection>>();
    return *idle;
}
}  // namespace

std::shared_ptr<AssetCollection> AssetCollection::Get() {
    if (collections().empty()) return std::make_shared<AssetCollection>();
    std::shared_ptr<AssetCollection> c = std::move(collections().front());
    collections().pop_front();
    return c;
}

void AssetCollection::Set(std::shared_ptr<AssetCollection> collection) {
    if (collection == nullptr) return;
    // Only empty collections are pooled, so the next user of Get() does not inherit handles it
    // never loaded.
    if (!collection->map.empty()) {
        AssetsHelper::LogError("AssetCollection is Not Empty");
        return;
    }
    collections().push_back(std::move(collection));
}

void AssetCollection::ResetPool() { collections().clear(); }

bool AssetCollection::Add(std::shared_ptr<AssetHandle> handle) {
    if (handle == nullptr) return false;
    if (map.find(handle->path()) != map.end()) {
        AssetsHelper::LogError("ready exist handle with path-->" + handle->path());
        return false;
    }
    // The key is copied out before the handle is moved, since path() returns a reference into the
    // handle's data.
    std::string path = handle->path();
    map.emplace(std::move(path), std::move(handle));
    return true;
}

std::shared_ptr<AssetHandle> AssetCollection::Get(std::string_view path,
                                                  const std::function<std::shared_ptr<AssetHandle>()>& create) {
    if (std::shared_ptr<AssetHandle> found = Find(path)) return found;
    if (!create) return nullptr;
    std::shared_ptr<AssetHandle> made = create();
    if (made == nullptr) return nullptr;
    // A path spelled otherwise than the handle's (back slashes, fuzzy) is found only now: the
    // collection already stands for one reference, so the load's extra one is dropped.
    if (std::shared_ptr<AssetHandle> stored = Find(made->path()); stored == made) {
        Assets::Release(made);
        return stored;
    }
    if (!Add(made)) return nullptr;
    return made;
}

std::shared_ptr<AssetHandle> AssetCollection::Find(std::string_view path) const {
    auto it = map.find(path);
    return it == map.end() ? nullptr : it->second;
}

void AssetCollection::Clear() {
    // The handles move to a local map first, so code reached from Assets::Release that comes back
    // to this collection finds it empty and cannot disturb the loop. The clear() is needed because
    // a moved-from map has an unspecified state.
    StringMap<std::shared_ptr<AssetHandle>> held = std::move(map);
    map.clear();
    for (auto& [path, handle] : held) Assets::Release(handle);
}

}  // namespace LumoAsset
