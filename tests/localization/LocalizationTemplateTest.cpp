#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Node.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "localization/LocalizationTemplate.h"
#include "localization/LocalizationText.h"
#include "tests/common/EngineFixture.h"

using namespace LumoLocalization;
using Engine::Node;
using Engine::Object;
using Engine::Template;

namespace {

// Registered while enabled; counts the language changes it hears.
class ChangeCounter : public Engine::Component, public ILocalizationEventBehavior {
public:
    void OnLanguageChange() override { ++changes; }
    void SetActorsDirty() override {}
    int changes = 0;

protected:
    void OnEnable() override { Localization::AddBehavior(this); }
    void OnDisable() override { Localization::RemoveBehavior(this); }
};
ENGINE_TYPE(ChangeCounter, Engine::Component) {}

// Sets its language when enabled, as a settings panel applying a stored language does.
class LanguageApplier : public Engine::Component {
public:
    std::string language;

protected:
    void OnEnable() override { Localization::SetLocalizationType(language); }
};
ENGINE_TYPE(LanguageApplier, Engine::Component) { type.Field("language", &LanguageApplier::language); }

std::string Applying(const std::string& name, const std::string& language) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "LanguageApplier", "data": {"language": ")" + language +
           R"("}}]})";
}

// A localized template of the node table "Tables/Nodes" under key.
std::string LocalizedTemplate(const std::string& key) {
    // Enabled in its data, so a node built from this JSON instantiates its own template in turn,
    // with no call from the test. The asset path is resolved by the function that Add installs.
    return R"({"type": "LocalizationTemplate", "data": {"template": {"_enable": true, "_mode": 2, "_key": ")" + key +
           R"(", "asset": {"asset": "Tables/Nodes"}}}})";
}

class LocalizationTemplateTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Localization::Reset();
        texts.AddPair("en", "title", "Settings");
        texts.AddPair("fr", "title", "Reglages");
        Localization::SetContext(&texts);
        Localization::SetLocalizationType("en");
    }
    void TearDown() override {
        Localization::Reset();
        EngineTest::TearDown();
    }

    // A template whose nodes' table references resolve to nodes.
    Template* Add(const std::string& name, const std::string& json) {
        auto made = Template::Parse(json);
        made->UseAssets([this](std::string_view path, std::string_view type) -> Object* {
            return path == "Tables/Nodes" && type == "NodeActorAsset" ? &nodes : nullptr;
        });
        // The node table refers to templates without owning them, so this map keeps them alive for
        // the test. Adding under a name already used replaces the earlier template and deletes it.
        templates[name] = std::move(made);
        return templates[name].get();
    }
    // A root node with a localized template reading key from the node table.
    LocalizationTemplate* Host(const std::string& key) {
        auto* lt = Node::Create("Host")->AddComponent<LocalizationTemplate>();
        lt->template_.SetContext(&nodes);
        // Enables the actor and instantiates for the current language, so the context has to be
        // set before the key.
        lt->template_.SetKey(key);
        return lt;
    }
    // The node names from n down its first children.
    static std::string Chain(const Node* n) {
        std::string out;
        // Follows the first child at each level and ends at the null returned for a node without
        // children, giving for example "Host/A/Slot"; siblings do not show.
        for (; n != nullptr; n = n->GetChild(0)) out += (out.empty() ? "" : "/") + n->name();
        return out;
    }

    static std::vector<std::string> Children(const Node* n) {
        std::vector<std::string> names;
        for (size_t i = 0; i < n->childCount(); ++i) names.push_back(n->GetChild(i)->name());
        return names;
    }

    LocalizationData texts;
    NodeActorAsset nodes;
    std::map<std::string, std::unique_ptr<Template>> templates;
};

}  // namespace

TEST_F(LocalizationTemplateTest, ALanguageWithATemplateReplacesTheInstanceOneWithoutKeepsIt) {
    Template* en = Add("en", R"({"name": "English"})");
    Template* de = Add("de", R"({"name": "German"})");
    Template* gone = Add("gone", R"({"name": "Gone"})");
    nodes.AddPair("en", "panel", Engine::Ref<Template>(en));
    nodes.AddPair("de", "panel", Engine::Ref<Template>(de));
    nodes.AddPair("it", "panel", Engine::Ref<Template>(gone));
    Object::Destroy(gone);  // a destroyed template counts as none

    LocalizationTemplate* lt = Host("panel");
    Node* host = lt->node();
    Node* first = lt->template_.ins();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "English");
    EXPECT_EQ(first->parent(), host);

    // French has no entry and Italian has one whose template is destroyed. Both must leave the
    // English instance in place, neither removed nor built again.
    for (const char* keeps : {"fr", "it"}) {
        SCOPED_TRACE(keeps);
        Localization::SetLocalizationType(keeps);
        EXPECT_EQ(lt->template_.ins(), first);
        EXPECT_EQ(host->childCount(), 1u);
    }
    Localization::SetLocalizationType("de");
    Node* second = lt->template_.ins();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(host->childCount(), 1u);
    EXPECT_EQ(host->GetChild(0), second);
}

TEST_F(LocalizationTemplateTest, CreateEnablesAndInstantiatesAtOnce) {
    Template* en = Add("en", R"({"name": "English"})");
    auto* lt = Node::Create("Host")->AddComponent<LocalizationTemplate>();
    lt->template_.enable(false);
    lt->template_.map.Set("en", Engine::Ref<Template>(en));
    // The refresh would run an enabled actor even in an unchanged language, so the null below is
    // due to the disabled state and not to a skipped run.
    lt->SetActorsDirty();
    Localization::ForceRefreshBehaviors();
    EXPECT_EQ(lt->template_.ins(), nullptr);  // disabled
    lt->template_.Create();
    EXPECT_TRUE(lt->template_.enable());
    ASSERT_NE(lt->template_.ins(), nullptr);
    EXPECT_EQ(lt->template_.GetDefault().Get(), nullptr);
}

// The components of the new instance register during the change and the same walk reaches them.
TEST_F(LocalizationTemplateTest, ATemplateReplacedDuringALanguageChangeHasItsComponentsReachedInTheSameChange) {
    const std::string panel = R"({"name": "Panel", "children": [{"name": "Title", "components": [
        {"type": "Text"}, {"type": "LocalizationText", "data": {"text": {"_enable": true, "_key": "title"}}},
        {"type": "ChangeCounter"}]}]})";
    // The same JSON is parsed twice to give two templates, so the instance is replaced on the
    // switch while any difference in the text comes from the language alone.
    nodes.AddPair("en", "panel", Engine::Ref<Template>(Add("en", panel)));
    nodes.AddPair("fr", "panel", Engine::Ref<Template>(Add("fr", panel)));
    LocalizationTemplate* lt = Host("panel");
    Node* old = lt->template_.ins();
    ChangeCounter* oldCounter = old->Find("Title")->GetComponent<ChangeCounter>();
    EXPECT_EQ(old->Find("Title")->GetComponent<Engine::Text>()->text(), "Settings");

    // The host registered before the components of its instance, so the walk comes to it first: it
    // destroys the old instance, whose counter leaves the list unheard, and builds the new one,
    // whose counter joins and is reached exactly once.
    Localization::SetLocalizationType("fr");
    Node* fresh = lt->template_.ins();
    ASSERT_NE(fresh, old);
    EXPECT_EQ(fresh->Find("Title")->GetComponent<Engine::Text>()->text(), "Reglages");
    EXPECT_EQ(fresh->Find("Title")->GetComponent<ChangeCounter>()->changes, 1);  // reached by this walk
    EXPECT_EQ(oldCounter->changes, 0);  // unregistered as the old instance went

    Localization::SetLocalizationType("en");
    EXPECT_EQ(lt->template_.ins()->Find("Title")->GetComponent<Engine::Text>()->text(), "Settings");
}

// Tables come from bundles: a template that would instantiate itself again through the localized
// templates inside it stops at the repeat.
TEST_F(LocalizationTemplateTest, AnInstanceThatWouldInstantiateItsTemplateAgainStopsAtTheRepeat) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> templates;  // key, json
        std::string chain;                                          // from the host down
    };
    const Case cases[] = {
        {"itself", {{"a", R"({"name": "A", "components": [)" + LocalizedTemplate("a") + "]}"}}, "Host/A"},
        {"through another",
         {{"a", R"({"name": "A", "components": [)" + LocalizedTemplate("b") + "]}"},
          {"b", R"({"name": "B", "components": [)" + LocalizedTemplate("a") + "]}"}},
         "Host/A/B"},
        {"deeper inside its instance",
         {{"a", R"({"name": "A", "children": [{"name": "Slot", "components": [)" + LocalizedTemplate("a") + "]}]}"}},
         "Host/A/Slot"},
        {"another template nests freely",
         {{"a", R"({"name": "A", "components": [)" + LocalizedTemplate("b") + "]}"}, {"b", R"({"name": "B"})"}},
         "Host/A/B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Localization::SetLocalizationType("en");
        // The cases reuse the keys "a" and "b", so entries of the case before must go.
        nodes.Clear();
        for (const auto& [key, json] : c.templates) {
            Template* made = Add(c.name + key, json);
            nodes.AddPair("en", key, Engine::Ref<Template>(made));
            // Both languages lead to the same template, so the switch to fr below tests a repeated
            // run and not a change of content.
            nodes.AddPair("fr", key, Engine::Ref<Template>(made));
        }
        LocalizationTemplate* host = Host("a");
        // In "through another" the host builds A, A's component builds B, and B's component asks
        // for "a", which is already being shown above it, so the chain ends at Host/A/B.
        EXPECT_EQ(Chain(host->node()), c.chain);
        // Later runs stop the same way: the depth does not grow (a refresh, which reaches the
        // components it registers, would grow it without end).
        Localization::SetLocalizationType("fr");
        // A fatal check, because the refresh that follows might not end if the depth had grown
        // here.
        ASSERT_EQ(Chain(host->node()), c.chain);
        Localization::ForceRefreshBehaviors();
        EXPECT_EQ(Chain(host->node()), c.chain);
        // Takes the components of this case off the list, or they would run again when the next
        // case changes the language and refills the table.
        Object::Destroy(host->node());
    }
}

// A component of the new instance changes the language while it is being instantiated: the run
// for the new language inside it decides the instance, and the host holds that one only.
TEST_F(LocalizationTemplateTest, ALanguageChangeInsideTheInstantiationKeepsTheCurrentLanguagesInstance) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, std::string, std::string>> panels;  // language, name, json
        const char* changeTo;  // after the host came up in "en"; none: no change
        const char* language;  // in the end
        const char* kept;      // the name of the host's one child
    };
    const std::vector<Case> cases = {
        {"at the host's enable",
         {{"en", "English", Applying("English", "fr")}, {"fr", "French", R"({"name": "French"})"}}, nullptr, "fr",
         "French"},
        {"during a language change",
         {{"en", "English", R"({"name": "English"})"}, {"fr", "French", Applying("French", "de")},
          {"de", "German", R"({"name": "German"})"}},
         "fr", "de", "German"},
        {"to a language without a template", {{"en", "English", Applying("English", "it")}}, nullptr, "it", "English"},
        {"to a language of the same template", {{"en", "Both", Applying("Both", "fr")}, {"fr", "Both", ""}}, nullptr,
         "fr", "Both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Localization::SetLocalizationType("en");
        nodes.Clear();
        for (const auto& [language, name, json] : c.panels) {
            Template* made = json.empty() ? templates[name].get() : Add(name, json);
            nodes.AddPair(language, "panel", Engine::Ref<Template>(made));
        }
        LocalizationTemplate* lt = Host("panel");
        if (c.changeTo != nullptr) Localization::SetLocalizationType(c.changeTo);
        Node* host = lt->node();
        EXPECT_EQ(Localization::GetLocalizationType(), c.language);
        EXPECT_EQ(Children(host), std::vector<std::string>{c.kept});
        EXPECT_EQ(lt->template_.ins(), host->GetChild(host->childCount() - 1));
        Localization::SetLocalizationType("en");  // the run record follows the instance shown
        EXPECT_EQ(Children(host).size(), 1u);
        Object::Destroy(host);
    }
}
