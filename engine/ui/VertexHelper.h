// VertexHelper: the mesh a graphic builds before it is drawn, kept across builds so that a
// rebuild reuses its buffers. Vertices carry position, normal, tangent, an 8-bit colour and
// four texture coordinates; triangles are lists of 32-bit indices.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    static Color32 From(Color c);  // each channel clamped to [0, 1] and rounded to 0..255
    bool operator==(const Color32&) const = default;
};

struct UIVertex {
    Vector3 position;
    Vector3 normal;
    Vector4 tangent;
    Color32 color;
    Vector4 uv0, uv1, uv2, uv3;
};

class VertexHelper {
public:
    void Clear() { vertices_.clear(); indices_.clear(); }  // keeps the capacity
    int currentVertCount() const { return int(vertices_.size()); }
    int currentIndexCount() const { return int(indices_.size()); }

    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices_.insert(indices_.end(), {a, b, c}); }

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace Engine
