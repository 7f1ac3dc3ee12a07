/*
 * Builds localized components on real nodes and reads the outcome from the graphic or image they
 * drive. A language change goes through the static Localization state, which calls the registered
 * components; each of their actors then decides whether to run and takes its value from an own
 * map, a table asset or a custom source. The fixture resets that static state around each test and
 * starts it in "en". Several tests paint the element a marker colour first and then check whether
 * a run replaced it.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Node.h"
#include "engine/data/Template.h"
#include "localization/LocalizationEx.h"
#include "localization/LocalizationGraphic.h"
#include "tests/common/EngineFixture.h"

using namespace LumoLocalization;
using Engine::Color;
using Engine::ConsoleCapture;
using Engine::ConsoleChannel;
using Engine::Graphic;
using Engine::Image;
using Engine::Node;
using Engine::Object;
using Engine::Sprite;
using Mode = LocalizationMapActorMode;

namespace {

// The colour seen tells where a value came from: red and blue are the own map's values for en and
// fr, blue is also what the colour tables hold for en, and green comes from a custom source or is
// painted on as a marker that the map does not contain.
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

// A colour source of shared ownership: green for "k".
class SharedColors : public IActorContext<Color> {
public:
    Color GetLocalization(const std::string&, const std::string& key) const override {
        return key == "k" ? kGreen : Color{0, 0, 0, 0};
    }
    const std::vector<std::string>& GetLocalizationKeys() const override { return keys; }
    std::vector<std::string> GetLocalizationTypes() const override { return {}; }
    void Merge(const IActorContext&) override {}
    void Merge(const IActorContext&, const std::string&) override {}
    std::vector<std::string> keys;
};

// The same source as an engine object that is not a data asset.
class ColorSource : public Object, public SharedColors {};

// A data asset that is a colour source but not a colour table.
class ColorDataSource : public Engine::DataAsset, public IActorContext<Color> {
public:
    // An actor that read this source would show green, so the red expected in SetContextModes
    // proves that it fell back to its own map.
    Color GetLocalization(const std::string&, const std::string&) const override { return kGreen; }
    const std::vector<std::string>& GetLocalizationKeys() const override { return keys; }
    std::vector<std::string> GetLocalizationTypes() const override { return {}; }
    void Merge(const IActorContext&) override {}
    void Merge(const IActorContext&, const std::string&) override {}
    std::vector<std::string> keys;
};

// Six enabled actors, more than a component keeps beside its header, each recording its runs.
class Crowd : public LocalizationBehavior {
public:
    class Member : public LocalizationActor<Crowd> {
    public:
        Member() : LocalizationActor(true) {}
        using LocalizationActor::Execute;

    protected:
        void Execute(const std::string& language, Crowd& crowd) override {
            // The index is the distance from the start of the array, so a Member must live in the
            // members of the crowd it is given: the fifth one run in "fr" records "4fr".
            crowd.runs.push_back(std::to_string(this - crowd.members.data()) + language);
        }
    };

    std::array<Member, 6> members;
    std::vector<std::string> runs;

protected:
    std::vector<ILocalizationActor*> GetActors() override {
        std::vector<ILocalizationActor*> list;
        for (Member& m : members) list.push_back(&m);
        return list;
    }
};

class LocalizationComponentTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Localization state is static and outlives a test, so it is reset before "en" is set; in
        // the other order the reset would act on the language just chosen.
        Localization::Reset();
        Localization::SetLocalizationType("en");
    }
    void TearDown() override {
        Localization::Reset();
        EngineTest::TearDown();
    }

    // A LocalizationGraphic on a fresh node, with an own colour map for en and fr.
    LocalizationGraphic* GraphicWithMap() {
        // Adding the component also creates the Graphic it drives. The actors start disabled, so
        // filling the map shows nothing yet: the graphic stays white until a test enables the
        // colour actor or sets its key.
        auto* lg = Node::Create("G")->AddComponent<LocalizationGraphic>();
        lg->color.map.Set("en", kRed);
        lg->color.map.Set("fr", kBlue);
        return lg;
    }
};

}  // namespace

TEST_F(LocalizationComponentTest, AddingAddsItsElementFirstAndASecondOnTheNodeIsRefused) {
    ConsoleCapture console;
    Node* node = Node::Create("Label");
    auto* li = node->AddComponent<LocalizationImage>();
    ASSERT_NE(li, nullptr);
    ASSERT_EQ(node->components().size(), 2u);
    EXPECT_NE(dynamic_cast<Image*>(node->components()[0]), nullptr);
    EXPECT_EQ(li->graphic(), node->GetComponent<Image>());

    EXPECT_EQ(node->AddComponent<LocalizationImage>(), nullptr);
    EXPECT_EQ(node->components().size(), 2u);
    const std::vector<std::string> errors = console.Texts(ConsoleChannel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Node Label holds one component of this kind already; the new one is not added");

    // An existing graphic is used, not replaced.
    Node* other = Node::Create("Other");
    Graphic* graphic = other->AddComponent<Graphic>();
    EXPECT_EQ(other->AddComponent<LocalizationGraphic>()->target(), graphic);
    EXPECT_EQ(other->components().size(), 2u);
}

// The run rule: enabled, and a language other than the last run's, or dirty.
TEST_F(LocalizationComponentTest, RunRule) {
    struct Case {
        const char* name;
        bool enabled;
        bool runFirst;      // a run in "en" before the one checked
        bool dirtyBetween;  // SetDirty between the runs
        const char* language;
        bool applies;
    };
    const Case cases[] = {
        {"first run", true, false, false, "en", true},
        {"same language again", true, true, false, "en", false},
        {"same language, dirty", true, true, true, "en", true},
        {"another language", true, true, false, "fr", true},
        {"empty code after en", true, true, false, "", true},
        {"disabled", false, false, false, "en", false},
        {"disabled and dirty", false, true, true, "fr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalizationGraphic* lg = GraphicWithMap();
        Graphic* graphic = lg->target();
        lg->color.enable(true);  // runs in en
        // Marking the actor dirty cancels the effect of the run above, so the checked run counts
        // as a first one.
        if (!c.runFirst) lg->color.SetDirty();
        // Enabling an actor that is enabled already must not run it: in the "first run" case such
        // a run would use up the dirty mark and the checked Execute would then change nothing.
        lg->color.enable(c.enabled);
        if (c.dirtyBetween) lg->color.SetDirty();
        // A run that applies leaves another colour than this marker: red for en, blue for fr, and
        // the zero colour for the empty code, which has no entry in the map.
        graphic->color(kGreen);
        // Called directly while the global language stays "en", so the actor's own rule is tested
        // alone. For "another language" the last run was in "en", "fr" differs, and green turns
        // blue.
        lg->color.Execute(c.language, lg);
        EXPECT_EQ(graphic->color() != kGreen, c.applies);
    }
}

// However an actor was enabled or disabled after its component first ran, the next language
// change runs it exactly when it is enabled.
TEST_F(LocalizationComponentTest, ALanguageChangeRunsTheActorsEnabledAtItsTime) {
    // Sets the flag through the JSON reader instead of the setter, so a component that relied on
    // calls of enable to know its active actors would miss the change.
    const auto read = [](LocalizationGraphic::GraphicColorActor& actor, bool enable) {
        Engine::FromJson(Engine::Json{{"_enable", enable}}, actor);
    };
    struct Case {
        const char* name;
        std::function<void(LocalizationGraphic::GraphicColorActor&)> change;
        bool runs;
    };
    const Case cases[] = {
        {"left disabled", [](auto&) {}, false},
        {"enabled", [](auto& a) { a.enable(true); }, true},
        {"enabled by a read of its fields", [&](auto& a) { read(a, true); }, true},
        {"enabled, then disabled", [](auto& a) { a.enable(true), a.enable(false); }, false},
        {"enabled, then disabled by a read", [&](auto& a) { a.enable(true), read(a, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalizationGraphic* lg = GraphicWithMap();
        c.change(lg->color);
        // Enabling may already have painted red for en, so the marker goes on after the change and
        // blue can only come from the switch to fr.
        lg->target()->color(kGreen);
        Localization::SetLocalizationType("fr");
        EXPECT_EQ(lg->target()->color(), c.runs ? kBlue : kGreen);
        Localization::SetLocalizationType("en");
    }

    // More enabled actors than a component keeps beside its header still all run, in order.
    auto* crowd = Node::Create("Crowd")->AddComponent<Crowd>();
    crowd->runs.clear();
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(crowd->runs, (std::vector<std::string>{"0fr", "1fr", "2fr", "3fr", "4fr", "5fr"}));
    // With index 4 off, "4en" is absent and "5en" still follows: a disabled actor does not end the
    // pass over the rest.
    crowd->members[4].enable(false);
    crowd->runs.clear();
    Localization::SetLocalizationType("en");
    EXPECT_EQ(crowd->runs, (std::vector<std::string>{"0en", "1en", "2en", "3en", "5en"}));
}

TEST_F(LocalizationComponentTest, ActorsCreatedDisabledLeaveTheGraphicUntilEnabled) {
    LocalizationGraphic* lg = GraphicWithMap();
    Graphic* graphic = lg->target();
    EXPECT_EQ(graphic->color(), Color::white());
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(graphic->color(), Color::white());
    EXPECT_EQ(graphic->material(), Graphic::defaultGraphicMaterial());

    lg->color.enable(true);  // applies at once
    EXPECT_EQ(graphic->color(), kBlue);

    // The switch to en passes the disabled actor by, so its last run is still the one in fr;
    // enabling then finds a different language and applies red.
    lg->EnableAll(false);
    Localization::SetLocalizationType("en");
    EXPECT_EQ(graphic->color(), kBlue);
    lg->EnableAll(true);
    EXPECT_EQ(graphic->color(), kRed);
}

TEST_F(LocalizationComponentTest, NoValueForTheLanguageGivesZero) {
    auto* lg = Node::Create("G")->AddComponent<LocalizationGraphic>();
    Engine::Material own("own");
    // A material other than the default is put on first, since otherwise the default seen at the
    // end could have been there from the start.
    lg->target()->material(&own);
    lg->EnableAll(true);
    EXPECT_EQ(lg->target()->color(), (Color{0, 0, 0, 0}));
    EXPECT_EQ(lg->target()->material(), Graphic::defaultGraphicMaterial());  // none set: the default
}

TEST_F(LocalizationComponentTest, DisabledComponentAppliesTheNewLanguageWhenEnabledAgain) {
    LocalizationGraphic* lg = GraphicWithMap();
    lg->color.enable(true);
    // This switches off the component, not the actor, which stays enabled. The actor's last run
    // was in en, so switching the component on again finds fr and applies blue.
    lg->enabled(false);
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(lg->target()->color(), kRed);
    lg->enabled(true);
    EXPECT_EQ(lg->target()->color(), kBlue);
}

TEST_F(LocalizationComponentTest, SetKeyOnADisabledActorEnablesAndAppliesAtOnce) {
    ColorActorAsset table;
    table.AddPair("en", "k", kBlue);
    LocalizationGraphic* lg = GraphicWithMap();
    lg->color.SetContext(&table);
    EXPECT_EQ(lg->target()->color(), Color::white());  // SetContext applies nothing
    lg->color.SetKey("k");
    EXPECT_TRUE(lg->color.enable());
    EXPECT_EQ(lg->target()->color(), kBlue);
}

TEST_F(LocalizationComponentTest, SetContextModes) {
    ColorActorAsset table;
    table.AddPair("en", "k", kBlue);
    ColorDataSource otherKind;
    ColorSource* source = Object::Create<ColorSource>();
    auto shared = std::make_shared<SharedColors>();
    IActorContext<Color>* none = nullptr;

    struct Case {
        const char* name;
        std::function<void(LocalizationGraphic::GraphicColorActor&)> set;
        Mode mode;
        std::string type;
        Color shown;
    };
    const Case cases[] = {
        {"typed table", [&](auto& a) { a.SetContext(&table); }, Mode::Asset, "ColorActorAsset", kBlue},
        {"data asset of another kind: the own map", [&](auto& a) { a.SetContext(&otherKind); }, Mode::Asset,
         "ColorDataSource", kRed},
        {"engine object", [&](auto& a) { a.SetContext(source); }, Mode::Custom, "ColorSource", kGreen},
        {"shared context", [&](auto& a) { a.SetContext(shared); }, Mode::Custom, "SharedColors", kGreen},
        {"none keeps the mode and the table", [&](auto& a) { a.SetContext(&table); a.SetContext(none); },
         Mode::Asset, "ColorActorAsset", kBlue},
        {"destroyed engine object reads as none",
         [&](auto& a) {
             // The source is reached again through the actor and destroyed. Its type name is still
             // reported afterwards, but the lookup finds no source and falls back to the own map's
             // red.
             a.SetContext(Object::Create<ColorSource>());
             Object::Destroy(dynamic_cast<Object*>(a.customContext()));
         },
         Mode::Custom, "ColorSource", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalizationGraphic* lg = GraphicWithMap();
        lg->color.enable(true);
        // Enabling has already shown red, so white is painted over it to reveal whether setting
        // the context alone runs the actor.
        lg->target()->color(Color::white());
        c.set(lg->color);
        EXPECT_EQ(lg->target()->color(), Color::white());  // nothing runs
        EXPECT_EQ(lg->color.mode(), c.mode);
        EXPECT_EQ(lg->color.CustomContextType(), c.type);
        lg->color.SetKey("k");
        EXPECT_EQ(lg->target()->color(), c.shown);
    }
    // The same source is refused as a raw pointer: it is not an engine object, and a raw pointer
    // shares no ownership as the shared pointer in the case above does.
    EXPECT_THROW(GraphicWithMap()->color.SetContext(static_cast<IActorContext<Color>*>(shared.get())),
                 std::invalid_argument);
}

TEST_F(LocalizationComponentTest, AssetModeMissingKeyGivesNoSpriteOverTheOwnMap) {
    SpriteActorAsset table;
    Sprite flag("flag", {2, 2});
    Sprite own("own", {2, 2});
    // The table knows the key in fr only, while the own map has an entry for en. The null seen in
    // en therefore shows that a typed table without the key does not fall back to the map.
    table.AddPair("fr", "k", Engine::Ref<Sprite>(&flag));
    auto* li = Node::Create("I")->AddComponent<LocalizationImage>();
    li->sprite.map.Set("en", Engine::Ref<Sprite>(&own));
    li->sprite.SetContext(&table);
    li->sprite.SetKey("k");
    EXPECT_EQ(li->graphic()->sprite(), nullptr);
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(li->graphic()->sprite(), &flag);
}

TEST_F(LocalizationComponentTest, MissingOrDestroyedElementAppliesNothingAndTheRunCounts) {
    LocalizationGraphic* lg = GraphicWithMap();
    lg->color.enable(true);
    Graphic* graphic = lg->target();
    Object::Destroy(graphic);
    Localization::SetLocalizationType("fr");  // runs without an element
    Graphic* fresh = lg->node()->AddComponent<Graphic>();
    // By the run rule a second pass in fr would be skipped, so a plain repeat is not enough: the
    // refresh marks the actors dirty before it runs them, and the run then looks the element up
    // again.
    Localization::ForceRefreshBehaviors();
    EXPECT_EQ(fresh->color(), kBlue);  // found again once dirty
}

TEST_F(LocalizationComponentTest, OwnTableIsTakenAtCreationAndFindKeySearchesOnlyIt) {
    LocalizationData global;
    global.AddPair("en", "hello", "Hello");
    auto* before = Node::Create("A")->AddComponent<LocalizationGraphic>();
    EXPECT_EQ(before->FindKey("en", "Hello"), "");  // no own table
    EXPECT_EQ(before->GetLocalization("hello"), "hello");  // no table: the key

    Localization::SetContext(&global);
    EXPECT_EQ(before->GetLocalization("hello"), "Hello");
    // Created while global is set, so it keeps that table as its own. Replacing the global table
    // with an empty one below changes the answers of before, which has no own table, but not those
    // of after.
    auto* after = Node::Create("B")->AddComponent<LocalizationGraphic>();
    LocalizationData replaced;
    Localization::SetContext(&replaced);
    EXPECT_EQ(after->context(), &global);
    EXPECT_EQ(after->FindKey("en", "Hello"), "hello");
    EXPECT_EQ(after->GetLocalization("hello"), "Hello");
    EXPECT_EQ(before->GetLocalization("hello"), "hello");  // the global table of the moment
}

TEST_F(LocalizationComponentTest, LocalizationExAttachesAComponentAndAppliesTheKeyAtOnce) {
    using Behavior = LocalizationImage;
    SpriteActorAsset table;
    Sprite flag("flag", {2, 2});
    table.AddPair("en", "flag", Engine::Ref<Sprite>(&flag));
    Node* node = Node::Create("Flag");
    Image* image = node->AddComponent<Image>();

    // The node has an Image but no localized component, so the call adds one, picks its actor by
    // the type given and sets table and key; the key then enables the actor and applies the
    // sprite.
    LocalizationEx::SetLocalizationByAsset<Behavior, Behavior::ImageSpriteActor, Engine::Ref<Sprite>>(*image, &table,
                                                                                                     "flag");
    auto* li = node->GetComponent<Behavior>();
    ASSERT_NE(li, nullptr);
    EXPECT_EQ(li->sprite.mode(), Mode::Asset);
    EXPECT_EQ(image->sprite(), &flag);

    ColorSource* source = Object::Create<ColorSource>();
    LocalizationEx::SetLocalization<Behavior, Behavior::GraphicColorActor, Color>(*image, source, "k");
    EXPECT_EQ(node->GetComponents<Behavior>().size(), 1u);  // the same component
    EXPECT_EQ(li->color.mode(), Mode::Custom);
    EXPECT_EQ(image->color(), kGreen);

    // No actor of that type: the component added stays, nothing else happens.
    Node* plain = Node::Create("Plain");
    Graphic* graphic = plain->AddComponent<Graphic>();
    // LocalizationGraphic has no sprite actor to take the table. The component is added all the
    // same, and since its actors start disabled the graphic stays white.
    LocalizationEx::SetLocalization<LocalizationGraphic, LocalizationImage::ImageSpriteActor, Engine::Ref<Sprite>>(
        *graphic, &table, "flag");
    EXPECT_NE(plain->GetComponent<LocalizationGraphic>(), nullptr);
    EXPECT_EQ(graphic->color(), Color::white());
}

TEST_F(LocalizationComponentTest, AuthoredActorsLoadFromATemplateAndApplyOnTheirFirstRun) {
    auto authored = Engine::Template::Parse(R"({"name": "Badge", "components": [{"type": "Image"},
        {"type": "LocalizationImage", "data": {
            "color": {"_enable": true, "_name": "tint", "_mode": 0, "_key": "",
                      "map": {"list": [{"Key": "en", "Value": {"r": 1, "g": 0, "b": 0, "a": 1}},
                                       {"Key": "fr", "Value": {"r": 0, "g": 0, "b": 1, "a": 1}}]}},
            "sprite": {"_enable": false}}}]})");
    // The Image is listed before the LocalizationImage, so the component finds its element in
    // place. The colour actor is enabled by its data alone, without a call of enable or SetKey.
    Node* node = authored->Instantiate();
    auto* li = node->GetComponent<LocalizationImage>();
    ASSERT_NE(li, nullptr);
    EXPECT_EQ(li->color.name(), "tint");
    EXPECT_FALSE(li->sprite.enable());
    EXPECT_EQ(li->graphic()->color(), kRed);  // applied on enable: the recorded language was none
    Localization::SetLocalizationType("fr");
    EXPECT_EQ(li->graphic()->color(), kBlue);
}
