// Bounds: an axis-aligned box by its centre and extents (half sizes).
#pragma once

#include "engine/math/Vector3.h"

namespace Engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}
};

}  // namespace Engine
