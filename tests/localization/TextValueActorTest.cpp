/*
 * Tests the text actor base without any UI: the element is a string member of a small component,
 * and a counter placed after the text actor tells whether a pass got to its end. Cases set
 * arguments and a key, switch the language on the static Localization or call Execute directly,
 * then read the string. The fixture resets Localization before and after each case because its
 * context and registrations are shared by the process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Format.h"
#include "engine/core/Node.h"
#include "localization/LocalizationBehavior.h"
#include "localization/TextValueActorBase.h"
#include "tests/common/EngineFixture.h"

using namespace LumoLocalization;
using Engine::ConsoleCapture;
using Engine::ConsoleChannel;
using Engine::Node;

namespace {

// A localized component whose element is a plain string: a text actor and a counting actor
// after it, so a pass that ends early shows.
class Caption : public LocalizationBehavior {
public:
    // The base works on the element through the two overrides alone, so a plain string can stand
    // in for a UI text.
    class CaptionText : public TextValueActor_Base<Caption> {
    public:
        CaptionText() : TextValueActor_Base(true) {}

    protected:
        std::string GetComponentText() const override { return behavior()->shown; }
        void SetComponentText(const std::string& value) override { behavior()->shown = value; }
    };
    class Counter : public LocalizationActor<Caption> {
    public:
        Counter() : LocalizationActor(true) {}
        using LocalizationActor::Execute;

    protected:
        void Execute(const std::string&, Caption& component) override { ++component.counted; }
    };

    std::string shown = "unset";
    int counted = 0;
    CaptionText text;
    Counter after;

protected:
    // The counter comes last on purpose: it stays unchanged when the text actor throws.
    std::vector<ILocalizationActor*> GetActors() override { return {&text, &after}; }
};

class TextValueActorTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Localization::Reset();
        table.AddPair("en", "score", "Score {0} of {1}");
        table.AddPair("fr", "score", "Points {0} sur {1}");
        table.AddPair("en", "bad", "Item {2}");
        table.AddPair("fr", "bad", "Objet");
        // Needs six arguments. No case passes that many, so a lookup in "de" is noticed as an
        // exception.
        table.AddPair("de", "score", "{5}");
        Localization::SetContext(&table);
        Localization::SetLocalizationType("en");
    }
    void TearDown() override {
        Localization::Reset();
        EngineTest::TearDown();
    }
    LocalizationData table;
};

}  // namespace

TEST_F(TextValueActorTest, KeyAndArgumentsShowTheCurrentLanguageAtOnce) {
    struct Case {
        const char* name;
        std::string key;
        std::vector<std::string> args;
        std::string shown;
    };
    const Case cases[] = {
        {"formatted", "score", {"3", "5"}, "Score 3 of 5"},
        {"no arguments: the format as it is", "score", {}, "Score {0} of {1}"},
        {"missing text: the key", "nothing", {"1"}, "nothing"},
        {"no key: none", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* caption = Node::Create("C")->AddComponent<Caption>();
        // Switched off first, so that the check further down shows SetKey enabling the actor.
        caption->text.enable(false);
        // The arguments go in before the key, because SetKey formats immediately with whatever is
        // there.
        caption->text.formatArgs = c.args;
        caption->text.SetKey(c.key);
        EXPECT_TRUE(caption->text.enable());
        EXPECT_EQ(caption->shown, c.shown);
    }
}

TEST_F(TextValueActorTest, LanguageChangeUsesTheCurrentLanguageAndRunsOncePerLanguage) {
    auto* caption = Node::Create("C")->AddComponent<Caption>();
    caption->text.formatArgs = {"1", "2"};
    caption->text.SetKey("score");
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(caption->shown, "Points 1 sur 2");
    caption->shown = "touched";
    // The actor has already run for "fr", so it does nothing and the altered string survives.
    caption->text.Execute("fr", caption);
    EXPECT_EQ(caption->shown, "touched");
    // A different language name lets the actor run again, yet the text is still the French one.
    // Looking up "de" would have found "{5}" and thrown with two arguments.
    caption->text.Execute("de", caption);  // the language argument is not used for the lookup
    EXPECT_EQ(caption->shown, "Points 1 sur 2");
}

TEST_F(TextValueActorTest, FormatErrorLeavesTheTextNoneAndEndsThePass) {
    auto* caption = Node::Create("C")->AddComponent<Caption>();
    caption->enabled(false);
    // Adding the component already ran a pass and raised the counter, so it is cleared to count
    // from here.
    caption->counted = 0;
    caption->text.formatArgs = {"x"};
    EXPECT_THROW(caption->text.SetKey("score"), Engine::FormatError);  // one argument for {1}
    EXPECT_EQ(caption->shown, "");

    caption->shown = "unset";
    // The language is still "en", for which the component has run before; marking the actors dirty
    // makes the enable run them again.
    caption->SetActorsDirty();
    {
        ConsoleCapture console;  // out of the enable, through the engine's barrier
        caption->enabled(true);
        EXPECT_EQ(console.Texts(ConsoleChannel::Exception).size(), 1u);
    }
    EXPECT_EQ(caption->shown, "");
    EXPECT_EQ(caption->counted, 0);  // the actor after it did not run

    EXPECT_THROW(Localization::SetLocalizationType("de"), Engine::FormatError);  // through the walk
    EXPECT_EQ(caption->counted, 0);
    // The failed switch left "de" as the current language. It has no text for "bad", so SetKey
    // shows the key and formats nothing, and does not throw.
    caption->text.SetKey("bad");  // registered all along: "Objet" needs no argument
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(caption->shown, "Objet");
    // One complete pass since the counter was cleared, the one for "fr".
    EXPECT_EQ(caption->counted, 1);
}

TEST_F(TextValueActorTest, EditorLoadTurnsALiteralOfTheOwnTableIntoItsKey) {
    auto* own = Node::Create("A")->AddComponent<Caption>();  // took the global table as its own
    own->text.enable(false);
    own->shown = "Score {0} of {1}";
    // Looks for the shown literal among the texts of the component's own table and takes over the
    // key it belongs to, enabling the actor.
    own->text.OnEditorLoad();
    EXPECT_EQ(own->text.key(), "score");
    EXPECT_TRUE(own->text.enable());

    // A component created without a context has no table to search, so its key stays empty and its
    // actor disabled.
    Localization::SetContext(nullptr);
    auto* none = Node::Create("B")->AddComponent<Caption>();
    none->text.enable(false);
    none->shown = "Score {0} of {1}";
    none->text.OnEditorLoad();
    EXPECT_EQ(none->text.key(), "");
    EXPECT_FALSE(none->text.enable());
}
