/*
 * Picks the sprite to show, falling back to the plain one when the override is gone, and registers
 * the image's fields.
 */
#include "engine/ui/Image.h"

#include "engine/data/TypeRegistry.h"

namespace Engine {

Sprite* Image::activeSprite() const {
    Sprite* s = overrideSprite_.Get();
    return s != nullptr ? s : sprite_.Get();
}

void Image::Describe(TypeBuilder<Image, Graphic>& type) {
    type.Field("sprite", &Image::sprite_).Field("overrideSprite", &Image::overrideSprite_).Field("type", &Image::type_);
}

}  // namespace Engine
