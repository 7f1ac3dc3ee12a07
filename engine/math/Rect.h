// Rect: an axis-aligned rectangle by its minimum corner and size (y up).
#pragma once

#include "engine/math/Vector2.h"

namespace Engine {

// Stores a corner and a signed size exactly as given, and sorts out negative sizes only when edges
// are asked for. The containment and overlap tests go through those edge accessors, so they work
// for a rectangle of either sign, while position() and size() hand back the raw fields.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
    // Swapped arguments are kept as a negative size: xmin 6 and xmax 2 store x = 6 and width = -4,
    // and xMin() then reads 2.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    // With a negative width the stored x is the right edge: x = 10 and width = -4 give xMin 6 and
    // xMax 10. The y edges follow the same rule.
    constexpr float xMin() const { return width < 0 ? x + width : x; }
    constexpr float xMax() const { return width < 0 ? x : x + width; }
    constexpr float yMin() const { return height < 0 ? y + height : y; }
    constexpr float yMax() const { return height < 0 ? y : y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    // Needs no sign test, since half a signed size leads to the middle from either corner: 10 + -4
    // / 2 = 8.
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }

    // Edges included on the minimum side, excluded on the maximum side.
    constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // Strict comparisons mean that rectangles which only share an edge do not overlap. A
    // zero-width rectangle strictly inside another still does, although it contains no point.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }

    // Exact and on the raw fields, unlike the vectors: (10, 0, -4, 2) and (6, 0, 4, 2) cover the
    // same area but compare unequal.
    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

}  // namespace Engine
