// Hash containers keyed by strings that accept std::string_view lookups without allocating, and a
// list of distinct strings in insertion order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/FlatIndex.h"
#include "engine/core/StringMap.h"

namespace LumoAsset {

using Engine::StringHash;
using Engine::StringMap;
// Keys that view strings owned elsewhere, which must outlive the map and stay unchanged.
template <class V>
using StringViewMap = std::unordered_map<std::string_view, V, StringHash>;
using StringViewSet = std::unordered_set<std::string_view, StringHash>;

// Strings in the order first added, each once. Short lists are scanned; longer ones keep a flat
// index over the list, so adding stays O(1). Item is std::string, or std::string_view for a list
// that views strings owned elsewhere.
template <class Item>
class BasicUniqueList {
public:
    // Adds `s` unless present; true when added. `hash` is FlatIndex::Hash(s).
    bool Add(std::string_view s) { return Add(s, items_.size() >= kScanLimit ? FlatIndex::Hash(s) : 0); }
    bool Add(std::string_view s, uint32_t hash) {
        if (Contains(s, hash)) return false;
        items_.emplace_back(s);
        if (items_.size() > kScanLimit) {
            if (index_.size() == 0)
                for (size_t i = 0; i + 1 < items_.size(); ++i) index_.Insert(items_[i], uint32_t(i));
            index_.Insert(items_.back(), hash, uint32_t(items_.size() - 1));
        }
        return true;
    }
    bool Contains(std::string_view s) const { return Contains(s, items_.size() > kScanLimit ? FlatIndex::Hash(s) : 0); }
    const std::vector<Item>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    static constexpr size_t kScanLimit = 8;

    bool Contains(std::string_view s, uint32_t hash) const {
        if (items_.size() > kScanLimit) return index_.Find(s, hash) != FlatIndex::npos;
        for (const Item& item : items_)
            if (item == s) return true;
        return false;
    }

    std::vector<Item> items_;
    FlatIndex index_;  // over items_, once past the scan limit
};

using UniqueList = BasicUniqueList<std::string>;
// Views that must outlive the list and stay unchanged.
using UniqueViewList = BasicUniqueList<std::string_view>;

}  // namespace LumoAsset
