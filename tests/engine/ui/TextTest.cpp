/*
 * Checks the Text component from its defaults and loading to the pixels it draws. Most tests put
 * one label on a small canvas, render it over black and either count the pixels that differ from
 * the background or compare whole images. Comparing images avoids fixed glyph shapes: a test
 * states that two settings must draw the same or must not. The later tests feed in awkward input,
 * such as broken UTF-8, rects far away and huge font sizes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Console.h"
#include "engine/data/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FontFaces.h"
#include "engine/ui/Text.h"
#include "engine/ui/TreeDump.h"
#include "engine/ui/UIRenderer.h"
#include "tests/common/UiFixture.h"

namespace {

using namespace Engine;
using Testing::AddRect;
using Testing::MakeCanvas;

constexpr Color32 background{0, 0, 0, 255};

class TextTest : public Testing::UiTest {
protected:
    // A text over the rect of a canvas of the screen's size.
    Text* AddText(const std::string& content, Rect r = {0, 0, 120, 40}, int width = 120, int height = 40) {
        // Replaces the canvas member, so Render draws the canvas of the latest call. Earlier
        // canvases are not removed here.
        canvas = MakeCanvas(width, height);
        Text* text = AddRect(canvas->node(), "Label", r)->node()->AddComponent<Text>();
        text->text(content);
        text->color(Color(1, 1, 1, 1));
        return text;
    }
    PixelImage Render() {
        PixelImage image;
        renderer.Render(*canvas, image, background);
        return image;
    }
    // Pixels other than the background inside [x0, x1) x [y0, y1).
    static int Drawn(const PixelImage& image, int x0, int y0, int x1, int y1) {
        int n = 0;
        // The y axis points up, so y0 is the lower edge and a range with larger y values lies
        // higher in the image. The bounds must lie within the image.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += image.At(x, y) != background;
        return n;
    }
    Canvas* canvas = nullptr;
    // One renderer serves all Render calls of a test, so later images also show that nothing stale
    // is left from earlier ones.
    UIRenderer renderer;
};

TEST_F(TextTest, DefaultsAndTheBuiltinFont) {
    Text* text = Node::Create("T")->AddComponent<Text>();
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(text->fontSize(), 14);
    EXPECT_EQ(text->font(), Text::builtinFont());
    EXPECT_EQ(text->font()->name(), "Arial.ttf");
    Font* own = Object::Create<Font>("Own.ttf");
    text->font(own);
    EXPECT_EQ(text->font(), own);
    Object::Destroy(own);
    EXPECT_EQ(text->font(), Text::builtinFont());  // a destroyed font reads as none
}

TEST_F(TextTest, LoadsFromATemplateAndTheDumpShowsItsContent) {
    // Owned by the test and handed out by the asset lookup below as a bare pointer, so it must
    // outlive its use by the text.
    Font serif("DejaVuSerif.ttf");
    auto tree = Template::Parse(R"({"name": "Label", "components": [
        {"type": "RectTransform"},
        {"type": "Text", "data": {"color": {"r": 1, "g": 0, "b": 0, "a": 1}, "text": "Hello",
                                  "font": {"asset": "Fonts/Serif"}, "fontSize": 20}}]})");
    // Answers for one path and type and gives null for others. The text must then hold this same
    // font object, which the pointer comparison below checks.
    tree->UseAssets([&](std::string_view path, std::string_view type) -> Object* {
        return path == "Fonts/Serif" && type == "Font" ? &serif : nullptr;
    });
    Node* node = tree->Instantiate();
    ASSERT_NE(node, nullptr);
    Text* text = node->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(text->font(), &serif);
    EXPECT_EQ(text->fontSize(), 20);
    EXPECT_EQ(text->color(), Color(1, 0, 0, 1));

    const std::string dump = DumpTree(*node);
    // Looks for the Text line alone, so changes to the RectTransform line do not matter here. The
    // font prints as 0 although one is set: the dump does not name an object outside the tree.
    EXPECT_NE(dump.find("  Text {\"color\":{\"r\":1.0,\"g\":0.0,\"b\":0.0,\"a\":1.0},\"material\":0,"
                        "\"raycastTarget\":true,\"text\":\"Hello\",\"font\":0,\"fontSize\":20}\n"),
              std::string::npos)
        << dump;
}

TEST_F(TextTest, DrawsGlyphsInTheTextColourFromTheUpperLeftCorner) {
    Text* text = AddText("Hello", {10, 5, 100, 30});
    text->fontSize(20);
    text->color(Color(1, 0, 0, 1));
    const PixelImage image = Render();
    const int inside = Drawn(image, 10, 5, 110, 35);
    EXPECT_GT(inside, 60);
    // Equal counts mean that the pixels counted within the rect are all there are in the image.
    EXPECT_EQ(Drawn(image, 0, 0, 120, 40), inside);  // nothing outside the rect
    EXPECT_EQ(Drawn(image, 70, 5, 110, 35), 0);      // five letters at 20 pixels end before x 70
    EXPECT_GT(Drawn(image, 10, 20, 70, 35), 0);      // the upper part of the rect
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const Color32 c = image.At(x, y);
            // Red blended over black can be darker at the edges of a stroke but must stay pure
            // red, so the other two channels are 0 everywhere. Only the pixels with full coverage
            // are counted.
            EXPECT_EQ(c.g, 0);
            EXPECT_EQ(c.b, 0);
            red += c == Color32{255, 0, 0, 255};
        }
    EXPECT_GT(red, 10);  // full coverage inside the strokes
}

TEST_F(TextTest, WhatIsDrawnFollowsTheTextItsSizeFontAndGroupAlpha) {
    Text* text = AddText("Hello");
    const PixelImage hello = Render();
    ASSERT_GT(Drawn(hello, 0, 0, 120, 40), 0);

    text->text("Bonjour");
    EXPECT_NE(Render().rgba, hello.rgba);
    text->text("Hello");
    EXPECT_EQ(Render().rgba, hello.rgba);  // the glyph cache gives the same pixels again

    text->fontSize(28);
    EXPECT_GT(Drawn(Render(), 0, 0, 120, 40), Drawn(hello, 0, 0, 120, 40));
    // Back to the first size, so that the font is the one thing that differs from the first image
    // in the next checks.
    text->fontSize(14);

    text->font(Object::Create<Font>("DejaVuSansMono.ttf"));  // a font of the font folder
    EXPECT_NE(Render().rgba, hello.rgba);
    // The bare name of the mono font has just drawn different pixels; the same name behind a
    // folder part draws like the default. Names with path parts are therefore not followed out of
    // the font folder.
    for (const char* stand_in : {"Unknown.ttf", "../dejavu/DejaVuSansMono.ttf", "/etc/passwd"}) {
        SCOPED_TRACE(stand_in);
        text->font(Object::Create<Font>(stand_in));  // draws with the built-in font's stand-in
        EXPECT_EQ(Render().rgba, hello.rgba);
    }
    text->font(nullptr);

    text->node()->AddComponent<CanvasGroup>()->alpha(0.5f);
    const PixelImage half = Render();
    int brightest = 0;
    // Steps over four bytes at a time and so reads the red channel, which is enough for white on
    // black. Full coverage at half alpha gives 127.5, rounded to 128.
    for (size_t i = 0; i < half.rgba.size(); i += 4) brightest = std::max<int>(brightest, half.rgba[i]);
    EXPECT_EQ(brightest, 128);
}

TEST_F(TextTest, NothingIsDrawnWithoutTextSizeOrWhenDisabled) {
    Text* text = AddText("Hello");
    struct Case {
        const char* name;
        std::string content;
        int size;
        bool enabled;
    };
    // The same text object goes through the cases, and each row sets content, size and the enabled
    // flag, so no case depends on the one before it.
    const Case cases[] = {
        {"empty", "", 14, true},
        {"size 0", "Hello", 0, true},
        {"negative size", "Hello", -5, true},
        {"disabled", "Hello", 14, false},
        {"only line breaks", "\n\n", 14, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text->text(c.content);
        text->fontSize(c.size);
        text->enabled(c.enabled);
        EXPECT_EQ(Drawn(Render(), 0, 0, 120, 40), 0);
    }
}

TEST_F(TextTest, LineBreaksStartANewLineAndBadUtf8DrawsReplacementBoxes) {
    Text* text = AddText("Ab\nAb");
    const PixelImage two = Render();
    EXPECT_GT(Drawn(two, 0, 0, 120, 20), 0);  // the second line, below the first
    text->text("Ab");
    // A single line stays in the upper half, y 20 and above, so the pixels found there before came
    // from the second line.
    EXPECT_EQ(Drawn(Render(), 0, 0, 120, 20), 0);

    // The byte ff cannot occur in UTF-8, and c3 opens a two-byte sequence that ends with the
    // string. Both must still draw something, hence more pixels than the lone A.
    text->text("A\xff\xc3");  // a stray byte and a cut sequence
    const int bad = Drawn(Render(), 0, 0, 120, 40);
    text->text("A");
    EXPECT_GT(bad, Drawn(Render(), 0, 0, 120, 40));
}

TEST_F(TextTest, TextsFarOffTheImageDrawNothing) {
    // 1e20 is far beyond the range of an int, and converting such a float to int is undefined in
    // C++. Positions therefore have to be checked as floats before they become pixel indices.
    for (Rect r : {Rect{-1e20f, 0, 100, 40}, Rect{1e20f, 0, 100, 40}, Rect{0, -1e20f, 100, 40}, Rect{0, 1e20f, 100, 40}}) {
        SCOPED_TRACE(r.x + r.y);
        // The long line adds up many glyph widths. Near 1e20 neighbouring floats are trillions
        // apart, so those steps do not change x at all.
        AddText(std::string(1000, 'W') + "\nHello", r);
        EXPECT_EQ(Drawn(Render(), 0, 0, 120, 40), 0);
    }
}

TEST_F(TextTest, HugeSizesDrawAtTheCap) {
    Text* text = AddText("W", {0, 0, 700, 700}, 700, 700);
    text->fontSize(FontFaces::kMaxPixelSize);
    const PixelImage capped = Render();
    // Makes sure that the capped image shows a large glyph; two empty images would pass the
    // comparison below as well.
    EXPECT_GT(Drawn(capped, 0, 0, 700, 700), 10000);
    // About a thousand million pixels: the size must be cut to the cap before glyph memory is
    // worked out from it.
    text->fontSize(1 << 30);
    EXPECT_EQ(Render().rgba, capped.rgba);
}

}  // namespace
