// Hash containers keyed by strings that accept std::string_view lookups without allocating, and a
// list of distinct strings in insertion order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LumoAsset {

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;
// Keys that view strings owned elsewhere, which must outlive the map and stay unchanged.
template <class V>
using StringViewMap = std::unordered_map<std::string_view, V, StringHash>;
using StringViewSet = std::unordered_set<std::string_view, StringHash>;

// Strings in the order first added, each once. Short lists are scanned; longer ones keep an
// index from string hash to position, so adding stays O(1) without a second copy of each string.
class UniqueList {
public:
    // Adds `s` unless present; true when added.
    bool Add(std::string_view s) {
        const size_t hash = items_.size() >= kScanLimit ? StringHash()(s) : 0;  // a scan needs none
        if (Contains(s, hash)) return false;
        items_.emplace_back(s);
        if (items_.size() > kScanLimit) {
            if (index_.empty())
                for (size_t i = 0; i + 1 < items_.size(); ++i) index_.emplace(StringHash()(items_[i]), i);
            index_.emplace(hash, items_.size() - 1);
        }
        return true;
    }
    bool Contains(std::string_view s) const { return Contains(s, items_.size() > kScanLimit ? StringHash()(s) : 0); }
    const std::vector<std::string>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    static constexpr size_t kScanLimit = 8;

    bool Contains(std::string_view s, size_t hash) const {
        if (items_.size() <= kScanLimit) {
            for (const std::string& item : items_)
                if (item == s) return true;
            return false;
        }
        auto [first, last] = index_.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (items_[it->second] == s) return true;
        return false;
    }

    std::vector<std::string> items_;
    std::unordered_multimap<size_t, size_t> index_;  // hash -> position, once past the scan limit
};

}  // namespace LumoAsset
