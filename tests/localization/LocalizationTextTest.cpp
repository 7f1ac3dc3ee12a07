/*
 * Exercises LocalizationText on real nodes: a key and its arguments go in through LocalizationEx,
 * the actor or authored JSON, the language is switched on the static Localization, and the result
 * is read back from the Text beside the component. A switch walks the registered components and
 * runs their enabled actors in list order, text before font and size, which is what the error case
 * relies on. The language, the context table and the registrations are process-wide, so the
 * fixture resets them on both sides of a case. The last case checks rendered pixels instead of
 * properties.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Format.h"
#include "engine/core/Node.h"
#include "engine/data/Template.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "localization/LocalizationEx.h"
#include "localization/LocalizationText.h"
#include "tests/common/UiFixture.h"

using namespace LumoLocalization;
using Engine::ConsoleCapture;
using Engine::ConsoleChannel;
using Engine::Font;
using Engine::Node;
using Engine::Object;
using Engine::Text;

namespace {

// The table starts with three languages but not the same keys in each: "de" has a title and no
// score, and "it" has no texts at all.
class LocalizationTextTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Localization is static, so a language or component registered by an earlier case would
        // otherwise take part in this one.
        Localization::Reset();
        table.AddPair("en", "score", "Score {0} of {1}");
        table.AddPair("fr", "score", "Points {0} sur {1}");
        table.AddPair("en", "title", "Settings");
        table.AddPair("fr", "title", "Reglages");
        // Index 3 needs four arguments. The error case passes one, so switching to "de" makes the
        // formatter throw.
        table.AddPair("de", "title", "Item {3}");
        Localization::SetContext(&table);
        Localization::SetLocalizationType("en");
    }
    void TearDown() override {
        // The context refers to the member table, so it is reset while the table is still alive
        // and before the engine fixture takes its nodes down.
        Localization::Reset();
        UiTest::TearDown();
    }
    LocalizationData table;
};

}  // namespace

TEST_F(LocalizationTextTest, AddingAddsItsTextFirstAndRunsTheActorsInOrder) {
    Node* node = Node::Create("Label");
    auto* lt = node->AddComponent<LocalizationText>();
    ASSERT_NE(lt, nullptr);
    // Two components from one AddComponent call: the Text is supplied when the node has none, and
    // it must come first in the list for the localization to find its element.
    ASSERT_EQ(node->components().size(), 2u);
    Text* text = node->GetComponent<Text>();
    EXPECT_EQ(node->components()[0], text);
    EXPECT_EQ(lt->graphic(), text);
    // The order is part of the contract. The text actor stands before font and size, so an
    // exception from it leaves those two not run.
    const std::vector<ILocalizationActor*> expected = {&lt->color, &lt->material, &lt->text, &lt->font, &lt->fontSize};
    EXPECT_EQ(lt->LoadActors(), expected);
    EXPECT_TRUE(lt->text.enable());
    EXPECT_FALSE(lt->font.enable());
    EXPECT_FALSE(lt->fontSize.enable());
    EXPECT_EQ(text->text(), "");  // enabled with no key: the empty key
}

TEST_F(LocalizationTextTest, SetLocalizationShowsTheKeysTextAtOnceWithItsArguments) {
    Text* text = Node::Create("Score")->AddComponent<Text>();
    text->text("literal");
    // The Text has no LocalizationText yet. The call attaches one, enables its text actor and
    // applies it in the current language, replacing the literal: {0} becomes 3 and {1} becomes 5.
    LocalizationEx::SetLocalization(*text, "score", {"3", "5"});
    EXPECT_EQ(text->text(), "Score 3 of 5");
    // Key and arguments stay with the component, so the switch alone formats the French pattern
    // with the same 3 and 5.
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(text->text(), "Points 3 sur 5");

    LocalizationEx::SetLocalization(*text, "title");  // the same component, new key, no arguments
    EXPECT_EQ(text->node()->GetComponents<LocalizationText>().size(), 1u);
    EXPECT_EQ(text->text(), "Reglages");
    // A key without a text in the current language is shown as the key itself, so a gap in the
    // table stays visible on screen.
    LocalizationEx::SetLocalization(*text, "missing");
    EXPECT_EQ(text->text(), "missing");
}

TEST_F(LocalizationTextTest, AKeyReadIntoAShownTextIsTheOneTheNextChangeLooksUp) {
    auto* lt = Node::Create("Title")->AddComponent<LocalizationText>();
    lt->text.SetKey("title");
    EXPECT_EQ(lt->graphic()->text(), "Settings");
    // Reading JSON changes the key and the arguments in place, without going through SetKey. The
    // switch must then look up "score"; a lookup remembered from "title" would give "Reglages"
    // instead.
    Engine::FromJson(Engine::Json::parse(R"({"_key":"score","formatArgs":["1","2"]})"), lt->text);
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(lt->graphic()->text(), "Points 1 sur 2");
}

TEST_F(LocalizationTextTest, TextsOfAnyLengthAndArgumentCountReplaceTheShownOneWhole) {
    // The indexes run backwards, so arguments a to f come out as "fedcba". This shows that
    // placeholders are filled by index and not by position.
    table.AddPair("en", "many", "{5}{4}{3}{2}{1}{0}");
    table.AddPair("fr", "many", "{0} {1} {2} {3} {4} {5}, a text longer than the one shown before it");
    // "{1}" uses one of the six arguments; surplus arguments are no error and the result is "b".
    table.AddPair("de", "many", "{1}");
    Text* text = Node::Create("Many")->AddComponent<Text>();
    // The shown text goes from long to short, to long and to short again, so characters left over
    // from the previous value would show up in a comparison.
    text->text("a literal text that is longer than what replaces it");
    LocalizationEx::SetLocalization(*text, "many", {"a", "b", "c", "d", "e", "f"});
    EXPECT_EQ(text->text(), "fedcba");
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(text->text(), "a b c d e f, a text longer than the one shown before it");
    Localization::SetLocalizationType("de");
    EXPECT_EQ(text->text(), "b");
    Localization::SetLocalizationType("it");  // no text: the key
    EXPECT_EQ(text->text(), "many");
}

TEST_F(LocalizationTextTest, FontAndSizeDefaultsAndValues) {
    // Without a node there is no Text to read from, so the defaults fall back to the built-in font
    // and size 14.
    LocalizationText unbound;
    EXPECT_EQ(unbound.font.GetDefault().Get(), Text::builtinFont());
    EXPECT_EQ(unbound.font.GetDefault()->name(), "Arial.ttf");
    EXPECT_EQ(unbound.fontSize.GetDefault(), 14);

    auto* lt = Node::Create("Label")->AddComponent<LocalizationText>();
    Text* text = lt->graphic();
    Font serif("DejaVuSerif.ttf"), mono("DejaVuSansMono.ttf");
    text->font(&serif);
    text->fontSize(30);
    // With a Text attached, the defaults are whatever that Text holds at the time of the call,
    // here serif and 30.
    EXPECT_EQ(lt->font.GetDefault().Get(), &serif);
    EXPECT_EQ(lt->fontSize.GetDefault(), 30);

    // Created disabled: a language change leaves the font and the size alone.
    lt->font.map.Set("fr", Engine::Ref<Font>(&mono));
    lt->fontSize.map.Set("fr", 18);
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(text->font(), &serif);
    EXPECT_EQ(text->fontSize(), 30);
    // Enabling applies the current language at once, without another switch: the "fr" entries set
    // above give mono and 18.
    lt->EnableAll(true);
    EXPECT_EQ(text->font(), &mono);
    EXPECT_EQ(text->fontSize(), 18);

    // No value for the language: none (the built-in font shows) and size 0.
    Localization::SetLocalizationType("en");
    // The maps hold "fr" alone. A missing entry does not bring back the serif font or size 30 that
    // the Text had before localization took over.
    EXPECT_EQ(text->font(), Text::builtinFont());
    EXPECT_EQ(text->fontSize(), 0);

    // From typed tables.
    FontActorAsset fonts;
    fonts.AddPair("en", "body", Engine::Ref<Font>(&serif));
    IntActorAsset sizes;
    sizes.AddPair("en", "body", 22);
    // The template arguments name the component, the actor inside it and the value type of the
    // table. The call points that actor at the row "body" and applies it in "en", so values from
    // the table replace the empty results above.
    LocalizationEx::SetLocalizationByAsset<LocalizationText, LocalizationText::TextFontActor, Engine::Ref<Font>>(
        *text, &fonts, "body");
    LocalizationEx::SetLocalizationByAsset<LocalizationText, LocalizationText::TextFontSizeActor, int32_t>(
        *text, &sizes, "body");
    EXPECT_EQ(text->font(), &serif);
    EXPECT_EQ(text->fontSize(), 22);
}

TEST_F(LocalizationTextTest, FormatErrorSetsTheTextToNoneAndEndsThePass) {
    auto* lt = Node::Create("Label")->AddComponent<LocalizationText>();
    Text* text = lt->graphic();
    lt->text.SetKey("title");
    lt->fontSize.map.Set("de", 40);
    lt->fontSize.map.Set("fr", 16);
    lt->fontSize.enable(true);  // size 0 in en
    // Assigning the arguments does not run the actor, so "Settings" stays on screen. The spare
    // argument matters first in "de", where "Item {3}" finds index 0 and nothing more.
    lt->text.formatArgs = {"x"};

    // Out of a language change: through the walk, the size actor after the text does not run.
    EXPECT_THROW(Localization::SetLocalizationType("de"), Engine::FormatError);
    // The old "Settings" is gone, so a failed format never leaves a text of the previous language
    // behind.
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(text->fontSize(), 0);

    // The language is recorded: the next change runs both again.
    Localization::SetLocalizationType("fr");
    // "Reglages" has no placeholder, so the argument "x" is simply unused and the pass reaches the
    // size actor, which sets 16.
    EXPECT_EQ(text->text(), "Reglages");
    EXPECT_EQ(text->fontSize(), 16);

    // Out of an enable: through the engine's barrier to the console, the component registered.
    lt->enabled(false);
    Localization::SetLocalizationType("de");
    {
        ConsoleCapture console;
        // Enabling catches up with the language missed while disabled, so the same format error
        // arises here. It ends up as one console entry instead of reaching the caller.
        lt->enabled(true);
        EXPECT_EQ(console.Texts(ConsoleChannel::Exception).size(), 1u);
    }
    EXPECT_EQ(text->text(), "");
    // Still the French size: the pass stopped at the text, so the 40 set for "de" was not applied.
    EXPECT_EQ(text->fontSize(), 16);
    // The failed enable must not have dropped the registration. The switch reaches the component,
    // and the size becomes 0 because its map has no "en" entry.
    Localization::SetLocalizationType("en");
    EXPECT_EQ(text->text(), "Settings");
    EXPECT_EQ(text->fontSize(), 0);
}

TEST_F(LocalizationTextTest, MissingOrDestroyedTextAppliesNothingAndTheRunCounts) {
    auto* lt = Node::Create("Label")->AddComponent<LocalizationText>();
    lt->text.SetKey("title");
    Object::Destroy(lt->graphic());
    Localization::SetLocalizationType("fr");  // runs without an element
    EXPECT_EQ(lt->graphic(), nullptr);
    // The new Text arrives after the pass for "fr" was already counted, although that pass had no
    // element to write to.
    Text* fresh = lt->node()->AddComponent<Text>();
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(fresh->text(), "");  // same language: nothing runs
    // A forced refresh ignores that the language is unchanged, and the component finds the new
    // Text in place of the destroyed one.
    Localization::ForceRefreshBehaviors();
    EXPECT_EQ(fresh->text(), "Reglages");
}

TEST_F(LocalizationTextTest, AuthoredActorsLoadFromATemplateAndApplyOnTheirFirstRun) {
    IntActorAsset sizes;
    sizes.AddPair("en", "big", 24);
    sizes.AddPair("fr", "big", 20);
    // The literal and size 9 are placeholders that the first run overwrites. Mode 2 is read as
    // Asset, so the size comes from row "big" of the referenced table and not from the actor's own
    // map.
    auto authored = Engine::Template::Parse(R"({"name": "Score", "components": [
        {"type": "Text", "data": {"text": "literal", "fontSize": 9}},
        {"type": "LocalizationText", "data": {
            "text": {"_enable": true, "_name": "score", "_key": "score", "formatArgs": ["1", "2"]},
            "fontSize": {"_enable": true, "_mode": 2, "_key": "big", "asset": {"asset": "Tables/Sizes"}}}}]})");
    // The resolver is installed before Instantiate, which needs it to turn the path into the
    // table. It checks the type name too and answers null for anything else.
    authored->UseAssets([&](std::string_view path, std::string_view type) -> Object* {
        return path == "Tables/Sizes" && type == "IntActorAsset" ? &sizes : nullptr;
    });
    Node* node = authored->Instantiate();
    auto* lt = node->GetComponent<LocalizationText>();
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->text.name(), "score");
    EXPECT_EQ(lt->fontSize.mode(), LocalizationMapActorMode::Asset);
    Text* text = lt->graphic();
    EXPECT_EQ(text->text(), "Score 1 of 2");
    EXPECT_EQ(text->fontSize(), 24);
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(text->text(), "Points 1 sur 2");
    EXPECT_EQ(text->fontSize(), 20);

    // A copy of the live tree keeps the authored actors, the table included.
    Node* copy = Engine::Template::Instantiate(*node);
    auto* copied = copy->GetComponent<LocalizationText>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text.key(), "score");
    EXPECT_EQ(copied->text.formatArgs, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(copied->graphic()->text(), "Points 1 sur 2");
    EXPECT_EQ(copied->graphic()->fontSize(), 20);
}

// The toolkit's renderer draws the localized text: other glyphs in each language, inside the
// text's rect.
TEST_F(LocalizationTextTest, RendersTheTextOfEachLanguage) {
    Engine::Canvas* canvas = Testing::MakeCanvas(160, 40);
    // Position 20, 8 and size 120 by 24 cover x from 20 up to 140 and y from 8 up to 32, the box
    // used in the pixel counts below.
    Engine::RectTransform* rect = Testing::AddRect(canvas->node(), "Title", {20, 8, 120, 24});
    Text* text = rect->node()->AddComponent<Text>();
    text->fontSize(18);
    LocalizationEx::SetLocalization(*text, "title");

    constexpr Engine::Color32 background{0, 0, 64, 255};
    Engine::UIRenderer renderer;
    auto render = [&] {
        Engine::PixelImage image;
        renderer.Render(*canvas, image, background);
        return image;
    };
    // Counts the pixels that differ from the background in a half-open box: x1 and y1 are
    // excluded, so 0, 0, 160, 40 covers the whole canvas without reading past it.
    auto drawn = [&](const Engine::PixelImage& image, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += image.At(x, y) != background;
        return n;
    };
    const Engine::PixelImage en = render();
    Localization::SetLocalizationType("fr");
    ASSERT_EQ(text->text(), "Reglages");
    const Engine::PixelImage fr = render();

    EXPECT_GT(drawn(en, 20, 8, 140, 32), 100);
    EXPECT_GT(drawn(fr, 20, 8, 140, 32), 100);
    // Equal counts for the canvas and for the rect mean that no pixel was drawn outside, without
    // comparing positions.
    EXPECT_EQ(drawn(en, 0, 0, 160, 40), drawn(en, 20, 8, 140, 32));  // nothing outside the rect
    EXPECT_EQ(drawn(fr, 0, 0, 160, 40), drawn(fr, 20, 8, 140, 32));
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) differing += en.At(x, y) != fr.At(x, y);
    // Both images may hold a similar number of drawn pixels, so they are compared pixel by pixel.
    // The bound of 100 is loose and does not depend on exact glyph shapes.
    EXPECT_GT(differing, 100);
}
