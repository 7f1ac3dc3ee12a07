/*
 * Falls back from a text's own font to one shared built-in font, created on first use and kept
 * until the program exits.
 */
#include "engine/ui/Text.h"

#include "engine/data/TypeRegistry.h"

namespace Engine {

Font* Text::font() const {
    Font* f = font_.Get();
    return f != nullptr ? f : builtinFont();
}

Font* Text::builtinFont() {
    static Font font("Arial.ttf");
    return &font;
}

void Text::Describe(TypeBuilder<Text, Graphic>& type) {
    type.Field("text", &Text::text_).Field("font", &Text::font_).Field("fontSize", &Text::fontSize_);
}

}  // namespace Engine
