/*
 * Checks which graphics the pointer hits and which control gets the click, against real canvases
 * built by the fixture helpers. Most tests build a small node tree, ask for the graphics under a
 * screen point and compare the list, so both the order and the members count. The table tests
 * rebuild the tree for each row, apply one change and look at the result at fixed points. The
 * click tests go one step further, from the first hit up to a control, and count the listener
 * calls.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "tests/common/UiFixture.h"

namespace {

using namespace Engine;
using Testing::AddImage;
using Testing::AddRect;
using Testing::MakeCanvas;

class RaycasterTest : public Testing::UiTest {};

// Turns down every point while enabled. The rows use it both enabled and disabled, to show that
// the enabled flag decides whether a filter is asked.
class RefuseAll : public Component, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(Vector2) override { return false; }
};

// Keeps the order in which RaycastAll reports its results, so comparing with a vector also checks
// which graphic comes first.
std::vector<Graphic*> Hits(Vector2 at) {
    std::vector<RaycastResult> results;
    PointerInput::RaycastAll(at, results);
    std::vector<Graphic*> out;
    for (const RaycastResult& r : results) out.push_back(r.graphic);
    return out;
}

TEST_F(RaycasterTest, HitsAreTopmostFirst) {
    Canvas* canvas = MakeCanvas(100, 100);
    Image* back = AddImage(canvas->node(), "Back", {0, 0, 100, 100});
    Image* mid = AddImage(canvas->node(), "Mid", {0, 0, 50, 50});
    Image* child = AddImage(back->node(), "BackChild", {0, 0, 20, 20});  // drawn after back, before mid
    EXPECT_EQ(Hits({10, 10}), (std::vector<Graphic*>{mid, child, back}));
    EXPECT_EQ(Hits({60, 60}), (std::vector<Graphic*>{back}));
    EXPECT_TRUE(Hits({101, 50}).empty());
}

TEST_F(RaycasterTest, HitsAGraphicAHundredThousandLevelsDeep) {
    Canvas* canvas = MakeCanvas(40, 40);
    Node* deepest = Testing::AddNestedRects(canvas->node(), 100000, {2, 1});
    // The image covers x 25 to 35 and y 15 to 25 on the screen, so {30, 20} is its centre and {10,
    // 10} lies outside.
    Image* image = AddImage(deepest, "Deepest", {5, 5, 10, 10});
    EXPECT_EQ(Hits({30, 20}), (std::vector<Graphic*>{image}));
    EXPECT_TRUE(Hits({10, 10}).empty());
}

TEST_F(RaycasterTest, OneRowPerRule) {
    struct Row {
        const char* rule;
        // A plain function pointer, so a row's lambda cannot capture; all it may change has to be
        // reached from the target or the canvas.
        void (*change)(Image& target, Canvas& canvas);
        bool hit;
    };
    const Row rows[] = {
        {"plain", [](Image&, Canvas&) {}, true},
        {"node inactive", [](Image& g, Canvas&) { g.node()->SetActive(false); }, false},
        {"parent inactive", [](Image& g, Canvas&) { g.node()->parent()->SetActive(false); }, false},
        {"graphic disabled", [](Image& g, Canvas&) { g.enabled(false); }, false},
        {"not a raycast target", [](Image& g, Canvas&) { g.raycastTarget(false); }, false},
        {"point outside the rect", [](Image& g, Canvas&) { g.rectTransform()->anchoredPosition({60, 60}); }, false},
        {"group above stops raycasts",
         [](Image& g, Canvas&) { g.node()->parent()->AddComponent<CanvasGroup>()->blocksRaycasts(false); }, false},
        {"group on the node stops raycasts",
         [](Image& g, Canvas&) { g.node()->AddComponent<CanvasGroup>()->blocksRaycasts(false); }, false},
        {"group above the canvas stops raycasts",
         [](Image&, Canvas& c) {
             // The new node becomes the parent of the canvas node, so the group takes effect from
             // outside the canvas.
             Node* top = Node::Create("Top");
             top->AddComponent<CanvasGroup>()->blocksRaycasts(false);
             c.node()->SetParent(top);
         },
         false},
        {"disabled group does not stop",
         [](Image& g, Canvas&) {
             CanvasGroup* group = g.node()->parent()->AddComponent<CanvasGroup>();
             group->blocksRaycasts(false);
             group->enabled(false);
         },
         true},
        {"group with alpha 0 still hits", [](Image& g, Canvas&) { g.node()->AddComponent<CanvasGroup>()->alpha(0); }, true},
        {"hit filter refuses", [](Image& g, Canvas&) { g.node()->AddComponent<RefuseAll>(); }, false},
        {"disabled hit filter", [](Image& g, Canvas&) { g.node()->AddComponent<RefuseAll>()->enabled(false); }, true},
        {"raycaster disabled", [](Image&, Canvas& c) { c.GetComponent<GraphicRaycaster>()->enabled(false); }, false},
    };
    for (const Row& row : rows) {
        // Each row starts from a reset host, so that the change of one row cannot affect the next.
        Host::Reset();
        Canvas* canvas = MakeCanvas(100, 100);
        // A node between canvas and target, so the parent rows change something other than the
        // canvas itself. It adds no hit of its own: the plain row expects exactly one.
        Node* holder = AddRect(canvas->node(), "Holder", {0, 0, 100, 100})->node();
        Image* target = AddImage(holder, "Target", {0, 0, 50, 50});
        row.change(*target, *canvas);
        // {25, 25} is the middle of the target. After the move to {60, 60} the target starts at 60
        // on both axes and no longer covers it.
        EXPECT_EQ(Hits({25, 25}).size(), row.hit ? 1u : 0u) << row.rule;
    }
}

TEST_F(RaycasterTest, HigherCanvasOrderHitsFirst) {
    Canvas* low = MakeCanvas(100, 100, "Low");
    Canvas* high = MakeCanvas(100, 100, "High");
    Image* a = AddImage(high->node(), "A", {0, 0, 100, 100});
    Image* b = AddImage(low->node(), "B", {0, 0, 100, 100});
    EXPECT_EQ(Hits({5, 5}), (std::vector<Graphic*>{a, b}));  // same order: the later raycaster first
    low->sortingOrder(1);
    EXPECT_EQ(Hits({5, 5}), (std::vector<Graphic*>{b, a}));
}

// The listener captures this, so the fixture must stay where it was built, and alive, as long as
// the button can be clicked.
struct ClickFixture {
    Canvas* canvas;
    Button* button;
    Image* label;  // a child graphic of the button, on top of it
    int clicks = 0;

    ClickFixture() {
        canvas = MakeCanvas(100, 100);
        Image* face = AddImage(canvas->node(), "Button", {0, 0, 60, 60});
        button = face->node()->AddComponent<Button>();
        label = AddImage(face->node(), "Label", {0, 0, 20, 20});
        button->onClick.AddListener([this] { ++clicks; });
    }
};

TEST_F(RaycasterTest, ClickReachesTheNearestControlOfTheFirstHit) {
    ClickFixture f;
    EXPECT_TRUE(PointerInput::Click({5, 5}));  // on the label: its parent button
    EXPECT_TRUE(PointerInput::Click({50, 50}));  // on the button's own face
    EXPECT_EQ(f.clicks, 2);
    EXPECT_FALSE(PointerInput::Click({90, 90}));  // nothing hit
    f.label->node()->AddComponent<Toggle>();  // now the nearest control of the label
    // The toggle takes this click, so the button's count stays at 2.
    EXPECT_TRUE(PointerInput::Click({5, 5}));
    EXPECT_EQ(f.clicks, 2);
    EXPECT_FALSE(f.label->GetComponent<Toggle>()->isOn());
}

TEST_F(RaycasterTest, NonInteractableControlIgnoresClicks) {
    struct Row {
        const char* why;
        void (*change)(ClickFixture&);
    };
    const Row rows[] = {
        {"own flag", [](ClickFixture& f) { f.button->interactable(false); }},
        {"group above", [](ClickFixture& f) { f.canvas->node()->AddComponent<CanvasGroup>()->interactable(false); }},
    };
    for (const Row& row : rows) {
        Host::Reset();
        ClickFixture f;
        row.change(f);
        // The two points reach the button through its label and through its own face; neither may
        // call the listener.
        PointerInput::Click({5, 5});
        PointerInput::Click({50, 50});
        EXPECT_EQ(f.clicks, 0) << row.why;
    }
}

}  // namespace
