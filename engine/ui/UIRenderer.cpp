#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace Engine {
namespace {
float Edge(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

void Blend(PixelImage& image, int x, int y, Color32 c, float alpha) {
    const Color32 under = image.At(x, y);
    const float sa = float(c.a) / 255 * alpha, da = float(under.a) / 255;
    const float out = sa + da * (1 - sa);
    if (out <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) {
        return uint8_t(std::lround((float(s) * sa + float(d) * da * (1 - sa)) / out));
    };
    image.Set(x, y, {mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), uint8_t(std::lround(out * 255))});
}

// Pixels whose centre lies inside the triangle or on its edges, either winding.
void FillTriangle(PixelImage& image, Vector2 a, Vector2 b, Vector2 c, Color32 color, float alpha) {
    const float area = Edge(a, b, c);
    if (area == 0 || !std::isfinite(area)) return;
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(image.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(image.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vector2 p{float(x) + 0.5f, float(y) + 0.5f};
            const float w0 = Edge(b, c, p) * area, w1 = Edge(c, a, p) * area, w2 = Edge(a, b, p) * area;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) Blend(image, x, y, color, alpha);
        }
}
}  // namespace

void UIRenderer::Render(const Canvas& canvas, PixelImage& image, Color32 background) {
    image.Resize(Screen::width(), Screen::height(), background);
    if (canvas.node() != nullptr) DrawNode(*canvas.node(), image);
}

void UIRenderer::DrawNode(const Node& node, PixelImage& image) {
    if (!node.activeInHierarchy()) return;
    Graphic* graphic = node.GetComponent<Graphic>();
    const RectTransform* t = graphic != nullptr ? graphic->rectTransform() : nullptr;
    if (t != nullptr && graphic->isActiveAndEnabled()) {
        graphic->PopulateMesh(mesh_);
        const float alpha = CanvasGroup::GroupAlpha(&node);
        const std::vector<UIVertex>& v = mesh_.vertices();
        const std::vector<uint32_t>& idx = mesh_.indices();
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
            const UIVertex& first = v[idx[i]];
            FillTriangle(image, t->LocalPointToScreenPoint(Vector2(first.position)),
                         t->LocalPointToScreenPoint(Vector2(v[idx[i + 1]].position)),
                         t->LocalPointToScreenPoint(Vector2(v[idx[i + 2]].position)), first.color, alpha);
        }
    }
    for (const Node* child : node.children()) DrawNode(*child, image);
}

}  // namespace Engine
