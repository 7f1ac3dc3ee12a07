// Text nested to a given depth, for the tests of deep authored data and deep answers.
#pragma once

#include <string>
#include <string_view>

namespace Testing {

// `open` `levels` times, then `leaf`, then `close` `levels` times.
inline std::string Nested(size_t levels, std::string_view open, std::string_view leaf, std::string_view close) {
    std::string out;
    out.reserve(levels * (open.size() + close.size()) + leaf.size());
    for (size_t i = 0; i < levels; ++i) out += open;
    out += leaf;
    for (size_t i = 0; i < levels; ++i) out += close;
    return out;
}

}  // namespace Testing
