/*
 * Fills, reads, writes and blends pixels in a byte buffer, with coordinates outside the image
 * rejected before an index is formed from them.
 */
#include "engine/ui/PixelImage.h"

#include <cmath>

namespace Engine {

void PixelImage::Resize(int w, int h, Color32 fill) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

Color32 PixelImage::At(int x, int y) const {
    if (!Contains(x, y)) return {};
    // Flips y, since rows are stored top first: in an image 4 high, y 0 is stored row 3.
    const uint8_t* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void PixelImage::Set(int x, int y, Color32 c) {
    if (!Contains(x, y)) return;
    uint8_t* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void PixelImage::Blend(int x, int y, Color32 c, float alpha) {
    if (!Contains(x, y)) return;
    const Color32 under = At(x, y);
    // Colours are not premultiplied, hence the division by the resulting alpha. An opaque 200 at
    // alpha 0.5 over an opaque 100 gives sa 0.5, out 1 and (100 + 50) / 1 = 150.
    const float sa = float(c.a) / 255 * alpha, da = float(under.a) / 255;
    const float out = sa + da * (1 - sa);
    // With no alpha on either side, mix would divide by zero.
    if (out <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) {
        return uint8_t(std::lround((float(s) * sa + float(d) * da * (1 - sa)) / out));
    };
    Set(x, y, {mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), uint8_t(std::lround(out * 255))});
}

}  // namespace Engine
