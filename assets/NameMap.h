// The common base of the registry's two reference-counting maps: one entry per key (asset path,
// bundle name), made and started on its first load, retained on every load, unloaded and
// dropped by the release that leaves it unreferenced. Walks over the keys go in the order the
// entries were made. A listener, when set, is told of every creation, retain, release and unload.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/IAssetLife.h"
#include "assets/StringMap.h"

namespace LumoAsset {

template <class T, class TArg>
class NameMap {
public:
    virtual ~NameMap() = default;

    void SetListen(std::shared_ptr<IAssetLife<T>> value) { listen = std::move(value); }

    // ---- queries
    std::shared_ptr<T> Find(std::string_view uid) const {
        auto it = map.find(uid);
        return it == map.end() ? nullptr : it->second.entry;
    }
    int32_t GetCount() const { return int32_t(map.size()); }
    std::vector<std::string> GetKeys() const {
        std::vector<std::string> keys;
        for (const auto* slot : Ordered()) keys.push_back(slot->first);
        return keys;
    }
    // Clears `result`, then appends the key of every entry whose count is 0.
    std::vector<std::string>& GetZeroRefKeys(std::vector<std::string>& result) const {
        result.clear();
        for (const auto* slot : Ordered())
            if (slot->second.entry->refCount() == 0) result.push_back(slot->first);
        return result;
    }

    // ---- counting
    void RetainRef(const std::shared_ptr<T>& asset) {
        if (asset == nullptr) return;
        asset->Retain();
        if (listen != nullptr) listen->OnAssetRetain(asset, asset->refCount());
    }
    int32_t ReleaseRef(const std::shared_ptr<T>& t) {
        const int32_t count = t->Release();
        if (listen != nullptr) listen->OnAssetRelease(t, count);
        return count;
    }

    // The entry of args.uid(), made and started when there is none, and retained once more.
    std::shared_ptr<T> LoadAsync(TArg args) {
        const std::string& uid = args.uid();
        std::shared_ptr<T> entry = Find(uid);
        BeforeLoad(entry == nullptr, args);
        if (entry == nullptr) {
            entry = CreateNew(args);
            map.emplace(uid, Slot{entry, ++made_});
            entry->LoadAsync();  // may complete at once
            if (listen != nullptr) listen->OnAssetCreate(uid, entry);
        }
        OnRetain(entry, entry->refCount() != 0);
        return entry;
    }

    // Unloads and drops the entry of `uid` (which must exist) when nothing references it. The
    // entry leaves the map first: an unload can complete a waiting handle, and a load or release
    // of the same key made from that completion must find a fresh entry, not the dying one.
    void TryRealUnload(std::string_view uid) {
        auto it = map.find(uid);
        if (it == map.end() || it->second.entry->refCount() != 0) return;
        std::shared_ptr<T> entry = std::move(it->second.entry);  // alive through the unload
        map.erase(it);
        OnRealUnload(uid);
        entry->UnLoad();
        if (listen != nullptr) listen->OnAssetUnload(uid, entry);
    }

    virtual void Release(std::string_view uid) = 0;
    void Clear() { map.clear(); }  // tests: forget every entry without unloading

protected:
    virtual std::shared_ptr<T> CreateNew(TArg& args) = 0;
    virtual void BeforeLoad(bool create, TArg& args) {}
    virtual void OnRetain(const std::shared_ptr<T>& asset, bool old) { RetainRef(asset); }
    virtual void OnRealUnload(std::string_view uid) {}

private:
    struct Slot {
        std::shared_ptr<T> entry;
        uint64_t made;  // creation order
    };
    using Pair = std::pair<const std::string, Slot>;

    std::vector<const Pair*> Ordered() const {
        std::vector<const Pair*> slots;
        slots.reserve(map.size());
        for (const Pair& p : map) slots.push_back(&p);
        std::sort(slots.begin(), slots.end(), [](const Pair* a, const Pair* b) { return a->second.made < b->second.made; });
        return slots;
    }

    std::shared_ptr<IAssetLife<T>> listen;
    StringMap<Slot> map;
    uint64_t made_ = 0;
};

}  // namespace LumoAsset
