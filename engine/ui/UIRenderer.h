// UIRenderer: draws a canvas into pixels. Each active, enabled graphic under the canvas builds
// its mesh, in draw order (depth first, children after their parent, siblings in order), and
// each triangle is filled with its first vertex's colour, its alpha times the graphic's groups'
// alpha, blended over what lies under it. No textures: a sprite shows as its mesh's shape.
#pragma once

#include "engine/ui/PixelImage.h"
#include "engine/ui/VertexHelper.h"

namespace Engine {

class Canvas;
class Node;

class UIRenderer {
public:
    // An image of the screen's size, first filled with background.
    void Render(const Canvas& canvas, PixelImage& image, Color32 background = {});

private:
    void DrawNode(const Node& node, PixelImage& image);
    VertexHelper mesh_;  // kept across graphics and renders
};

}  // namespace Engine
