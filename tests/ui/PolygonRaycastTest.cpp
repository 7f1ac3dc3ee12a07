/*
 * Checks which pointer positions hit a graphic whose shape is a list of points. The
 * point-in-polygon rule is first tried on its own, then through a raycaster for both graphic
 * types, where the rect and the polygon limit the hit together. The last test shows that the
 * blocker takes hits without leaving any mesh to draw.
 */
#include <gtest/gtest.h>

#include "tests/common/UiFixture.h"
#include "ui/Empty4Raycast.h"
#include "ui/PolygonRaycastImage.h"

namespace {

using namespace Engine;
using Corvane::UI::Empty4Raycast;
using Corvane::UI::PolygonRaycastImage;
using Testing::AddRect;
using Testing::MakeCanvas;

class PolygonRaycastTest : public Testing::UiTest {};

const std::vector<Vector2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A U: the notch 10..20 wide is open at the top from y 10.
const std::vector<Vector2> ushape{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

TEST(PolygonOverlap, EvenOddWithStrictEdges) {
    struct Row {
        const std::vector<Vector2>* polygon;
        Vector2 at;
        bool inside;
    };
    // By the even-odd rule, a horizontal line at y 20 crosses the U at x 0, 10, 20 and 30. From
    // (15, 20) two crossings lie to the right, so it is outside; from (5, 20) there are three, so
    // it is inside.
    const Row rows[] = {
        {&square, {5, 5}, true},   {&square, {15, 5}, false}, {&square, {-1, 5}, false},
        {&square, {0, 5}, true},   {&square, {5, 0}, true},   // lower and left edges count
        {&square, {10, 5}, false}, {&square, {5, 10}, false},  // upper and right edges do not
        {&ushape, {15, 20}, false},  // the notch
        {&ushape, {5, 20}, true},  {&ushape, {25, 20}, true}, {&ushape, {15, 5}, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Empty4Raycast::PolygonOverlap(*r.polygon, r.at.x, r.at.y), r.inside) << r.at.x << "," << r.at.y;
    // No edges means no point is inside. The graphics must therefore treat an empty list apart,
    // since for them it means the whole rect.
    EXPECT_FALSE(Empty4Raycast::PolygonOverlap({}, 0, 0));
}

// Hits through a raycaster, for a graphic over (100, 100)-(130, 130) on the screen.
template <class G>
std::vector<bool> HitsAt(std::vector<Vector2> points, std::initializer_list<Vector2> at) {
    // Each call builds its scene anew, so a graphic from an earlier call cannot answer for this
    // one.
    Host::Reset();
    Canvas* canvas = MakeCanvas(400, 400);
    G* graphic = AddRect(canvas->node(), "Poly", {100, 100, 30, 30})->node()->template AddComponent<G>();
    graphic->Points(std::move(points));
    std::vector<bool> out;
    for (Vector2 p : at) {
        std::vector<RaycastResult> results;
        PointerInput::RaycastAll(p, results);
        // The graphic is the only one added to the canvas, so any result counts as its hit.
        out.push_back(!results.empty());
    }
    return out;
}

TEST_F(PolygonRaycastTest, BothGraphicsLimitHitsToTheirPolygon) {
    // In polygon coordinates, less (100, 100), these are (5, 20) in the left arm, (15, 20) in the
    // notch, (15, 5) in the base, and (31, 5), just past the rect's right edge.
    const auto at = {Vector2(105, 120), Vector2(115, 120), Vector2(115, 105), Vector2(131, 105)};
    const std::vector<bool> polygon{true, false, true, false};
    const std::vector<bool> wholeRect{true, true, true, false};  // an empty list: the rect
    EXPECT_EQ(HitsAt<Empty4Raycast>(ushape, at), polygon);
    EXPECT_EQ(HitsAt<PolygonRaycastImage>(ushape, at), polygon);
    EXPECT_EQ(HitsAt<Empty4Raycast>({}, at), wholeRect);
    EXPECT_EQ(HitsAt<PolygonRaycastImage>({}, at), wholeRect);
}

TEST_F(PolygonRaycastTest, Empty4RaycastDrawsNothing) {
    Canvas* canvas = MakeCanvas(100, 100);
    Empty4Raycast* blocker = AddRect(canvas->node(), "Blocker", {0, 0, 100, 100})->node()->AddComponent<Empty4Raycast>();
    blocker->color(Color(1, 0, 0, 1));
    VertexHelper vh;
    // PopulateMesh has to empty the mesh it is given, not merely add nothing to it.
    vh.AddVert(UIVertex{});  // whatever was there before
    blocker->PopulateMesh(vh);
    EXPECT_EQ(vh.currentVertCount(), 0);
    EXPECT_EQ(vh.currentIndexCount(), 0);
    EXPECT_TRUE(blocker->Points().empty());
}

}  // namespace
