/*
 * Registers the polygon image with the type registry, with its points as the one field added here.
 */
#include "ui/PolygonRaycastImage.h"

#include "engine/data/TypeRegistry.h"

namespace Corvane::UI {

ENGINE_TYPE(PolygonRaycastImage, Engine::Image) { PolygonRaycastImage::Describe(type); }

void PolygonRaycastImage::Describe(Engine::TypeBuilder<PolygonRaycastImage, Engine::Image>& type) {
    type.Field("points", &PolygonRaycastImage::points);
}

}  // namespace Corvane::UI
