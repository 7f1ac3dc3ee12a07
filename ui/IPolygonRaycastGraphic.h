// IPolygonRaycastGraphic: a graphic whose pointer hits are limited to a polygon, given in the
// graphic's local rectangle space in polygon order. An empty polygon means the whole rectangle.
#pragma once

#include <vector>

#include "engine/math/Vector2.h"

namespace Engine {
class Graphic;
}

namespace Corvane::UI {

class IPolygonRaycastGraphic {
public:
    virtual ~IPolygonRaycastGraphic() = default;
    virtual std::vector<Engine::Vector2>& Points() = 0;
    virtual void Points(std::vector<Engine::Vector2> points) = 0;
};

// The hit filter both polygon graphics share: inside the rect when points is empty, otherwise
// inside the polygon (the screen point taken into the rect's local space).
bool PolygonRaycastHit(const Engine::Graphic& graphic, const std::vector<Engine::Vector2>& points,
                       Engine::Vector2 screenPoint);

}  // namespace Corvane::UI
