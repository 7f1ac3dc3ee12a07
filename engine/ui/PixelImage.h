// PixelImage: 8-bit RGBA pixels, rows stored top first (the order of image files), read and
// written in screen coordinates (origin at the lower left, y up).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/VertexHelper.h"

namespace Engine {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    void Resize(int w, int h, Color32 fill);  // keeps the buffer's capacity
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Screen coordinates; outside the image: a zero colour.
    Color32 At(int x, int y) const;
    void Set(int x, int y, Color32 c);
    // c at c's alpha times alpha over the pixel; outside the image: nothing.
    void Blend(int x, int y, Color32 c, float alpha);
};

}  // namespace Engine
