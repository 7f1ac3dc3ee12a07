#include "engine/bundle/AssetObjects.h"

#include "engine/data/TypeRegistry.h"

namespace Engine {

ENGINE_TYPE(TextAsset, Object) {}
ENGINE_TYPE(Texture2D, Object) {}
ENGINE_TYPE(Sprite, Object) {}
ENGINE_TYPE(Font, Object) {}
ENGINE_TYPE(Material, Object) {}

std::vector<uint8_t> PixelSize::Encode() const {
  std::vector<uint8_t> out(8);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(width >> (8 * i));
    out[4 + i] = static_cast<uint8_t>(height >> (8 * i));
  }
  return out;
}

bool PixelSize::Decode(std::span<const uint8_t> bytes, PixelSize& out) {
  if (bytes.size() != 8) return false;
  out = {};
  for (int i = 0; i < 4; ++i) {
    out.width |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    out.height |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
  }
  return true;
}

}  // namespace Engine
