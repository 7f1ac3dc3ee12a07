/*
 * Checks that the effect replaces an Image's four-vertex quad with the sprite's own triangles,
 * scaled from the sprite's bounds into the image's rect. The tests get their scene from MakeImage,
 * which also stores the effect in the fixture, then call PopulateMesh and read the result from the
 * fixture's VertexHelper. They cover the mapping, the settings that leave the quad alone, a second
 * pass over a mesh already replaced, and a sprite without width.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "tests/common/UiFixture.h"
#include "ui/ImagePolygonMeshEffect.h"

namespace {

using namespace Engine;
using Corvane::UI::ImagePolygonMeshEffect;
using Testing::AddImage;
using Testing::MakeCanvas;

class ImagePolygonMeshEffectTest : public Testing::UiTest {
public:
    // A 10 x 10 sprite: its lower-left corner, centre and upper-right corner, three triangles.
    Sprite polygon{"polygon", {10, 10}, {{0, 0}, {10, 0}, {5, 5}, {0, 10}, {10, 10}},
                   {{0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 1}, {1, 1}}, {0, 1, 2, 0, 2, 3, 2, 1, 4}};
    // Given by size alone, it stands for the sprite whose mesh is the plain quad, so the effect
    // has nothing to replace.
    Sprite quad{"quad", {10, 10}};

    // An image of 100 x 50 with its pivot at the centre: corners (-50, -25) and (50, 25).
    Image* MakeImage() {
        Canvas* canvas = MakeCanvas(400, 400);
        Image* image = AddImage(canvas->node(), "Image", {20, 10, 100, 50}, Color(0, 1, 0, 0.5f));
        image->rectTransform()->pivot({0.5f, 0.5f});
        image->sprite(&polygon);
        effect = image->node()->AddComponent<ImagePolygonMeshEffect>();
        return image;
    }

    // Points at the component of the image made last, so MakeImage has to run before a test uses
    // it.
    ImagePolygonMeshEffect* effect = nullptr;
    VertexHelper vh;
};

TEST_F(ImagePolygonMeshEffectTest, MapsTheSpriteMeshIntoTheRect) {
    Image* image = MakeImage();
    image->PopulateMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 5);
    EXPECT_EQ(vh.indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 2, 1, 4}));
    EXPECT_TRUE(vh.vertices()[0].position.Equals({-50, -25, 0}));  // bounds' lower left: the rect's
    EXPECT_TRUE(vh.vertices()[2].position.Equals({0, 0, 0}));      // centre: the rect's centre
    EXPECT_TRUE(vh.vertices()[4].position.Equals({50, 25, 0}));
    // Sprite point (10, 0) is at 10/10 of the width and 0/10 of the height: x = -50 + 100 = 50, y
    // = -25 + 0 = -25.
    EXPECT_TRUE(vh.vertices()[1].position.Equals({50, -25, 0}));
    EXPECT_TRUE(vh.vertices()[2].uv0.Equals({0.5f, 0.5f, 0, 0}));
    // The image's colour goes to each vertex as bytes: alpha 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(vh.vertices()[3].color, (Color32{0, 255, 0, 128}));
    EXPECT_TRUE(vh.vertices()[3].normal.Equals({0, 0, 0}));
    EXPECT_TRUE(vh.vertices()[3].uv1.Equals({0, 0, 0, 0}));
}

TEST_F(ImagePolygonMeshEffectTest, LeavesTheQuadWhenAPreconditionFails) {
    struct Row {
        const char* why;
        // A plain function pointer, so the lambdas below cannot capture; the fixture and the image
        // come in as arguments instead.
        void (*change)(ImagePolygonMeshEffectTest&, Image&);
        int vertices;
    };
    const Row rows[] = {
        {"sliced", [](ImagePolygonMeshEffectTest&, Image& i) { i.type(Image::Type::Sliced); }, 4},
        {"tiled", [](ImagePolygonMeshEffectTest&, Image& i) { i.type(Image::Type::Tiled); }, 4},
        {"6-index sprite", [](ImagePolygonMeshEffectTest& t, Image& i) { i.sprite(&t.quad); }, 4},
        {"no sprite", [](ImagePolygonMeshEffectTest&, Image& i) { i.sprite(nullptr); }, 4},
        {"disabled effect", [](ImagePolygonMeshEffectTest& t, Image&) { t.effect->enabled(false); }, 4},
        {"override sprite is a quad", [](ImagePolygonMeshEffectTest& t, Image& i) { i.overrideSprite(&t.quad); }, 4},
        {"override sprite is a polygon",
         [](ImagePolygonMeshEffectTest& t, Image& i) {
             // With a quad as the base sprite, the 5 vertices can only come from the override
             // sprite.
             i.sprite(&t.quad);
             i.overrideSprite(&t.polygon);
         },
         5},
    };
    for (const Row& row : rows) {
        Host::Reset();
        Image* image = MakeImage();
        row.change(*this, *image);
        // vh is not cleared between rows, so the counts also need PopulateMesh to start from an
        // empty mesh.
        image->PopulateMesh(vh);
        EXPECT_EQ(vh.currentVertCount(), row.vertices) << row.why;
    }
}

TEST_F(ImagePolygonMeshEffectTest, ModifyMeshLeavesAMeshWithoutFourVertices) {
    Image* image = MakeImage();
    image->PopulateMesh(vh);  // 5 vertices now
    // The effect acts on a mesh of exactly four vertices, so running it again on its own result
    // must not map the points twice.
    effect->ModifyMesh(vh);
    EXPECT_EQ(vh.currentVertCount(), 5);
    EXPECT_TRUE(vh.vertices()[0].position.Equals({-50, -25, 0}));
}

TEST_F(ImagePolygonMeshEffectTest, AnAxisOfExtentZeroMapsToTheMiddle) {
    // All x are 0, so scaling by the width would divide zero by zero and give NaN; the y axis
    // still has an extent of 10.
    Sprite line("line", {0, 10}, {{0, 0}, {0, 10}, {0, 5}}, {{0, 0}, {0, 1}, {0, 0.5f}}, {0, 1, 2});
    Image* image = MakeImage();
    image->sprite(&line);
    image->PopulateMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 3);
    for (const UIVertex& v : vh.vertices()) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        EXPECT_EQ(v.position.x, 0);  // the rect's middle
    }
    // The other axis maps as usual: y 10 of 10 gives -25 + 50 = 25.
    EXPECT_EQ(vh.vertices()[1].position.y, 25);
}

}  // namespace
