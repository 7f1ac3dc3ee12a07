// The engine's asset object types that bundles hold, as far as the system uses them: raw bytes
// and text, textures as named placeholders with a size, and sprites with their mesh. Data assets and templates
// come from engine/data; audio clips are stored encoded and decoded by engine/audio's loader.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

// Entry type names as stored in bundles and as asked for by loads. "Object" matches every entry.
// The object types below are registered under the same names, the names that asset references
// of authored data ask for.
namespace ObjectTypes {
inline constexpr std::string_view Object = "Object";
inline constexpr std::string_view TextAsset = "TextAsset";
inline constexpr std::string_view Texture2D = "Texture2D";
inline constexpr std::string_view Sprite = "Sprite";
inline constexpr std::string_view Template = "Template";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Font = "Font";          // bytes not read
inline constexpr std::string_view Material = "Material";  // bytes not read
inline constexpr std::string_view AudioClip = "AudioClip";  // encoded bytes (WAV, OGG)
inline constexpr std::string_view DataAsset = "DataAsset";  // base of every registered data-asset type
}  // namespace ObjectTypes

// ---- raw bytes ----------------------------------------------------------------------------
class TextAsset : public Object {
 public:
  TextAsset(std::string name, std::vector<uint8_t> bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
  std::span<const uint8_t> bytes() const { return bytes_; }
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  std::vector<uint8_t> bytes_;
};

// ---- placeholders with a size ------------------------------------------------------------
// Stored as u32 width, u32 height (little-endian).
struct PixelSize {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> Encode() const;
  static bool Decode(std::span<const uint8_t> bytes, PixelSize& out);  // false unless exactly 8 bytes
};

class Texture2D : public Object {
 public:
  Texture2D(std::string name, PixelSize size) : Object(std::move(name)), size_(size) {}
  uint32_t width() const { return size_.width; }
  uint32_t height() const { return size_.height; }

 private:
  PixelSize size_;
};

// A sprite: a picture's rectangle in pixels (origin at its lower-left corner) and the mesh that
// draws it, in the same pixel space: vertices, one uv per vertex, 16-bit triangle indices. Its
// bounds cover the whole rectangle, whatever the mesh covers.
class Sprite : public Object {
 public:
  // The full quad: the rectangle's four corners (lower left first, anticlockwise), two triangles.
  Sprite(std::string name, PixelSize size);
  // A mesh of its own. std::invalid_argument unless every vertex and uv is finite, the uvs match
  // the vertices one for one, and the indices come in threes that each name a vertex.
  Sprite(std::string name, PixelSize size, std::vector<Vector2> vertices, std::vector<Vector2> uv,
         std::vector<uint16_t> triangles);

  uint32_t width() const { return size_.width; }
  uint32_t height() const { return size_.height; }
  Rect rect() const { return {0, 0, float(size_.width), float(size_.height)}; }
  Bounds bounds() const;
  const std::vector<Vector2>& vertices() const { return vertices_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<uint16_t>& triangles() const { return triangles_; }

 private:
  PixelSize size_;
  std::vector<Vector2> vertices_;
  std::vector<Vector2> uv_;
  std::vector<uint16_t> triangles_;
};

// ---- named placeholders ------------------------------------------------------------------
// Fonts and materials as far as the system uses them: objects that tables and components name.
class Font : public Object {
 public:
  explicit Font(std::string name) : Object(std::move(name)) {}
};

class Material : public Object {
 public:
  explicit Material(std::string name) : Object(std::move(name)) {}
};

}  // namespace Engine
