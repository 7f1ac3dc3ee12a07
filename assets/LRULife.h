// A bundle life policy that keeps the summed manifest length of the bundles in use under a
// budget: bundles are tracked by name from their creations and retains, least recently used
// first, and once the total is over budget the head's loaded assets are released once each.
// Events are taken only while the host plays; one worker handles them in order, waiting for a
// new bundle to complete before it counts its length. Make it with std::make_shared: its
// completions keep it alive to their end, so a listener may remove it from one of its evictions.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "assets/IAssetLife.h"
#include "assets/Operation.h"
#include "assets/StringMap.h"

namespace LumoAsset {

class Bundle;

class LRULife final : public IAssetLife<Bundle>, public std::enable_shared_from_this<LRULife> {
public:
    explicit LRULife(int64_t maxLength) : maxLength(maxLength) {}
    ~LRULife() override;  // stops waiting for a bundle that may still complete

    void OnAssetCreate(std::string_view path, const std::shared_ptr<Bundle>& bundle) override { Put(bundle); }
    void OnAssetRetain(const std::shared_ptr<Bundle>& bundle, int32_t count) override { Put(bundle); }
    void OnAssetRelease(const std::shared_ptr<Bundle>&, int32_t) override {}
    // A bundle unloaded before it completed never completes: the worker stops waiting for it.
    void OnAssetUnload(std::string_view path, const std::shared_ptr<Bundle>& bundle) override;

    void Put(const std::shared_ptr<Bundle>& bundle);  // dropped while the host is not playing
    // Warns, then releases once each asset of the bundle whose handle is registered and done;
    // a handle still loading goes on.
    static void ReleaseBundle(const Bundle& bundle);

    const int64_t maxLength;  // in the manifest's length unit (bytes of the bundle files)
    int64_t length = 0;       // of the tracked bundles
    bool work = false;        // the worker is running
    // The tracked names, least recently used first.
    const std::list<std::string>& list() const { return _list; }

private:
    struct Tracked {
        std::shared_ptr<Bundle> bundle;
        int64_t length = 0;                      // what it added to `length`
        std::list<std::string>::iterator place;  // in `_list`; end() while its completion is awaited
    };

    void Work();
    void Arrived(const std::string& name);  // counts a new bundle once complete, then evicts
    void Evict();

    StringMap<Tracked> map;
    std::list<std::string> _list;
    // First in, first out; keeps its capacity, so queuing allocates nothing in steady state.
    std::vector<std::shared_ptr<Bundle>> queue;
    size_t head_ = 0;
    std::shared_ptr<Bundle> awaited_;
    Operation::HandlerId awaitId_ = 0;
};

}  // namespace LumoAsset
