#include <gtest/gtest.h>

#include "engine/ui/Png.h"
#include "engine/ui/UIRenderer.h"
#include "tests/common/Pictures.h"
#include "tests/common/UiFixture.h"
#include "ui/Empty4Raycast.h"
#include "ui/ImagePolygonMeshEffect.h"

namespace {

using namespace Engine;
using Corvane::UI::Empty4Raycast;
using Corvane::UI::ImagePolygonMeshEffect;
using Testing::AddImage;
using Testing::MakeCanvas;

class LayersPixelTest : public Testing::UiTest {};

// A layer stretched over the whole canvas, as the UI module makes them.
Node* AddLayer(Canvas* canvas, const char* name) {
    RectTransform* t = Testing::AddRect(canvas->node(), name, Rect());
    t->anchorMax({1, 1});
    return t->node();
}

TEST_F(LayersPixelTest, LaterLayerWinsBlockerAddsNothingTriangleShowsWhatLiesUnder) {
    constexpr Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, none{0, 0, 0, 255};
    // The lower-left half of its rect.
    Sprite triangle("triangle", {10, 10}, {{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2});

    Canvas* canvas = MakeCanvas(200, 200);
    Node* back = AddLayer(canvas, "Back");
    Node* front = AddLayer(canvas, "Front");
    Node* top = AddLayer(canvas, "RayCast");
    AddImage(back, "Red", {0, 0, 120, 120}, Color(1, 0, 0, 1));
    AddImage(front, "Blue", {60, 60, 120, 120}, Color(0, 0, 1, 1));
    Image* tri = AddImage(front, "Triangle", {0, 0, 60, 60}, Color(0, 1, 0, 1));
    tri->sprite(&triangle);
    tri->node()->AddComponent<ImagePolygonMeshEffect>();
    Empty4Raycast* blocker = Testing::AddRect(top, "Blocker", Rect())->node()->AddComponent<Empty4Raycast>();
    blocker->rectTransform()->anchorMax({1, 1});
    blocker->color(Color(1, 1, 0, 1));

    PixelImage image;
    UIRenderer().Render(*canvas, image, none);
    EXPECT_EQ(image.At(30, 90), red);     // the back layer alone
    EXPECT_EQ(image.At(90, 90), blue);    // the overlap: the later layer wins
    EXPECT_EQ(image.At(150, 150), blue);
    EXPECT_EQ(image.At(10, 10), green);   // inside the triangle
    EXPECT_EQ(image.At(55, 55), red);     // the rect's corner outside the triangle: what lies under
    EXPECT_EQ(image.At(190, 10), none);   // the blocker over everything draws nothing
    EXPECT_EQ(image.At(190, 190), none);

    std::vector<RaycastResult> hits;  // yet it takes the hit, on top
    PointerInput::RaycastAll({190, 10}, hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().graphic, blocker);

    const std::string path = (Testing::PictureFolder() / "layers.png").string();
    ASSERT_TRUE(WritePng(path, image).ok());
    PixelImage readBack;
    ASSERT_TRUE(ReadPng(path, readBack).ok());
    EXPECT_EQ(readBack.rgba, image.rgba);
    EXPECT_EQ(readBack.At(10, 10), green);
}

}  // namespace
