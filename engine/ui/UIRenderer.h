// UIRenderer: draws a canvas into pixels. Each active, enabled graphic under the canvas builds
// its mesh, in draw order (depth first, children after their parent, siblings in order), and
// each triangle is filled with its first vertex's colour, its alpha times the graphic's groups'
// alpha, blended over what lies under it. No textures: a sprite shows as its mesh's shape.
// A pixel is filled when its centre lies inside a triangle; a centre on an edge goes to the
// triangle that has it as a left or top edge, so an edge shared by two triangles (the diagonal
// of a quad, the side two images share) is filled once. The tree is walked with a stack of its
// own: its depth is not bounded by the call stack.
// A text draws its glyphs instead (FontFaces.h): each glyph's coverage in the text's colour,
// laid out upright from the rect's upper-left corner at the font size times the canvas scale.
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/PixelImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace Engine {

class Canvas;
class FontFaces;
class Node;
class Text;

class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();

    // An image of the screen's size, first filled with background.
    void Render(const Canvas& canvas, PixelImage& image, Color32 background = {});

private:
    void DrawNode(const Node& node, PixelImage& image);  // its graphic only
    void DrawText(const Text& text, const RectTransform::Placement& placement, float alpha, PixelImage& image);
    std::vector<const Node*> stack_;    // the walk's; kept across renders
    VertexHelper mesh_;                 // kept across graphics and renders
    std::unique_ptr<FontFaces> fonts_;  // opened at the first text
};

}  // namespace Engine
