// PolygonRaycastImage: an image whose pointer hits are limited to a polygon.
#pragma once

#include <vector>

#include "engine/ui/Image.h"
#include "ui/IPolygonRaycastGraphic.h"

namespace Corvane::UI {

// Adds a polygon test to an image: the points are kept here, and each location check passes them
// to PolygonRaycastHit together with the image.
class PolygonRaycastImage : public Engine::Image, public IPolygonRaycastGraphic, public Engine::ICanvasRaycastFilter {
public:
    // Hands out the list itself, so edits through it change the next hit test.
    std::vector<Engine::Vector2>& Points() override { return points; }
    void Points(std::vector<Engine::Vector2> value) override { points = std::move(value); }

    bool IsRaycastLocationValid(Engine::Vector2 screenPoint) override {
        return PolygonRaycastHit(*this, points, screenPoint);
    }

    static void Describe(Engine::TypeBuilder<PolygonRaycastImage, Engine::Image>& type);

private:
    std::vector<Engine::Vector2> points;
};

}  // namespace Corvane::UI
