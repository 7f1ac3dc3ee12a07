// Text: a graphic that shows a string in a font at a size. The renderer draws its glyphs from
// the upper-left corner of the rect, one line per "\n", without wrapping; its mesh is empty.
// A text without a font of its own shows the built-in font "Arial.ttf".
#pragma once

#include <cstdint>
#include <string>

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    void text(const std::string& value) { text_ = value; }  // keeps the string's capacity
    std::string& textBuffer() { return text_; }  // the text to write in place, keeping its capacity
    // The font set on the text while it is alive, else the built-in font.
    Font* font() const;
    void font(Font* f) { font_ = f; }
    int32_t fontSize() const { return fontSize_; }  // pixels per em; nothing is drawn below 1
    void fontSize(int32_t size) { fontSize_ = size; }

    // The engine's built-in font, named "Arial.ttf".
    static Font* builtinFont();

    static void Describe(TypeBuilder<Text, Graphic>& type);

protected:
    void OnPopulateMesh(VertexHelper&) override {}  // the renderer draws the glyphs

private:
    std::string text_;
    Ref<Font> font_;
    int32_t fontSize_ = 14;
};

}  // namespace Engine
