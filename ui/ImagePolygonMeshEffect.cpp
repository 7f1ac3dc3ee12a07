/*
 * Swaps an image's four-vertex quad for its sprite's own mesh: once the guards pass, each sprite
 * vertex becomes a 0 to 1 place within the sprite's bounds, then a point between two opposite
 * corners of the rectangle, joined by the sprite's index list.
 */
#include "ui/ImagePolygonMeshEffect.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"

namespace Corvane::UI {

using namespace Engine;

ENGINE_TYPE(ImagePolygonMeshEffect, Engine::Component) {}

namespace {
// Where v lies between the bounds' edges on one axis, 0 to 1; the middle on an axis of extent 0.
float Fit(float v, float center, float extent) {
    if (extent == 0) return 0.5f;
    // With center 2 and extent 4, v = 4 gives 2 / 8 + 0.5 = 0.75; a rectangle from -50 to 50 puts
    // that at 25.
    return std::clamp((v - center) * (1 / (extent + extent)) + 0.5f, 0.0f, 1.0f);
}
}  // namespace

void ImagePolygonMeshEffect::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    if (!rectTransform) rectTransform = GetComponent<RectTransform>();
    if (!image) image = GetComponent<Image>();
    const Image* img = image.Get();
    const RectTransform* rt = rectTransform.Get();
    if (img == nullptr || rt == nullptr || img->type() != Image::Type::Simple) return;
    const Sprite* sprite = img->activeSprite();
    if (sprite == nullptr || sprite->triangles().size() == 6 || vh.currentVertCount() != 4) return;

    const std::array<Vector3, 4> corners = rt->GetLocalCorners();
    const Vector3 c0 = corners[0], c2 = corners[2];
    const Bounds bounds = sprite->bounds();
    const Color32 color = Color32::From(img->color());
    const std::vector<Vector2>& vertices = sprite->vertices();
    const std::vector<Vector2>& uv = sprite->uv();

    // Cleared only after the guards, so an early return leaves the mesh whole; restarting at
    // vertex 0 also lets the sprite's indices be used unshifted.
    vh.Clear();
    UIVertex vertex;
    vertex.color = color;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float u = Fit(vertices[i].x, bounds.center.x, bounds.extents.x);
        const float w = Fit(vertices[i].y, bounds.center.y, bounds.extents.y);
        vertex.position = Vector3(c0.x + u * (c2.x - c0.x), c0.y + w * (c2.y - c0.y), 0);
        // uv is read at the vertex's index, so it needs an entry for each vertex.
        vertex.uv0 = Vector4(uv[i].x, uv[i].y, 0, 0);
        vh.AddVert(vertex);
    }
    const std::vector<uint16_t>& triangles = sprite->triangles();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) vh.AddTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
}

}  // namespace Corvane::UI
