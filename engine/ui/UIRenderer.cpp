#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FontFaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace Engine {
namespace {
// Twice the signed area of (a, b, p), positive when p lies left of a -> b (y up). Worked out in
// doubles from the edge's lesser end, so two triangles that share an edge get exactly opposite
// values at every pixel, and far-off corners keep the pixels' precision.
double Edge(Vector2 a, Vector2 b, Vector2 p) {
    const bool flip = b.x < a.x || (b.x == a.x && b.y < a.y);
    if (flip) std::swap(a, b);
    const double e = (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
    return flip ? -e : e;
}

// Whether a pixel centre at edge value w is on the inner side of the edge from -> to of a
// counter-clockwise triangle. A centre on the edge counts only on a left edge (going down) or a
// top edge (level, going left): of two triangles sharing an edge, exactly one fills it.
bool InnerSide(double w, Vector2 from, Vector2 to) {
    return w > 0 || (w == 0 && (to.y < from.y || (to.y == from.y && to.x < from.x)));
}

// A pixel bound, clamped into [lo, hi] while still a float so that the conversion stays defined.
int Bound(float v, int lo, int hi) { return int(std::clamp(v, float(lo), float(hi))); }

// Pixels whose centre lies inside the triangle, either winding, with the top-left rule on its edges.
void FillTriangle(PixelImage& image, Vector2 a, Vector2 b, Vector2 c, Color32 color, float alpha) {
    const double area = Edge(a, b, c);
    if (area == 0 || !std::isfinite(area)) return;
    if (area < 0) std::swap(b, c);  // counter-clockwise from here on
    const int x0 = Bound(std::floor(std::min({a.x, b.x, c.x})), 0, image.width);
    const int x1 = Bound(std::ceil(std::max({a.x, b.x, c.x})), -1, image.width - 1);
    const int y0 = Bound(std::floor(std::min({a.y, b.y, c.y})), 0, image.height);
    const int y1 = Bound(std::ceil(std::max({a.y, b.y, c.y})), -1, image.height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vector2 p{float(x) + 0.5f, float(y) + 0.5f};
            if (InnerSide(Edge(b, c, p), b, c) && InnerSide(Edge(c, a, p), c, a) && InnerSide(Edge(a, b, p), a, b))
                image.Blend(x, y, color, alpha);
        }
}

// A pixel coordinate; far-off positions are clamped so the conversion stays defined.
int Pixel(float v) { return int(std::clamp(std::floor(v), -1e6f, 1e6f)); }

// The next code point of UTF-8 text at i; a malformed sequence gives U+FFFD for its first byte.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    const uint8_t lead = uint8_t(s[i++]);
    if (lead < 0x80) return lead;
    const size_t extra = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 0;
    if (extra == 0 || i + extra > s.size()) return U'\uFFFD';
    // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2, the mask 0x0F leaves
    // 2, and the loop makes 0x82, then 0x20AC.
    char32_t cp = lead & (0x3F >> extra);
    for (size_t k = 0; k < extra; ++k) {
        const uint8_t b = uint8_t(s[i + k]);
        // i still points just past the lead byte, so decoding resumes there and the following text
        // isn't lost.
        if ((b & 0xC0) != 0x80) return U'\uFFFD';
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra;
    return cp;
}
}  // namespace

UIRenderer::UIRenderer() = default;
UIRenderer::~UIRenderer() = default;

void UIRenderer::Render(const Canvas& canvas, PixelImage& image, Color32 background) {
    image.Resize(Screen::width(), Screen::height(), background);
    if (canvas.node() == nullptr) return;
    // Depth first with a stack of its own, parents before children, siblings in order.
    stack_.clear();
    stack_.push_back(canvas.node());
    while (!stack_.empty()) {
        const Node* node = stack_.back();
        stack_.pop_back();
        if (!node->activeInHierarchy()) continue;  // destroyed by a mesh modifier, too
        DrawNode(*node, image);
        const std::span<Node* const> children = node->children();
        for (size_t i = children.size(); i-- > 0;) stack_.push_back(children[i]);
    }
}

void UIRenderer::DrawNode(const Node& node, PixelImage& image) {
    Graphic* graphic = node.GetComponent<Graphic>();
    const RectTransform* t = graphic != nullptr ? graphic->rectTransform() : nullptr;
    if (t == nullptr || !graphic->isActiveAndEnabled()) return;
    if (const Text* text = dynamic_cast<const Text*>(graphic)) {
        DrawText(*text, t->ComputePlacement(), CanvasGroup::GroupAlpha(&node), image);
        return;
    }
    graphic->PopulateMesh(mesh_);
    const float alpha = CanvasGroup::GroupAlpha(&node);
    const RectTransform::Placement placement = t->ComputePlacement();
    const std::vector<UIVertex>& v = mesh_.vertices();
    const std::vector<uint32_t>& idx = mesh_.indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        const UIVertex& first = v[idx[i]];
        FillTriangle(image, placement.LocalToScreen(Vector2(first.position)),
                     placement.LocalToScreen(Vector2(v[idx[i + 1]].position)),
                     placement.LocalToScreen(Vector2(v[idx[i + 2]].position)), first.color, alpha);
    }
}

void UIRenderer::DrawText(const Text& text, const RectTransform::Placement& placement, float alpha,
                          PixelImage& image) {
    if (text.text().empty()) return;
    const Vector2 origin = placement.LocalToScreen({0, 0});
    const Vector2 unit = placement.LocalToScreen({1, 0});
    const float scale = std::hypot(unit.x - origin.x, unit.y - origin.y);
    const float size = float(text.fontSize()) * scale;
    if (!(size >= 1)) return;
    if (!fonts_) fonts_ = std::make_unique<FontFaces>();
    const int face = fonts_->FaceOf(*text.font());
    const int pixels = int(std::lround(std::min(size, float(FontFaces::kMaxPixelSize))));
    const FontFaces::LineMetrics metrics = fonts_->Metrics(face, pixels);
    if (metrics.lineHeight <= 0) return;
    const Rect r = placement.rect;
    const Vector2 corner = placement.LocalToScreen({r.xMin(), r.yMax()});
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return;
    const Color32 color = Color32::From(text.color());
    float penX = corner.x, baseline = corner.y - metrics.ascender;
    for (size_t i = 0; i < text.text().size();) {
        const char32_t cp = NextCodePoint(text.text(), i);
        if (cp == U'\n') {
            penX = corner.x;
            baseline -= metrics.lineHeight;
            if (baseline + metrics.ascender < 0) return;  // the lines left start below the image
            continue;
        }
        if (penX >= float(image.width)) continue;  // the rest of the line is right of the image
        const FontFaces::Glyph* glyph = fonts_->GlyphOf(face, pixels, cp);
        if (glyph == nullptr) continue;
        const int x0 = Pixel(penX) + glyph->left;
        const int yTop = Pixel(baseline) + glyph->top - 1;
        for (int row = 0; row < glyph->rows; ++row)
            for (int col = 0; col < glyph->width; ++col)
                if (const uint8_t c = glyph->coverage[size_t(row) * size_t(glyph->width) + size_t(col)])
                    image.Blend(x0 + col, yTop - row, color, alpha * float(c) / 255);
        penX += glyph->advance;
    }
}

}  // namespace Engine
