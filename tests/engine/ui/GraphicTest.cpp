/*
 * Tests how images turn into meshes and how sprites are made, checked and loaded. PopulateMesh
 * starts from an empty mesh, adds the image's quad and then passes it through the enabled
 * modifiers on the same node. Sprites supply geometry of their own: a bare size becomes a full
 * quad, while explicit vertices are validated in the constructor. The bundle test follows the
 * size-only case through writing, loading and lookup by name.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/ui/Graphic.h"
#include "tests/common/UiFixture.h"

namespace {

using namespace Engine;
using Testing::AddImage;
using Testing::MakeCanvas;

class GraphicTest : public Testing::UiTest {};

// Moves every vertex by one unit on x, so the order in which modifiers run shows.
class ShiftX : public Component, public IMeshModifier {
public:
    void ModifyMesh(VertexHelper& vh) override {
        // Both lists are copied before Clear, which empties the helper they come from.
        const std::vector<UIVertex> vertices = vh.vertices();
        const std::vector<uint32_t> indices = vh.indices();
        vh.Clear();
        for (UIVertex v : vertices) {
            v.position.x += step;
            vh.AddVert(v);
        }
        // Vertices are added back in their old order, so the old indices still fit. Only complete
        // groups of three are read.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) vh.AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
        // Growing the step on each run makes a second build give a different shift, so the tests
        // can tell a repeated run from a stale mesh.
        step *= 10;
    }
    float step = 1;
};

TEST_F(GraphicTest, ImageBuildsTheQuadOverItsRectInItsColour) {
    Canvas* canvas = MakeCanvas(200, 200);
    Image* image = AddImage(canvas->node(), "Image", {10, 20, 30, 40}, Color(1, 0.5f, 0, 0.25f));
    VertexHelper vh;
    image->PopulateMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 4);
    EXPECT_EQ(vh.indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    // Positions are relative to the image's own corner: the rectangle starts at (10, 20), but the
    // first vertex is at the origin and the opposite one at (30, 40).
    EXPECT_TRUE(vh.vertices()[0].position.Equals({0, 0, 0}));
    EXPECT_TRUE(vh.vertices()[2].position.Equals({30, 40, 0}));
    EXPECT_TRUE(vh.vertices()[2].uv0.Equals({1, 1, 0, 0}));
    // Channels are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so
    // 64.
    EXPECT_EQ(vh.vertices()[1].color, (Color32{255, 128, 0, 64}));

    image->type(Image::Type::Tiled);  // every kind builds the quad
    image->PopulateMesh(vh);
    // Still 4 and not 8 although the same helper is passed again, because each build discards what
    // the helper held.
    EXPECT_EQ(vh.currentVertCount(), 4);
}

TEST_F(GraphicTest, ActiveEnabledModifiersRunInOrderAfterTheMesh) {
    Canvas* canvas = MakeCanvas(200, 200);
    Image* image = AddImage(canvas->node(), "Image", {0, 0, 10, 10});
    ShiftX* first = image->node()->AddComponent<ShiftX>();
    ShiftX* second = image->node()->AddComponent<ShiftX>();
    second->step = 100;
    VertexHelper vh;
    image->PopulateMesh(vh);
    // 0 + 1 + 100: each modifier ran exactly once.
    EXPECT_FLOAT_EQ(vh.vertices()[0].position.x, 101);

    first->enabled(false);
    image->PopulateMesh(vh);  // rebuilt from scratch, only the second runs
    // The second modifier's step is now 1000. A mesh that was not rebuilt would give 101 + 1000 =
    // 1101.
    EXPECT_FLOAT_EQ(vh.vertices()[0].position.x, 1000);
}

TEST_F(GraphicTest, ActiveSpritePrefersALiveOverride) {
    Sprite base("base", {8, 8});
    Sprite over("over", {4, 4});
    Node* node = Node::Create("n");
    Image* image = node->AddComponent<Image>();
    EXPECT_EQ(image->activeSprite(), nullptr);
    image->sprite(&base);
    EXPECT_EQ(image->activeSprite(), &base);
    image->overrideSprite(&over);
    EXPECT_EQ(image->activeSprite(), &over);
    Object::Destroy(&over);  // a destroyed override reads as none
    // The image was never told to drop the override, so activeSprite has to notice for itself that
    // the object is destroyed and fall back to the base sprite.
    EXPECT_EQ(image->activeSprite(), &base);
}

TEST_F(GraphicTest, SpriteMeshIsCheckedWhenMade) {
    const Sprite quad("quad", {16, 8});  // a size-only sprite is its full quad
    EXPECT_EQ(quad.triangles().size(), 6u);
    EXPECT_EQ(quad.vertices().size(), 4u);
    EXPECT_TRUE(quad.vertices()[2].Equals({16, 8}));
    // Bounds hold the centre and half the size, so a 16 by 8 sprite has (8, 4) for both.
    EXPECT_TRUE(quad.bounds().center.Equals({8, 4, 0}));
    EXPECT_TRUE(quad.bounds().extents.Equals({8, 4, 0}));

    const Sprite tri("tri", {10, 10}, {{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2});
    EXPECT_TRUE(tri.bounds().extents.Equals({5, 5, 0}));  // the whole rect, not the triangle

    struct Bad {
        const char* why;
        std::vector<Vector2> vertices, uv;
        std::vector<uint16_t> triangles;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row breaks one rule and keeps the others, so a missing check cannot hide behind another
    // one. The index 3 in "index range" is just past the last of three vertices.
    const Bad bad[] = {
        {"uv count", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}}, {0, 1, 2}},
        {"index count", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1}},
        {"index range", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 3}},
        {"vertex NaN", {{0, 0}, {nan, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}},
        {"uv NaN", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, nan}, {0, 1}}, {0, 1, 2}},
    };
    // The constructor throws, so no sprite with a mismatched or non-finite mesh can reach the mesh
    // building code.
    for (const Bad& b : bad)
        EXPECT_THROW(Sprite("bad", {10, 10}, b.vertices, b.uv, b.triangles), std::invalid_argument) << b.why;
}

TEST_F(GraphicTest, SizeOnlySpriteFromABundleIsItsFullQuad) {
    BundleWriter w("icons");
    const uint32_t texture = w.Add("Assets/UI/icons.png", "Texture2D", PixelSize{64, 32}.Encode());
    // The sprite is stored as a sub-asset of the texture, which is why the lookup below uses the
    // texture's path and asks for the type "Sprite".
    w.AddSub(texture, "icon", "Sprite", PixelSize{16, 8}.Encode());
    AssetBundle* bundle = AssetBundle::LoadFromMemory(w.Finish());
    ASSERT_NE(bundle, nullptr);
    // The cast gives null both for a failed lookup and for an object of another type, so the one
    // check below covers both.
    auto* sprite = dynamic_cast<Sprite*>(bundle->LoadAsset("Assets/UI/icons.png", "Sprite"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->triangles(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(sprite->vertices(), (std::vector<Vector2>{{0, 0}, {16, 0}, {16, 8}, {0, 8}}));
    EXPECT_EQ(sprite->uv(), (std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Comes after the last use of sprite, since the sprite was loaded from this bundle.
    bundle->Unload(true);
}

TEST_F(GraphicTest, ColourChannelsClampAndRound) {
    // -1 and 2 are clamped to 0 and 255 instead of wrapping around in a byte, and 1/255 must come
    // back as exactly 1.
    EXPECT_EQ(Color32::From(Color(-1, 2, 0.5f, 1.0f / 255)), (Color32{0, 255, 128, 1}));
}

}  // namespace
