// Hash containers keyed by std::string that accept std::string_view lookups without allocating,
// and a list of distinct strings in insertion order.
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
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

// Strings in the order first added, each once.
class UniqueList {
public:
    // Adds `s` unless present; true when added.
    bool Add(std::string_view s) {
        if (!seen_.emplace(s).second) return false;
        items_.emplace_back(s);
        return true;
    }
    bool Contains(std::string_view s) const { return seen_.find(s) != seen_.end(); }
    const std::vector<std::string>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<std::string> items_;
    StringSet seen_;
};

}  // namespace LumoAsset
