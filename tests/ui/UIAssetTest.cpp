/*
 * Checks the lookups that a UIAsset offers over two data sources: the ordered layer names and the
 * table of panels keyed by path. Both are tried as built in code and as read from JSON, then with
 * one or both absent. Lookups by name or path answer unknown input with a default, while asking
 * for a layer name by a bad index throws.
 */
#include "ui/UIAsset.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/data/DataAsset.h"
#include "engine/data/JsonCodec.h"
#include "tests/core/FrameworkFixture.h"

using namespace Corvane;
using namespace Corvane::UI;

namespace {

// The smallest concrete asset: the two load methods are stubs, since the tests only use the
// lookups inherited from UIAsset.
class Loader final : public UIAsset {
public:
    using UIAsset::UIAsset;
    UIPanel* LoadPanel(Engine::RectTransform*, std::string_view) override { return nullptr; }
    bool LoadPanelAsync(const LoadPanelAsyncOperationHandle&) override { return false; }
};

class UIAssetTest : public Testing::FrameworkTest {};

TEST_F(UIAssetTest, LayerDataNamesAndIndexes) {
    UILayerData data;
    EXPECT_EQ(data.layers, (std::vector<std::string>{"Background", "Mid", "Pop", "Guide", "Toast", "Top"}));
    // The same address: the getter hands out the list itself, not a copy.
    EXPECT_EQ(&data.GetLayerNames(), &data.layers);
    data.layers.push_back("Mid");
    EXPECT_EQ(data.LayerNameToIndex("Mid"), 1);  // the first equal name
    EXPECT_EQ(data.LayerNameToIndex("RayCast"), -1);
    EXPECT_EQ(data.GetLayerName(5), "Top");
    // The added "Mid" makes seven names, so 6 is the last valid index and 7 the first beyond it.
    EXPECT_THROW(data.GetLayerName(7), std::out_of_range);
    EXPECT_THROW(data.GetLayerName(-1), std::out_of_range);
}

TEST_F(UIAssetTest, AuthoredLayerDataAndPanelTableLoad) {
    // The "type" entry selects the class to create, which the cast below confirms. The loader
    // later uses this object by pointer, so it has to stay alive to the end of the test.
    std::unique_ptr<Engine::DataAsset> loaded =
        Engine::DataAsset::Parse(R"({"type": "UILayerData", "data": {"layers": ["Low", "High"]}})");
    auto* data = dynamic_cast<UILayerData*>(loaded.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->layers, (std::vector<std::string>{"Low", "High"}));

    PanelCollection table;
    Engine::ReadContext ctx;
    // The second row leaves out two entries, which then read as false. ListToMap is not called
    // here: reading the table already makes it ready for lookups by path.
    Engine::JsonTraits<PanelCollection>::Read(Engine::Json::parse(R"({"datas": [
        {"path": "ui/Main.asset", "isResourcePath": true, "layer": 1, "fullScreen": true},
        {"path": "ui/Tip.asset", "layer": 0}]})"),
                                              table, ctx);
    Loader loader(data, &table);
    EXPECT_EQ(loader.GetPanelLayer("ui/Main.asset"), 1);
    EXPECT_TRUE(loader.GetPanelFullScreen("ui/Main.asset"));
    EXPECT_FALSE(loader.GetPanelFullScreen("ui/Tip.asset"));
    // Layer 0 is also a real layer, that of Tip, so only GetData tells an unknown path from a
    // known one.
    EXPECT_EQ(loader.GetPanelLayer("ui/Unknown.asset"), 0);
    EXPECT_EQ(loader.GetData("ui/Unknown.asset"), nullptr);
    EXPECT_EQ(loader.GetData("ui/Tip.asset")->name(), "");
    EXPECT_EQ(loader.GetLayerName(1), "High");
    EXPECT_EQ(loader.LayerNameToIndex("Low"), 0);
}

TEST_F(UIAssetTest, APanelTableWithARepeatedOrEmptyPathIsRefused) {
    for (const char* second : {"ui/A.asset", ""}) {
        PanelCollection table;
        table.datas = {{"ui/A.asset", false, 0, false}, {second, false, 1, false}};
        EXPECT_THROW(table.ListToMap(), std::invalid_argument) << second;
        // After the throw even the valid first row cannot be found, so a refused table is never
        // half usable.
        EXPECT_EQ(table.GetData("ui/A.asset"), nullptr);
    }
}

TEST_F(UIAssetTest, WithoutLayerDataTheNamesAreEmptyAndANameLookupThrows) {
    Loader none(nullptr, nullptr);
    // Only the absent layer data is reported; an absent panel table is accepted without a message.
    EXPECT_EQ(log->FrameworkErrors(), (std::vector<std::string>{"UIAsset layer can not be null"}));
    EXPECT_TRUE(none.GetLayerNames().empty());
    EXPECT_EQ(none.LayerNameToIndex("Mid"), -1);
    EXPECT_THROW(none.GetLayerName(0), std::logic_error);
    EXPECT_EQ(none.GetPanelLayer("x"), 0);

    // Made through Object so that Destroy can end it while the loader still refers to it.
    auto* data = Engine::Object::Create<UILayerData>();
    Loader loader(data, nullptr);
    EXPECT_EQ(loader.GetLayerNames().size(), 6u);
    Engine::Object::Destroy(data);
    EXPECT_TRUE(loader.GetLayerNames().empty());  // read through the handle: gone is empty
    EXPECT_THROW(loader.GetLayerName(0), std::logic_error);
}

}  // namespace
