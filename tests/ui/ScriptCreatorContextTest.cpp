/*
 * Checks the naming rules for generated fields and the two lists, templates and marks, that a
 * context keeps for its node. Copying a node tree redirects the node references in the lists to
 * the copied nodes, while Read takes over another context's lists with their references unchanged.
 */
#include "ui/ScriptCreatorContext.h"

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/data/Template.h"
#include "tests/common/EngineFixture.h"

using Corvane::UI::ScriptCreatorContext;

namespace {

// A legal name is not empty, starts with a letter or underscore and goes on with letters, digits
// or underscores; characters outside ASCII are refused.
TEST(ScriptCreatorContextNames, LegalFieldNames) {
    struct Case {
        const char* src;
        bool legal;
    } cases[] = {{"_a1", true}, {"Title", true}, {"_", true}, {"1abc", false}, {"", false},
                 {"a b", false}, {"a-b", false}, {"名字", false}};
    for (const Case& c : cases) EXPECT_EQ(ScriptCreatorContext::IsLegalFieldName(c.src), c.legal) << c.src;
}

// Spaces become underscores, other illegal characters are dropped, and a leading digit gets an
// underscore in front. In "a 名 b" both spaces survive as "__". Input with nothing usable, such as
// "-+", gives an empty string, which is itself no legal name, so callers must check for it.
TEST(ScriptCreatorContextNames, ValidFieldNames) {
    struct Case {
        const char* src;
        const char* valid;
    } cases[] = {{"1st item-name", "_1st_itemname"}, {"Title", "Title"}, {"-_-", "_"},
                 {"-+", ""}, {"9", "_9"}, {"a 名 b", "a__b"}};
    for (const Case& c : cases) EXPECT_EQ(ScriptCreatorContext::ToValidFiledName(c.src), c.valid) << c.src;
}

class ScriptCreatorContextTest : public Testing::EngineTest {};

TEST_F(ScriptCreatorContextTest, ListsCopyWithTheirTemplateAndReadTakesAnothersLists) {
    Engine::Node* root = Engine::Node::Create("Row");
    Engine::Node* item = Engine::Node::Create("Item", root);
    auto* ctx = root->AddComponent<ScriptCreatorContext>();
    ctx->Templates.push_back(item);
    ctx->marks.push_back({item, "item", "Node"});
    EXPECT_EQ(ctx->name(), "Row");
    EXPECT_EQ(root->AddComponent<ScriptCreatorContext>(), nullptr);  // one per node

    Engine::Node* copy = Engine::Template::Instantiate(*root);
    auto* copied = copy->GetComponent<ScriptCreatorContext>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetTemplates().size(), 1u);
    EXPECT_EQ(copied->GetTemplates()[0].Get(), copy->Find("Item"));  // points into the copy
    ASSERT_EQ(copied->GetMarks().size(), 1u);
    EXPECT_EQ(copied->GetMarks()[0].node.Get(), copy->Find("Item"));
    EXPECT_EQ(copied->GetMarks()[0].fieldName, "item");
    EXPECT_EQ(copied->GetMarks()[0].fieldType, "Node");

    auto* other = Engine::Node::Create("Other")->AddComponent<ScriptCreatorContext>();
    other->Read(*ctx);
    // Still the item below "Row", although the reading context sits on another node.
    EXPECT_EQ(other->GetTemplates()[0].Get(), item);
    EXPECT_EQ(other->GetMarks()[0].fieldName, "item");
}

}  // namespace
