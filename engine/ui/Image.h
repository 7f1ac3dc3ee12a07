// Image: a graphic that shows a sprite. The sprite drawn is the override sprite when one is set,
// else the sprite. Every kind builds the plain quad over the rect (the other kinds are stored
// for the components that read them).
#pragma once

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

    Sprite* sprite() const { return sprite_.Get(); }
    void sprite(Sprite* s) { sprite_ = s; }
    Sprite* overrideSprite() const { return overrideSprite_.Get(); }
    void overrideSprite(Sprite* s) { overrideSprite_ = s; }
    Sprite* activeSprite() const;  // none when neither is set (or both are gone)

    Type type() const { return type_; }
    void type(Type t) { type_ = t; }

    static void Describe(TypeBuilder<Image, Graphic>& type);

private:
    Ref<Sprite> sprite_;
    Ref<Sprite> overrideSprite_;
    Type type_ = Type::Simple;
};

}  // namespace Engine
