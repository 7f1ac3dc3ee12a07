/*
 * Checks that toolkit components survive a copy of their tree and that a node refuses a second
 * component of the same kind. The first test gives the fields of a canvas tree recognisable
 * values, copies the tree with Template::Instantiate and reads the values back from the copy,
 * finding the child nodes by name. The second adds clashing components, both directly and from a
 * template. The direct way returns null and logs an error, while the template way throws.
 */
#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/data/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "tests/common/UiFixture.h"

namespace {

using namespace Engine;
using Testing::AddImage;
using Testing::MakeCanvas;

class RegistrationTest : public Testing::UiTest {};

TEST_F(RegistrationTest, InstantiateCopiesEveryToolkitField) {
    // Lives on the stack outside the copied tree, so the copy must point at this very sprite and
    // not at a duplicate. It has to outlive the uses of both trees.
    Sprite icon("icon", {4, 4});
    Canvas* canvas = MakeCanvas(300, 200);
    canvas->sortingOrder(3);
    CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->referenceResolution({600, 400});
    scaler->matchWidthOrHeight(0.75f);
    Image* image = AddImage(canvas->node(), "Image", {1, 2, 3, 4}, Color(0.5f, 0.25f, 1, 0.5f));
    image->sprite(&icon);
    image->type(Image::Type::Sliced);
    image->raycastTarget(false);
    RectTransform* t = image->rectTransform();
    t->pivot({0.25f, 0.75f});
    t->localScale({2, 3, 1});
    // Passes x and y back unchanged so that only z becomes 5; other values there would move
    // anchoredPosition too.
    t->localPosition({t->localPosition().x, t->localPosition().y, 5});
    CanvasGroup* group = image->node()->AddComponent<CanvasGroup>();
    group->alpha(0.5f);
    group->blocksRaycasts(false);
    group->interactable(false);
    Node* controls = Node::Create("Controls", canvas->node());
    controls->AddComponent<Toggle>()->isOn(false);
    Node* sliderNode = Node::Create("Slider", canvas->node());
    Slider* slider = sliderNode->AddComponent<Slider>();
    // The maximum goes to 10 before the value goes to 4, so the value is within that limit when it
    // is set.
    slider->maxValue(10);
    slider->value(4);
    slider->interactable(false);
    Node* inputNode = Node::Create("Input", canvas->node());
    inputNode->AddComponent<TextInput>()->text("hello");
    Node::Create("Button", canvas->node())->AddComponent<Button>();

    // The copy starts at the canvas node, so the canvas components are on the returned node itself
    // and the rest are on its children.
    Node* copy = Template::Instantiate(*canvas->node());
    ASSERT_NE(copy, nullptr);
    auto* c = copy->GetComponent<Canvas>();
    EXPECT_EQ(c->sortingOrder(), 3);
    auto* s = copy->GetComponent<CanvasScaler>();
    EXPECT_EQ(s->uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_TRUE(s->referenceResolution().Equals({600, 400}));
    EXPECT_EQ(s->matchWidthOrHeight(), 0.75f);
    EXPECT_NE(copy->GetComponent<GraphicRaycaster>(), nullptr);

    auto* i = copy->Find("Image")->GetComponent<Image>();
    EXPECT_TRUE(i->color().Equals(Color(0.5f, 0.25f, 1, 0.5f)));
    EXPECT_EQ(i->sprite(), &icon);  // an object outside the tree stays the same object
    EXPECT_EQ(i->type(), Image::Type::Sliced);
    EXPECT_FALSE(i->raycastTarget());
    RectTransform* r = i->rectTransform();
    // Compared with the source and not with a literal, because setting the local position above
    // also goes through anchoredPosition. The size is the 3 by 4 given to AddImage.
    EXPECT_TRUE(r->anchoredPosition().Equals(t->anchoredPosition()));
    EXPECT_TRUE(r->sizeDelta().Equals({3, 4}));
    EXPECT_TRUE(r->pivot().Equals({0.25f, 0.75f}));
    EXPECT_TRUE(r->localScale().Equals({2, 3, 1}));
    EXPECT_EQ(r->localPosition().z, 5);
    auto* g = copy->Find("Image")->GetComponent<CanvasGroup>();
    EXPECT_EQ(g->alpha(), 0.5f);
    EXPECT_FALSE(g->blocksRaycasts());
    EXPECT_FALSE(g->interactable());
    EXPECT_FALSE(copy->Find("Controls")->GetComponent<Toggle>()->isOn());
    auto* sl = copy->Find("Slider")->GetComponent<Slider>();
    EXPECT_EQ(sl->maxValue(), 10);
    EXPECT_EQ(sl->value(), 4);
    EXPECT_FALSE(sl->interactable());
    EXPECT_EQ(copy->Find("Input")->GetComponent<TextInput>()->text(), "hello");
    EXPECT_NE(copy->Find("Button")->GetComponent<Button>(), nullptr);
}

TEST_F(RegistrationTest, AKindAllowedOncePerNodeRefusesASecond) {
    // Has to be in place before the first refused component, as the errors are counted from what
    // it captures.
    ConsoleCapture console;
    Node* node = Node::Create("Once");
    ASSERT_NE(node->AddComponent<Image>(), nullptr);
    // The kind is the shared base, not the exact type: an Image already counts as the node's
    // graphic. In the same way the Button below keeps out a Toggle, since both are controls.
    EXPECT_EQ(node->AddComponent<Graphic>(), nullptr);  // one graphic per node, whatever the kind
    ASSERT_NE(node->AddComponent<RectTransform>(), nullptr);
    EXPECT_EQ(node->AddComponent<RectTransform>(), nullptr);
    ASSERT_NE(node->AddComponent<Button>(), nullptr);
    EXPECT_EQ(node->AddComponent<Toggle>(), nullptr);
    // Six tries, three of them refused: an image, a rect and a button remain, with one error for
    // each refusal. A refused component must not stay in the list.
    EXPECT_EQ(node->components().size(), 3u);
    EXPECT_EQ(console.Texts(ConsoleChannel::Error).size(), 3u);
    EXPECT_EQ(console.Texts(ConsoleChannel::Error)[0],
              "Node Once holds one component of this kind already; the new one is not added");

    Node* other = Node::Create("Other");  // other kinds add freely
    EXPECT_NE(other->AddComponent<Image>(), nullptr);
    EXPECT_NE(other->AddComponent<CanvasGroup>(), nullptr);

    // Parsing accepts the doubled type; the clash shows when the nodes are built. A template fails
    // loudly there instead of giving a tree that lacks a component.
    auto twice = Template::Parse(R"({"name": "T", "components": [{"type": "Image"}, {"type": "Image"}]})");
    EXPECT_THROW(twice->Instantiate(), JsonError);
}

}  // namespace
