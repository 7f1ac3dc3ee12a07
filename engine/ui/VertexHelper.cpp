/*
 * Converts a float colour to four bytes, clamping before scaling, so 0.5 gives 128 and 1.7 gives
 * 255.
 */
#include "engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Color32 Color32::From(Color c) {
    auto channel = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

}  // namespace Engine
