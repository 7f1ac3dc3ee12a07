/*
 * Checks how references stored in bundled data become live handles. The fixture builds one bundle
 * whose tables and template name other entries by path, and the tests load them and compare each
 * handle with what the bundle itself returns. They cover references that resolve, find nothing,
 * are malformed or form a ring, and then what remains of them once the bundle is unloaded.
 */
#include <gtest/gtest.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Component.h"
#include "engine/core/Console.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"
#include "tests/common/EngineFixture.h"

using namespace Engine;

namespace {

// One reference field per kind of object, plus `next`, which lets tables point at each other.
struct IconTable : DataAsset {
  Ref<Sprite> icon;
  Ref<Font> font;
  Ref<Material> material;
  Ref<Template> prefab;
  Ref<IconTable> next;
};
ENGINE_TYPE(IconTable, DataAsset) {
  type.Field("icon", &IconTable::icon)
      .Field("font", &IconTable::font)
      .Field("material", &IconTable::material)
      .Field("prefab", &IconTable::prefab)
      .Field("next", &IconTable::next);
}

// Mixes the two kinds of reference: `icon` names an asset in the bundle, `target` a node inside
// the same template.
struct IconHolder : Component {
  Ref<Sprite> icon;
  Ref<Node> target;
};
ENGINE_TYPE(IconHolder, Component) { type.Field("icon", &IconHolder::icon).Field("target", &IconHolder::target); }

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Wraps bare fields in the stored form of an IconTable, so `"next":0` becomes
// `{"type":"IconTable","data":{"next":0}}`.
std::vector<uint8_t> Table(std::string_view fields) {
  return Bytes(R"({"type":"IconTable","data":{)" + std::string(fields) + "}}");
}

// Loads the "refs" bundle for each test and captures the console, because a reference that finds
// nothing and one that is malformed differ in whether an error is logged.
class AssetRefTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AssetBundle::Reset();
    BundleWriter w("refs");
    uint32_t tex = w.Add("Assets/UI/icons.png", "Texture2D", PixelSize{64, 32}.Encode());
    w.AddSub(tex, "icon_a", "Sprite", PixelSize{16, 16}.Encode());
    w.AddSub(tex, "icon_b", "Sprite", PixelSize{8, 8}.Encode());
    w.Add("Assets/Fonts/main.ttf", "Font", Bytes("font bytes"));
    // The entry has no bytes at all and must still load as a Material.
    w.Add("Assets/Materials/glow.mat", "Material", {});
    w.Add("Assets/Text/readme.txt", "TextAsset", Bytes("hello"));
    // The `target` value 3 is the local id of the child "Glow" further on in the same text.
    w.Add("Assets/Prefabs/Badge.prefab", "Template",
          Bytes(R"({"id":1,"name":"Badge","components":[{"id":2,"type":"IconHolder",)"
                R"("data":{"icon":{"asset":"Assets/UI/icons.png"},"target":3}}],"children":[{"id":3,"name":"Glow"}]})"));
    w.Add("Assets/Data/icons.asset", "IconTable",
          Table(R"("icon":{"asset":"Assets/UI/icons.png"},"font":{"asset":"Assets/Fonts/main.ttf"},)"
                R"("material":{"asset":"Assets/Materials/glow.mat"},"prefab":{"asset":"Assets/Prefabs/Badge.prefab"})"));
    // Names that find nothing of the field's type: another type, no entry, a short name, empty.
    w.Add("Assets/Data/odd.asset", "IconTable",
          Table(R"("icon":{"asset":"Assets/Text/readme.txt"},"font":{"asset":"Assets/Fonts/none.ttf"},)"
                R"("prefab":{"asset":"Badge"},"material":{"asset":""},"next":0)"));
    // A bare string where an object with "asset" is expected, so the path is right but its form is
    // not.
    w.Add("Assets/Data/bad.asset", "IconTable", Table(R"("icon":"Assets/UI/icons.png")"));
    // ring_a and ring_b name each other, which makes loading either of them come back to itself.
    w.Add("Assets/Data/ring_a.asset", "IconTable", Table(R"("next":{"asset":"Assets/Data/ring_b.asset"})"));
    w.Add("Assets/Data/ring_b.asset", "IconTable", Table(R"("next":{"asset":"Assets/Data/ring_a.asset"})"));
    bundle = AssetBundle::LoadFromMemory(w.Finish());
    ASSERT_NE(bundle, nullptr);
  }
  void TearDown() override {
    AssetBundle::Reset();
    EngineTest::TearDown();
  }

  // Gives null both when the load fails and when the object is of another type, so a test that
  // cares which must look at the console.
  IconTable* LoadTable(std::string_view name) { return dynamic_cast<IconTable*>(bundle->LoadAsset(name, "IconTable")); }

  AssetBundle* bundle = nullptr;
  ConsoleCapture console;
};

TEST_F(AssetRefTest, ReferencesResolveToTheBundlesOwnObjects) {
  IconTable* table = LoadTable("Assets/Data/icons.asset");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->icon);
  EXPECT_EQ(table->icon->name(), "icon_a");  // a sprite path names the texture's first sprite
  // The handle holds the bundle's own sprite, not a copy, so later requests return the same
  // pointer.
  EXPECT_EQ(table->icon.Get(), bundle->LoadAsset("Assets/UI/icons.png", "Sprite"));
  ASSERT_TRUE(table->font);
  EXPECT_EQ(table->font.Get(), bundle->LoadAsset("Assets/Fonts/main.ttf", "Font"));
  EXPECT_EQ(table->font->name(), "main");
  EXPECT_EQ(table->material.Get(), bundle->LoadAsset("Assets/Materials/glow.mat", "Material"));
  EXPECT_TRUE(table->material);
  EXPECT_EQ(table->prefab.Get(), bundle->LoadAsset("Assets/Prefabs/Badge.prefab", "Template"));
  EXPECT_TRUE(table->prefab);
  // The stored data has no "next" at all, which leaves the field as none.
  EXPECT_FALSE(table->next);
  EXPECT_TRUE(console.Texts(ConsoleChannel::Error).empty());
}

TEST_F(AssetRefTest, NamesThatFindNothingOfTheFieldsTypeReadAsNone) {
  IconTable* table = LoadTable("Assets/Data/odd.asset");
  ASSERT_NE(table, nullptr);
  // The text asset exists but is no Sprite, so the type check turns it down.
  EXPECT_FALSE(table->icon);
  EXPECT_FALSE(table->font);
  // "Badge" is the template's name and not its full path, and references are looked up by path.
  EXPECT_FALSE(table->prefab);
  EXPECT_FALSE(table->material);
  EXPECT_FALSE(table->next);
  EXPECT_TRUE(console.Texts(ConsoleChannel::Error).empty());
}

TEST_F(AssetRefTest, AMalformedReferenceFailsTheLoad) {
  // One malformed field fails the whole table, and the error names the entry, the field and what
  // was found there.
  EXPECT_EQ(LoadTable("Assets/Data/bad.asset"), nullptr);
  EXPECT_EQ(console.Texts(ConsoleChannel::Error),
            std::vector<std::string>{"Bundle 'refs': cannot load 'Assets/Data/bad.asset': IconTable.icon: expected a "
                                     "local id or an asset reference, got string"});
}

TEST_F(AssetRefTest, ObjectsNamingEachOtherLoadWithTheInnerBackReferenceAsNone) {
  // Loading ring_a loads ring_b, whose reference leads back to ring_a before it is finished. That
  // inner reference is left as none and logged, which ends the recursion.
  IconTable* a = LoadTable("Assets/Data/ring_a.asset");
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->next);
  EXPECT_EQ(a->next.Get(), LoadTable("Assets/Data/ring_b.asset"));  // loaded once
  // The back reference is not filled in later, even though ring_a has finished loading by now.
  EXPECT_FALSE(a->next->next);
  EXPECT_EQ(console.Texts(ConsoleChannel::Error),
            std::vector<std::string>{"Bundle 'refs': 'Assets/Data/ring_a.asset' is referenced while it is being loaded"});
}

TEST_F(AssetRefTest, TemplateCopiesResolveAssetsAndLocalIdsWhileTheBundleIsLoaded) {
  Ref<Template> prefab(dynamic_cast<Template*>(bundle->LoadAsset("Assets/Prefabs/Badge.prefab", "Template")));
  ASSERT_TRUE(prefab);
  Node* copy = prefab->Instantiate();
  ASSERT_NE(copy, nullptr);
  auto* holder = copy->GetComponent<IconHolder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->icon.Get(), bundle->LoadAsset("Assets/UI/icons.png", "Sprite"));
  ASSERT_TRUE(holder->target);
  // The id resolves within this copy, so the target is the copy's own child and not a node shared
  // with other copies.
  EXPECT_EQ(holder->target->parent(), copy);

  // Unloaded without its objects, the template lives on but has no bundle to look in.
  bundle->Unload(false);
  ASSERT_TRUE(prefab);
  Node* later = prefab->Instantiate();
  ASSERT_NE(later, nullptr);
  // Asset paths are looked up at each Instantiate, so a copy made after the unload gets no icon.
  EXPECT_FALSE(later->GetComponent<IconHolder>()->icon);
  // Local ids need only the template's own nodes and still resolve.
  EXPECT_TRUE(later->GetComponent<IconHolder>()->target);
  EXPECT_TRUE(holder->icon);  // the sprite itself stays
}

TEST_F(AssetRefTest, ReferencedObjectsBelongToTheBundle) {
  IconTable* table = LoadTable("Assets/Data/icons.asset");
  ASSERT_NE(table, nullptr);
  // Separate handles are taken because the table goes with the bundle and must not be read after
  // the frames below.
  Ref<Sprite> icon = table->icon;
  Ref<Font> font = table->font;
  ASSERT_TRUE(icon);
  // Objects that were loaded only because the table refers to them are destroyed too, though no
  // test asked for them by name.
  bundle->Unload(true);
  EXPECT_FALSE(icon);
  EXPECT_FALSE(font);
  EXPECT_FALSE(table->icon);  // the table is freed a frame later; its handles already read none
  Testing::StepFrames(2);
  EXPECT_FALSE(icon);
}

}  // namespace
