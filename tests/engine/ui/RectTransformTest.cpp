/*
 * Checks rect layout with numbers worked out by hand: from anchors, pivot, size delta and position
 * to a local rect, then to screen points and back. Later tests put a canvas scaler in between,
 * which divides the screen size into canvas units and multiplies them back into pixels. The last
 * one combines canvas groups along a chain of ancestors. Table rows reset the host and build a new
 * canvas, so each row stands alone.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "tests/common/UiFixture.h"

namespace {

using namespace Engine;
using Testing::AddRect;
using Testing::MakeCanvas;

class RectTransformTest : public Testing::UiTest {};

// Anchors at the parent's opposite corners with an empty starting rect: the size delta is zero and
// the rect fills the canvas. An offset set afterwards is therefore the only thing that changes the
// size.
RectTransform* Stretched(Canvas* canvas, Vector2 pivot) {
    RectTransform* t = AddRect(canvas->node(), "Full", Rect());
    t->anchorMin({0, 0});
    t->anchorMax({1, 1});
    t->pivot(pivot);
    return t;
}

TEST_F(RectTransformTest, OffsetSettersMoveOneEdge) {
    struct Row {
        Vector2 pivot;
        bool min;
        Vector2 value;
        Vector2 sizeDelta, anchoredPosition;
        float width, height;
    };
    // Moving one edge changes the size by the distance moved and the position by the pivot's share
    // of it. Lower edge up 100 with pivot 0.5: size delta -100, height 2400 - 100 = 2300, position
    // 100 * (1 - 0.5) = 50. With pivot 0 the position takes the full 100. For the upper edge the
    // share is the pivot itself: -20 * 0.5 = -10.
    const Row rows[] = {
        {{0.5f, 0.5f}, true, {0, 100}, {0, -100}, {0, 50}, 1080, 2300},
        {{0, 0}, true, {0, 100}, {0, -100}, {0, 100}, 1080, 2300},
        {{0.5f, 0.5f}, false, {-20, 0}, {-20, 0}, {-10, 0}, 1060, 2400},
        {{1, 1}, false, {0, -100}, {0, -100}, {0, -100}, 1080, 2300},
        {{0.5f, 0.5f}, true, {-10, -10}, {10, 10}, {-5, -5}, 1090, 2410},
    };
    for (const Row& row : rows) {
        Host::Reset();
        Canvas* canvas = MakeCanvas(1080, 2400);
        RectTransform* t = Stretched(canvas, row.pivot);
        if (row.min)
            t->offsetMin(row.value);
        else
            t->offsetMax(row.value);
        SCOPED_TRACE(testing::Message() << "pivot " << row.pivot.x << "," << row.pivot.y << (row.min ? " min " : " max ")
                                        << row.value.x << "," << row.value.y);
        EXPECT_TRUE(t->sizeDelta().Equals(row.sizeDelta));
        EXPECT_TRUE(t->anchoredPosition().Equals(row.anchoredPosition));
        EXPECT_FLOAT_EQ(t->rect().width, row.width);
        EXPECT_FLOAT_EQ(t->rect().height, row.height);
        // The edge that was set must read back as given, although it is held as a size delta and a
        // position.
        EXPECT_TRUE((row.min ? t->offsetMin() : t->offsetMax()) == row.value);
    }
}

TEST_F(RectTransformTest, SafeAreaStepsSeeTheSizeLeftBefore) {
    Canvas* canvas = MakeCanvas(1080, 2400);
    RectTransform* t = Stretched(canvas, {0.5f, 0.5f});
    // At this point the height is still 2400, so the lower offset is 100 / 2400 * 2400 = 100.
    t->offsetMin({t->offsetMin().x, 100.0f / 2400 * t->rect().height});
    EXPECT_FLOAT_EQ(t->rect().height, 2300);
    // The height read here is already 2300: 100 / 2400 * -2300 = -95.83. With the height from
    // before the first step it would be -100, so the order of the two steps matters.
    t->offsetMax({t->offsetMax().x, (2400 - (2200 + 100)) / 2400.0f * -t->rect().height});
    EXPECT_NEAR(t->offsetMax().y, -95.83f, 0.01f);
    EXPECT_NEAR(t->rect().height, 2300 - 95.83f, 0.01f);
}

TEST_F(RectTransformTest, RectCornersAndPositionFollowAnchorsAndPivot) {
    Canvas* canvas = MakeCanvas(1080, 1920);
    RectTransform* parent = AddRect(canvas->node(), "Parent", {100, 100, 400, 200});
    RectTransform* child = AddRect(parent->node(), "Child", Rect());
    child->anchorMin({0.25f, 0.5f});
    child->anchorMax({0.75f, 1});
    child->sizeDelta({10, -20});
    child->pivot({0, 1});
    child->anchoredPosition({5, 5});

    // The anchors span half the parent's width and the upper half of its height, 200 by 100. The
    // size delta makes that 210 by 80. With the pivot at the upper left, x runs from 0 to 210 and
    // y from -80 to 0.
    EXPECT_EQ(child->rect(), Rect(0, -80, 210, 80));
    const auto corners = child->GetLocalCorners();
    EXPECT_TRUE(corners[0].Equals({0, -80}));  // lower left first
    EXPECT_TRUE(corners[1].Equals({0, 0}));
    EXPECT_TRUE(corners[2].Equals({210, 0}));
    EXPECT_TRUE(corners[3].Equals({210, -80}));
    // The pivot's place between the anchors is (0.25, 1) of 400 by 200, that is (100, 200); the
    // anchored position adds (5, 5). The parent's corner at (100, 100) then gives the screen point
    // (205, 305).
    EXPECT_TRUE(child->localPosition().Equals({105, 205, 0}));
    EXPECT_TRUE(child->LocalPointToScreenPoint({0, 0}).Equals({205, 305}));

    Vector2 local;
    // The way back subtracts that origin: 215 - 205 = 10 and 300 - 305 = -5.
    ASSERT_TRUE(child->ScreenPointToLocalPointInRectangle({215, 300}, local));
    EXPECT_TRUE(local.Equals({10, -5}));
    EXPECT_TRUE(child->RectangleContainsScreenPoint({215, 300}));
    // The right edge is at 205 + 210 = 415 and the top at 305, so both points miss by one pixel.
    EXPECT_FALSE(child->RectangleContainsScreenPoint({205 + 211, 300}));
    EXPECT_FALSE(child->RectangleContainsScreenPoint({215, 306}));

    // Setting the local position takes the anchor point (100, 200) off again, which leaves (-100,
    // -200) as the anchored position. The depth is kept apart from it.
    child->localPosition({0, 0, 3});
    EXPECT_TRUE(child->anchoredPosition().Equals({-100, -200}));
    EXPECT_EQ(child->localPosition().z, 3);
}

TEST_F(RectTransformTest, PlacesARectAHundredThousandLevelsDeep) {
    Canvas* canvas = MakeCanvas(40, 40);
    Node* deepest = Testing::AddNestedRects(canvas->node(), 100000, {2, 1});
    RectTransform* t = AddRect(deepest, "Deepest", {5, 5, 10, 10});
    const RectTransform::Placement p = t->ComputePlacement();
    EXPECT_EQ(p.rect, Rect(0, 0, 10, 10));
    // The nested rects add up to (20, 10), and the rect's own position adds (5, 5).
    EXPECT_TRUE(p.origin.Equals({25, 15}));
    EXPECT_TRUE(p.onCanvas);
    EXPECT_TRUE(t->LocalPointToScreenPoint({10, 10}).Equals({35, 25}));
    EXPECT_TRUE(t->localPosition().Equals({5, 5, 0}));  // in its parent's rect, placed the same way
}

TEST_F(RectTransformTest, NoScreenPointOffACanvasOrThroughAZeroScale) {
    Node* loose = Node::Create("Loose");
    RectTransform* t = loose->AddComponent<RectTransform>();
    // A marker value: a failed conversion must leave the caller's point as it was.
    Vector2 out{7, 7};
    EXPECT_FALSE(t->ScreenPointToLocalPointInRectangle({1, 1}, out));
    EXPECT_FALSE(t->RectangleContainsScreenPoint({0, 0}));
    EXPECT_TRUE(out.Equals({7, 7}));

    Canvas* canvas = MakeCanvas(100, 100);
    RectTransform* flat = AddRect(canvas->node(), "Flat", {0, 0, 50, 50});
    // With a horizontal scale of 0 all local x values fall on one screen x, so there is no inverse
    // to find a local point with.
    flat->localScale({0, 1, 1});
    EXPECT_FALSE(flat->ScreenPointToLocalPointInRectangle({1, 1}, out));
}

TEST_F(RectTransformTest, CanvasSizeUnderTheScaler) {
    using Mode = CanvasScaler::ScaleMode;
    struct Row {
        int w, h;
        Mode mode;
        Vector2 reference;
        float match, constant;
        // The expected results start here: the scale factor, and the canvas size in units, which
        // is the pixel size divided by that factor.
        float factor;
        Vector2 size;
    };
    // For 1080 by 2400 against 1080 by 1920 the width ratio is 1 and the height ratio 1.25. A
    // match of 0 takes the first and 1 the second. A match of 0.5 blends them on a logarithmic
    // scale, giving the square root of 1.25, 1.118034, and a width of 1080 / 1.118034 = 965.98.
    const Row rows[] = {
        {1080, 1920, Mode::ConstantPixelSize, {800, 600}, 0, 1, 1, {1080, 1920}},  // as new
        {1080, 1920, Mode::ConstantPixelSize, {800, 600}, 0, 2, 2, {540, 960}},
        {1080, 2400, Mode::ScaleWithScreenSize, {1080, 1920}, 0, 1, 1, {1080, 2400}},
        {1080, 2400, Mode::ScaleWithScreenSize, {1080, 1920}, 1, 1, 1.25f, {864, 1920}},
        {1080, 2400, Mode::ScaleWithScreenSize, {1080, 1920}, 0.5f, 1, 1.118034f, {965.9834f, 2146.6295f}},
        {1080, 2400, Mode::ScaleWithScreenSize, {1080, 1920}, 2, 1, 1.25f, {864, 1920}},  // blend clamped
        {1080, 2400, Mode::ScaleWithScreenSize, {1080, 1920}, -1, 1, 1, {1080, 2400}},
        {1080, 2400, Mode::ScaleWithScreenSize, {0, 0}, 0.5f, 1, 1, {1080, 2400}},  // no factor from a 0 reference
        {0, 0, Mode::ScaleWithScreenSize, {1080, 1920}, 0, 1, 1, {0, 0}},
    };
    for (const Row& row : rows) {
        Host::Reset();
        Canvas* canvas = MakeCanvas(row.w, row.h);
        CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
        scaler->uiScaleMode(row.mode);
        scaler->referenceResolution(row.reference);
        scaler->matchWidthOrHeight(row.match);
        scaler->scaleFactor(row.constant);
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " match " << row.match);
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), row.factor);
        EXPECT_NEAR(canvas->size().x, row.size.x, 0.01);
        EXPECT_NEAR(canvas->size().y, row.size.y, 0.01);
        EXPECT_EQ(scaler->matchWidthOrHeight(), row.match);  // stored as set
        // The canvas's own rect has to follow the scaled size, since its children are laid out in
        // it.
        EXPECT_EQ(canvas->GetComponent<RectTransform>()->rect().size(), canvas->size());
    }
}

TEST_F(RectTransformTest, ScaledCanvasMapsCanvasUnitsToPixels) {
    Canvas* canvas = MakeCanvas(1080, 2400);
    CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->referenceResolution({1080, 1920});
    scaler->matchWidthOrHeight(1);
    RectTransform* t = AddRect(canvas->node(), "Box", {100, 100, 80, 80});
    // The factor is 2400 / 1920 = 1.25, so the corner at 100 units lands on pixel 125, and the 80
    // units of the box cover 100 pixels. An offset of 99 is therefore inside and 101 outside.
    EXPECT_TRUE(t->LocalPointToScreenPoint({0, 0}) == Vector2(125, 125));
    EXPECT_TRUE(t->RectangleContainsScreenPoint({125 + 99, 125 + 99}));
    EXPECT_FALSE(t->RectangleContainsScreenPoint({125 + 101, 125}));
    scaler->enabled(false);  // a disabled scaler: one unit per pixel
    EXPECT_TRUE(t->LocalPointToScreenPoint({0, 0}) == Vector2(100, 100));
}

TEST_F(RectTransformTest, CanvasGroupsCombineDownTheAncestors) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b", a);
    Node* c = Node::Create("c", b);
    a->AddComponent<CanvasGroup>()->alpha(0.5f);
    CanvasGroup* gb = b->AddComponent<CanvasGroup>();
    gb->alpha(0.5f);
    gb->blocksRaycasts(false);
    CanvasGroup* gc = c->AddComponent<CanvasGroup>();
    gc->interactable(false);
    gc->enabled(false);  // a disabled group does not count

    // The two enabled groups multiply, 0.5 * 0.5 = 0.25; the disabled one on the node itself adds
    // nothing.
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(c), 0.25f);
    EXPECT_FALSE(CanvasGroup::BlocksRaycasts(c));
    // Flags work downwards only: the group that lets raycasts through sits below this node and has
    // no effect on it.
    EXPECT_TRUE(CanvasGroup::BlocksRaycasts(a));
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(c));
    gc->enabled(true);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(c));
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(b));
    b->SetActive(false);  // inactive groups count neither
    // With the middle group out of the count, only the topmost 0.5 is left.
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(c), 0.5f);
}

}  // namespace
