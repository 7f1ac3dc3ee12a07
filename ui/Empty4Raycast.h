// Empty4Raycast: an invisible graphic that only takes pointer hits, optionally limited to a
// polygon. It draws nothing whatever its colour; the UI module uses it as its input blocker.
#pragma once

#include <span>
#include <vector>

#include "engine/ui/Graphic.h"
#include "ui/IPolygonRaycastGraphic.h"

namespace Corvane::UI {

class Empty4Raycast : public Engine::Graphic, public IPolygonRaycastGraphic, public Engine::ICanvasRaycastFilter {
public:
    std::vector<Engine::Vector2>& Points() override { return points; }
    void Points(std::vector<Engine::Vector2> value) override { points = std::move(value); }

    bool IsRaycastLocationValid(Engine::Vector2 screenPoint) override;

    // Even-odd test of (targetX, targetY) against the polygon; an empty list gives false, and
    // points on the edges follow the strict comparisons of the crossing rule.
    static bool PolygonOverlap(std::span<const Engine::Vector2> points, float targetX, float targetY);

    static void Describe(Engine::TypeBuilder<Empty4Raycast, Engine::Graphic>& type);

protected:
    void OnPopulateMesh(Engine::VertexHelper& vh) override { vh.Clear(); }

private:
    std::vector<Engine::Vector2> points;
};

}  // namespace Corvane::UI
