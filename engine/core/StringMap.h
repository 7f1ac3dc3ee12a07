// Hash maps keyed by strings that take std::string_view lookups without allocating.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

struct StringHash {
    using is_transparent = void;
    // Not noexcept: the standard maps then store each hash code instead of hashing keys again on
    // every bucket walk.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

}  // namespace Engine
