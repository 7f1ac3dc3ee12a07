/*
 * Renders small canvases into a pixel image and compares pixels with colours worked out by hand,
 * then checks PNG encoding and decoding and the text dump of a node tree. The fill tests lean on
 * translucent colours and on coordinates far beyond the image, where a pixel filled twice, or not
 * at all, shows in its value. The PNG tests go through files and byte buffers, and expect refused
 * input to leave the output image and the disk alone. All pixel coordinates have y pointing up.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Png.h"
#include "engine/ui/TreeDump.h"
#include "engine/ui/UIRenderer.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UiFixture.h"

namespace {

using namespace Engine;
using Testing::AddImage;
using Testing::MakeCanvas;

class RendererTest : public Testing::UiTest {};

constexpr Color32 background{10, 20, 30, 255};
constexpr Color32 black{0, 0, 0, 255};

// Replaces its graphic's mesh with one triangle at the given points.
class OneTriangle : public Component, public IMeshModifier {
public:
    // The colour has to be read before Clear, which drops the vertices it is taken from. The
    // graphic must have produced at least one vertex, as front() needs one. The new vertices are
    // numbered from 0 again, hence the triangle 0, 1, 2.
    void ModifyMesh(VertexHelper& vh) override {
        const Color32 color = vh.vertices().front().color;
        vh.Clear();
        for (Vector2 p : points) {
            UIVertex v;
            v.position = Vector3(p.x, p.y);
            v.color = color;
            vh.AddVert(v);
        }
        vh.AddTriangle(0, 1, 2);
    }
    // In the node's local space; to be filled in before the canvas is rendered.
    Vector2 points[3];
};

// The pixels of the image other than expected, as "x,y" (the first few).
std::vector<std::string> PixelsOtherThan(const PixelImage& image, Color32 (*expected)(int x, int y)) {
    // Rows are scanned from y = 0 upwards. An empty result means that the whole image matched; the
    // limit of 8 only keeps the failure message short.
    std::vector<std::string> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) != expected(x, y) && out.size() < 8)
                out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

TEST_F(RendererTest, FillsGraphicsInDrawOrderWithTheirGroupsAlpha) {
    Canvas* canvas = MakeCanvas(40, 20);
    AddImage(canvas->node(), "Red", {0, 0, 20, 20}, Color(1, 0, 0, 1));
    Image* blue = AddImage(canvas->node(), "Blue", {10, 0, 20, 10}, Color(0, 0, 1, 1));
    blue->node()->AddComponent<CanvasGroup>()->alpha(0.5f);
    // Drawn last and covering the whole canvas, so it would turn each checked pixel green if a
    // disabled graphic were drawn.
    Image* hidden = AddImage(canvas->node(), "Hidden", {0, 0, 40, 20}, Color(0, 1, 0, 1));
    hidden->enabled(false);

    PixelImage image;
    UIRenderer renderer;
    renderer.Render(*canvas, image, background);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 20);
    EXPECT_EQ(image.At(5, 5), (Color32{255, 0, 0, 255}));
    // Half of 255 is 127.5, rounded to 128 for both red and blue. Over the background, blue
    // becomes 127.5 + 30 / 2 = 142.5, rounded to 143, while red and green are halved to 5 and 10.
    EXPECT_EQ(image.At(15, 5), (Color32{128, 0, 128, 255}));  // half blue over red
    EXPECT_EQ(image.At(25, 5), (Color32{5, 10, 143, 255}));   // half blue over the background
    EXPECT_EQ(image.At(15, 15), (Color32{255, 0, 0, 255}));   // above the blue rect
    EXPECT_EQ(image.At(35, 15), background);
    EXPECT_EQ(image.At(0, 19), (Color32{255, 0, 0, 255}));    // top-left pixel: y is up
    EXPECT_EQ(image.rgba[0], 255);                              // stored as the first row
}

// Translucent white over black is 128 where it is drawn once, 192 where twice: rects that
// cover the image between them, over the diagonal of each quad and the edges they share,
// leave every pixel at 128.
TEST_F(RendererTest, AnEdgeSharedByTwoTrianglesIsFilledOnce) {
    struct Case {
        const char* cover;
        std::vector<Rect> rects;
    };
    // Pixel centres lie at half units: column 10 has its centre at x = 10.5, exactly on the edge
    // where the two images meet. If both images claimed that column it would be 192, and if
    // neither did it would stay 0. The row case does the same for y.
    const Case cases[] = {
        {"one quad: its diagonal runs through pixel centres", {{0, 0, 20, 20}}},
        {"two images side by side, meeting on pixel centres", {{0, 0, 10.5f, 20}, {10.5f, 0, 9.5f, 20}}},
        {"two images one over the other, meeting on pixel centres", {{0, 0, 20, 10.5f}, {0, 10.5f, 20, 9.5f}}},
        {"one quad from -3e9 to 3e9", {{-3e9f, -3e9f, 6e9f, 6e9f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        Host::Reset();
        Canvas* canvas = MakeCanvas(20, 20);
        for (const Rect& r : c.rects) AddImage(canvas->node(), "Half", r, Color(1, 1, 1, 0.5f));
        PixelImage image;
        UIRenderer().Render(*canvas, image, black);
        // The expectation is one colour for all pixels, so a single seam pixel is enough to fail
        // and is named by its position.
        EXPECT_EQ(PixelsOtherThan(image, [](int, int) { return Color32{128, 128, 128, 255}; }),
                  std::vector<std::string>{});
    }
}

// A triangle whose corners lie far outside the image draws the part in view. Its local points
// are screen points (the node's origin is the screen's lower left).
TEST_F(RendererTest, ATriangleFarOutsideTheImageDrawsWhatIsInView) {
    struct Case {
        const char* triangle;
        Vector2 points[3];
        Color32 (*expected)(int x, int y);
    };
    // Beyond the largest 32-bit integer, 2147483647, so the corners cannot be turned into int
    // pixel positions before the triangle is cut to the image.
    constexpr float far = 3e9f;
    // The long side runs through the centres of the pixels with x equal to y. Those belong to the
    // lower-right half, so (3, 4) is red and (4, 4) stays black, in either winding. The last two
    // triangles lie wholly to one side: the nearest corner of the left one is at x = -1.5e9.
    const Case cases[] = {
        {"upper-left half, counter-clockwise",
         {{-far, -far}, {far, far}, {-far, far}},
         [](int x, int y) { return y > x ? Color32{255, 0, 0, 255} : black; }},
        {"upper-left half, clockwise",
         {{-far, -far}, {-far, far}, {far, far}},
         [](int x, int y) { return y > x ? Color32{255, 0, 0, 255} : black; }},
        {"left of the image", {{-far, -far}, {-far, far}, {-far / 2, 0}}, [](int, int) { return black; }},
        {"right of the image", {{far, -far}, {far / 2, 0}, {far, far}}, [](int, int) { return black; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangle);
        Host::Reset();
        Canvas* canvas = MakeCanvas(20, 20);
        Image* image = AddImage(canvas->node(), "Triangle", {0, 0, 20, 20}, Color(1, 0, 0, 1));
        OneTriangle* triangle = image->node()->AddComponent<OneTriangle>();
        // The image's own quad is replaced when the canvas is rendered, so the points must be in
        // place before Render.
        std::copy(std::begin(c.points), std::end(c.points), triangle->points);
        PixelImage pixels;
        UIRenderer().Render(*canvas, pixels, black);
        EXPECT_EQ(PixelsOtherThan(pixels, c.expected), std::vector<std::string>{});
    }
}

// Far deeper than the call stack would allow a walk that recursed per level.
TEST_F(RendererTest, DrawsATreeAHundredThousandLevelsDeep) {
    Canvas* canvas = MakeCanvas(40, 40);
    Node* deepest = Testing::AddNestedRects(canvas->node(), 100000, {2, 1});
    AddImage(deepest, "Deepest", {5, 5, 10, 10}, Color(1, 0, 0, 1));
    PixelImage image;
    UIRenderer().Render(*canvas, image, black);
    EXPECT_EQ(PixelsOtherThan(image,
                              [](int x, int y) {
                                  // The ancestors' offsets add up to (20, 10) and the image's own
                                  // are (5, 5), so it fills columns 25 to 34 and rows 15 to 24.
                                  // The upper bounds are exclusive.
                                  const bool inside = x >= 25 && x < 35 && y >= 15 && y < 25;
                                  return inside ? Color32{255, 0, 0, 255} : black;
                              }),
              std::vector<std::string>{});
}

TEST_F(RendererTest, PngRoundTripsAndRefusesDamage) {
    PixelImage image;
    image.Resize(3, 2, {1, 2, 3, 4});
    // One pixel away from the centre of the image differs from the rest, so a swapped row or
    // column would show in the comparison.
    image.Set(2, 1, {200, 100, 50, 25});
    Testing::TempFolder folder;
    const std::string path = (folder / "image.png").string();
    ASSERT_TRUE(WritePng(path, image).ok());
    PixelImage back;
    ASSERT_TRUE(ReadPng(path, back).ok());
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);

    const std::vector<uint8_t> good = EncodePng(image);
    struct Bad {
        const char* error;
        void (*damage)(std::vector<uint8_t>&);
    };
    // A PNG starts with an 8-byte signature, then a chunk's length and type, 4 bytes each. Byte 1
    // is thus in the signature, and byte 20 is the first byte of the height, covered by the
    // chunk's CRC. The end chunk takes 12 bytes, so cutting 20 reaches into the chunk before it.
    // Keeping 8 leaves the signature alone.
    const Bad bad[] = {
        {"not a PNG file", [](std::vector<uint8_t>& b) { b[1] = 'X'; }},
        {"PNG chunk CRC mismatch", [](std::vector<uint8_t>& b) { b[20] ^= 1; }},  // inside the header
        {"PNG file ends inside a chunk", [](std::vector<uint8_t>& b) { b.resize(b.size() - 20); }},
        {"PNG file ends inside a chunk", [](std::vector<uint8_t>& b) { b.resize(8); }},
    };
    for (const Bad& b : bad) {
        // Damage goes into a fresh copy, so each case has just one defect.
        std::vector<uint8_t> bytes = good;
        b.damage(bytes);
        PixelImage out;
        // A marker that shows whether a failed decode wrote to the output.
        out.width = 99;
        EXPECT_EQ(DecodePng(bytes, out).error, b.error);
        EXPECT_EQ(out.width, 99);  // untouched
    }
    PixelImage huge;
    EXPECT_FALSE(ReadPng((folder / "missing.png").string(), huge).ok());
}

TEST_F(RendererTest, PngEncodingRefusesPixelsThatDoNotMatchTheSize) {
    struct Case {
        const char* image;
        int width, height;
        size_t bytes;
    };
    // A 3 by 2 image needs 3 * 2 * 4 = 24 bytes. In the last case -2 * -1 * 4 gives 8, which
    // equals the byte count, so comparing the product is not enough: the signs have to be checked
    // as well.
    const Case cases[] = {
        {"a byte short", 3, 2, 3 * 2 * 4 - 1},
        {"a byte over", 3, 2, 3 * 2 * 4 + 1},
        {"no pixels", 3, 2, 0},
        {"a negative width", -2, -1, 8},
    };
    Testing::TempFolder folder;
    const std::string path = (folder / "refused.png").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        PixelImage image;
        image.width = c.width;
        image.height = c.height;
        image.rgba.assign(c.bytes, 7);
        try {
            EncodePng(image);
            // Reached only if EncodePng returns instead of throwing.
            ADD_FAILURE() << "encoded";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "PNG image pixels do not match its width and height");
        }
        // Mismatched pixels are a caller's mistake and come as an exception, not as a failed
        // status. The check must come before the file is created, since the path may not exist
        // afterwards.
        EXPECT_THROW(WritePng(path, image), std::invalid_argument);
        EXPECT_FALSE(Files::Exists(path));
    }
}

TEST_F(RendererTest, DumpListsNodesComponentsFieldsAndRects) {
    Canvas* canvas = MakeCanvas(100, 50);
    Image* image = AddImage(canvas->node(), "Icon", {10, 10, 20, 5}, Color(1, 0, 0, 1));
    image->raycastTarget(false);
    image->node()->SetActive(false);
    canvas->GetComponent<GraphicRaycaster>()->enabled(false);
    // The whole text is compared, so a new field or another field order changes the expectation.
    // The canvas prints a size delta of 100 by 100 but a rect of 100 by 50, because its rect
    // follows the canvas size. Inactive nodes and disabled components are still listed, with a
    // mark.
    EXPECT_EQ(DumpTree(*canvas->node()),
              "Canvas\n"
              "  RectTransform {\"anchorMin\":{\"x\":0.5,\"y\":0.5},\"anchorMax\":{\"x\":0.5,\"y\":0.5},"
              "\"anchoredPosition\":{\"x\":0.0,\"y\":0.0},\"sizeDelta\":{\"x\":100.0,\"y\":100.0},"
              "\"pivot\":{\"x\":0.5,\"y\":0.5},\"positionZ\":0.0,"
              "\"localRotation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0},"
              "\"localScale\":{\"x\":1.0,\"y\":1.0,\"z\":1.0}} rect=(-50,-25,100,50)\n"
              "  Canvas {\"renderMode\":0,\"sortingOrder\":0}\n"
              "  CanvasScaler {\"uiScaleMode\":0,\"scaleFactor\":1.0,\"referenceResolution\":{\"x\":800.0,\"y\":600.0},"
              "\"matchWidthOrHeight\":0.0}\n"
              "  GraphicRaycaster (disabled) {}\n"
              "  Icon (inactive)\n"
              "    RectTransform {\"anchorMin\":{\"x\":0.0,\"y\":0.0},\"anchorMax\":{\"x\":0.0,\"y\":0.0},"
              "\"anchoredPosition\":{\"x\":10.0,\"y\":10.0},\"sizeDelta\":{\"x\":20.0,\"y\":5.0},"
              "\"pivot\":{\"x\":0.0,\"y\":0.0},\"positionZ\":0.0,"
              "\"localRotation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0},"
              "\"localScale\":{\"x\":1.0,\"y\":1.0,\"z\":1.0}} rect=(0,0,20,5)\n"
              "    Image {\"color\":{\"r\":1.0,\"g\":0.0,\"b\":0.0,\"a\":1.0},\"material\":0,\"raycastTarget\":false,"
              "\"sprite\":0,\"overrideSprite\":0,\"type\":0}\n");
}

}  // namespace
