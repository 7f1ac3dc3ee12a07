/*
 * Creation and retain events pass through a queue that Work drains. A name already tracked moves
 * to the tail of the list; a new one is counted by Arrived, either at once or from its bundle's
 * completion handler, which then resumes Work. While `work` is set, a nested Put only queues, so
 * events raised during an eviction wait their turn.
 */
#include "assets/LRULife.h"

#include "assets/Assets.h"
#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/AssetMap.h"
#include "assets/Bundle.h"
#include "engine/core/Application.h"

namespace LumoAsset {

LRULife::~LRULife() {
    if (awaited_ != nullptr) awaited_->RemoveCompleted(awaitId_);
}

void LRULife::Put(const std::shared_ptr<Bundle>& bundle) {
    if (!Engine::Application::isPlaying()) return;
    queue.push_back(bundle);
    if (!work) Work();
}

void LRULife::Work() {
    work = true;
    // If the host stops playing midway, the remaining events stay queued and the next accepted Put
    // resumes with them.
    while (head_ < queue.size() && Engine::Application::isPlaying()) {
        std::shared_ptr<Bundle> bundle = std::move(queue[head_++]);
        if (head_ == queue.size()) {
            queue.clear();
            head_ = 0;
        }
        // A name found here already has its place in the list, since no event is processed while a
        // bundle is awaited.
        if (auto it = map.find(bundle->bundleName); it != map.end()) {
            _list.splice(_list.end(), _list, it->second.place);
            Evict();
            continue;
        }
        if (bundle->unloaded() && !bundle->isDone()) continue;  // it will never complete
        // `name` refers to the map's own key, which an eviction may erase, so the handler below
        // captures a copy.
        const std::string& name = map.emplace(bundle->bundleName, Tracked{bundle, 0, _list.end()}).first->first;
        if (bundle->isDone()) {
            Arrived(name);
            continue;
        }
        awaited_ = bundle;
        // Weak: a handler removed by the destructor may still run within a completion under way.
        awaitId_ = bundle->AddCompleted([weak = weak_from_this(), name](Operation&) {
            std::shared_ptr<LRULife> self = weak.lock();
            if (self == nullptr) return;
            self->awaited_.reset();
            self->awaitId_ = 0;
            self->Arrived(name);
            self->Work();
        });
        return;  // `work` stays set: later events queue behind this one
    }
    work = false;
}

void LRULife::Arrived(const std::string& name) {
    Tracked& t = map.find(name)->second;
    t.length = t.bundle->length();
    length += t.length;
    t.place = _list.insert(_list.end(), name);
    if (Engine::Application::isPlaying()) Evict();
}

void LRULife::OnAssetUnload(std::string_view, const std::shared_ptr<Bundle>& bundle) {
    // The awaited bundle has a map entry but no list place or counted length, so erasing the entry
    // is enough.
    if (bundle != awaited_ || bundle->isDone()) return;
    bundle->RemoveCompleted(awaitId_);
    awaited_.reset();
    awaitId_ = 0;
    map.erase(map.find(bundle->bundleName));
    Work();
}

// At most one bundle per processed event.
void LRULife::Evict() {
    // With a budget of 100, A (60) then C (150) total 210: A goes, leaving 150, and C goes at the
    // next processed event, even its own retain.
    if (length <= maxLength || _list.empty()) return;
    auto it = map.find(_list.front());
    std::shared_ptr<Bundle> bundle = std::move(it->second.bundle);
    length -= it->second.length;
    map.erase(it);
    _list.pop_front();
    ReleaseBundle(*bundle);
}

void LRULife::ReleaseBundle(const Bundle& bundle) {
    const std::vector<std::string>* paths = AssetsInternal::GetAllAssetPaths(bundle.bundleName);
    std::string joined;
    if (paths != nullptr)
        for (const std::string& path : *paths) {
            if (!joined.empty()) joined += ",";
            joined += path;
        }
    AssetsHelper::LogWarning("Unload Bundle " + bundle.bundleName + " Cos Of Memory Size \n" + joined);
    if (paths == nullptr) return;  // a bundle the current manifest lacks
    // A copy: a release can end in a completion that initialises again and replaces the manifest.
    const std::vector<std::string> held = *paths;
    for (const std::string& path : held) {
        // Looked up afresh for each path, as an earlier release may have dropped this handle.
        std::shared_ptr<AssetHandle> handle = AssetsInternal::assets().Find(path);
        if (handle != nullptr && handle->isDone()) Assets::Release(path);
    }
}

}  // namespace LumoAsset
