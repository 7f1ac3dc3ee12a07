/*
 * Hit-tests a screen point against a graphic: the filter override passes its own points to the
 * shared free function, which tries the rectangle or the crossing test in local space.
 */
#include "ui/Empty4Raycast.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace Corvane::UI {

using Engine::Vector2;

ENGINE_TYPE(Empty4Raycast, Engine::Graphic) { Empty4Raycast::Describe(type); }

bool PolygonRaycastHit(const Engine::Graphic& graphic, const std::vector<Vector2>& points, Vector2 screenPoint) {
    const Engine::RectTransform* t = graphic.rectTransform();
    if (t == nullptr) return false;
    if (points.empty()) return t->RectangleContainsScreenPoint(screenPoint);
    Vector2 local;
    t->ScreenPointToLocalPointInRectangle(screenPoint, local);  // a failed conversion tests the origin
    return Empty4Raycast::PolygonOverlap(points, local.x, local.y);
}

bool Empty4Raycast::IsRaycastLocationValid(Vector2 screenPoint) { return PolygonRaycastHit(*this, points, screenPoint); }

bool Empty4Raycast::PolygonOverlap(std::span<const Vector2> points, float targetX, float targetY) {
    bool inside = false;
    const size_t n = points.size();
    // Each edge joins a point to the one before it; j starts at the last, closing the polygon.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 a = points[i], b = points[j];
        // Only edges spanning targetY get past the first comparison, so b.y - a.y is never 0. For
        // the square (0,0), (10,0), (10,10), (0,10), point (5,5) flips once, at x = 10.
        if ((targetY < a.y) != (targetY < b.y) && targetX < (b.x - a.x) / (b.y - a.y) * (targetY - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

void Empty4Raycast::Describe(Engine::TypeBuilder<Empty4Raycast, Engine::Graphic>& type) {
    type.Field("points", &Empty4Raycast::points);
}

}  // namespace Corvane::UI
