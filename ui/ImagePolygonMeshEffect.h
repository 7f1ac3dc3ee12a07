// ImagePolygonMeshEffect: a mesh modifier that draws a simple image's sprite with the sprite's
// own polygon mesh, fitted into the image's rectangle, instead of the plain quad. The polygon
// keeps its place relative to the sprite's bounds, stretched to fill the rectangle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Corvane::UI {

class ImagePolygonMeshEffect : public Engine::Component, public Engine::IMeshModifier {
public:
    // Leaves the mesh as it is unless this effect is active and enabled, the image is simple,
    // its active sprite has a mesh other than the 6-index quad, and the mesh has 4 vertices.
    void ModifyMesh(Engine::VertexHelper& vh) override;

private:
    // Looked up on the node on first use, and again once gone.
    Engine::Ref<Engine::RectTransform> rectTransform;
    Engine::Ref<Engine::Image> image;
};

}  // namespace Corvane::UI
