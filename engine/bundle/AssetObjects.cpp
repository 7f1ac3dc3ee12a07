/*
 * Supplies the byte codec for pixel sizes and the construction rules of sprites, and registers the
 * asset object types by name. A sprite is either built as a full quad from its size alone or takes
 * a ready mesh that is checked before the object exists, so code that draws one can index its
 * vertices without checking again.
 */
#include "engine/bundle/AssetObjects.h"

#include <cmath>
#include <stdexcept>

#include "engine/data/TypeRegistry.h"

namespace Engine {

ENGINE_TYPE(TextAsset, Object) {}
ENGINE_TYPE(Texture2D, Object) {}
ENGINE_TYPE(Sprite, Object) {}
ENGINE_TYPE(Font, Object) {}
ENGINE_TYPE(Material, Object) {}

std::vector<uint8_t> PixelSize::Encode() const {
  std::vector<uint8_t> out(8);
  // Lowest byte first, width before height: a width of 300 (0x012C) is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(width >> (8 * i));
    out[4 + i] = static_cast<uint8_t>(height >> (8 * i));
  }
  return out;
}

Sprite::Sprite(std::string name, PixelSize size)
    : Object(std::move(name)), size_(size), triangles_{0, 1, 2, 2, 3, 0} {
  const float w = float(size.width), h = float(size.height);
  vertices_ = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  uv_ = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}

Sprite::Sprite(std::string name, PixelSize size, std::vector<Vector2> vertices, std::vector<Vector2> uv,
               std::vector<uint16_t> triangles)
    : Object(std::move(name)), size_(size), vertices_(std::move(vertices)), uv_(std::move(uv)),
      triangles_(std::move(triangles)) {
  // The members are already filled here, but a throw from the constructor means no half-checked
  // sprite ever reaches a caller.
  auto finite = [](Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
  for (size_t i = 0; i < vertices_.size(); ++i)
    if (!finite(vertices_[i])) throw std::invalid_argument("sprite vertex " + std::to_string(i) + " is not finite");
  if (uv_.size() != vertices_.size()) throw std::invalid_argument("sprite needs one uv per vertex");
  for (Vector2 v : uv_)
    if (!finite(v)) throw std::invalid_argument("sprite uv is not finite");
  if (triangles_.size() % 3 != 0) throw std::invalid_argument("sprite triangle indices must come in threes");
  for (uint16_t i : triangles_)
    if (i >= vertices_.size()) throw std::invalid_argument("sprite triangle index " + std::to_string(i) + " names no vertex");
}

Bounds Sprite::bounds() const {
  // The box is centred on half the size: a 100 by 50 sprite is centred at (50, 25).
  const Vector2 size = rect().size();
  return Bounds(Vector3(size * 0.5f), Vector3(size));
}

bool PixelSize::Decode(std::span<const uint8_t> bytes, PixelSize& out) {
  // On a wrong length `out` keeps its old value; past this point it is reset, because the loop
  // only ORs bits in.
  if (bytes.size() != 8) return false;
  out = {};
  for (int i = 0; i < 4; ++i) {
    out.width |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    out.height |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
  }
  return true;
}

}  // namespace Engine
