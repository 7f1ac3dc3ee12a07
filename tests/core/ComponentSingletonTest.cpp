/*
 * Checks when a component singleton comes into being, where its node is placed and how long it
 * lives. Each small class varies one thing, its path or its DestroyOnLoad answer, and the tests
 * call Instance() and then look at the node tree. Frames are stepped after a scene load or a
 * Destroy, so the checks see the engine once that work is done.
 */
#include "core/ComponentSingleton.h"

#include <gtest/gtest.h>

#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "tests/core/FrameworkFixture.h"

namespace Corvane {
namespace {

class Rooted : public ComponentSingleton<Rooted> {
public:
    static constexpr std::string_view ComponentSingletonPath = "Holder";
    static inline int inits = 0;
    bool initedBeforeReturn = false;

protected:
    void OnSingletonInit() override {
        ++inits;
        initedBeforeReturn = true;
    }
};

class Nested : public ComponentSingleton<Nested> {
public:
    static constexpr std::string_view ComponentSingletonPath = "Top/Inner";
};

class Unnamed : public ComponentSingleton<Unnamed> {
public:
    static constexpr std::string_view ComponentSingletonPath = "";
};

class Scoped : public ComponentSingleton<Scoped> {
public:
    static constexpr std::string_view ComponentSingletonPath = "Scoped";

protected:
    bool DestroyOnLoad() const override { return true; }
};

class NoPath : public ComponentSingleton<NoPath> {};

using ComponentSingletonTest = Testing::FrameworkTest;

TEST_F(ComponentSingletonTest, CreatesRootNodeThatSurvivesSceneLoads) {
    // The counter is static and outlives a test, while initedBeforeReturn belongs to one object,
    // so only the counter is cleared here.
    Rooted::inits = 0;
    Rooted* r = Rooted::Instance();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->initedBeforeReturn);
    EXPECT_EQ(Rooted::Instance(), r);
    EXPECT_EQ(Rooted::inits, 1);
    EXPECT_EQ(r->node()->name(), "Holder");
    EXPECT_EQ(r->node()->parent(), nullptr);
    // A Ref tests false once its object is destroyed, so it shows that the same object survived,
    // which comparing addresses alone would not.
    Engine::Ref<Rooted> kept(r);
    Engine::Host::LoadScene();
    Testing::StepFrame();
    EXPECT_TRUE(kept);
    EXPECT_EQ(Rooted::Instance(), r);
    EXPECT_EQ(Rooted::inits, 1);
}

TEST_F(ComponentSingletonTest, ReusesExistingRootForTwoSegmentPath) {
    Engine::Node* top = Engine::Node::Create("Top");
    Nested* n = Nested::Instance();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->node()->name(), "Inner");
    EXPECT_EQ(n->node()->parent(), top);
    EXPECT_TRUE(top->keptAcrossLoads());
    // A single root shows that the existing "Top" was found by name and that no second one was
    // made beside it.
    EXPECT_EQ(Engine::Node::Roots().size(), 1u);
}

TEST_F(ComponentSingletonTest, EmptyPathMakesNodeNamedAfterClass) {
    Unnamed* u = Unnamed::Instance();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->node()->name(), "Unnamed");
    EXPECT_EQ(u->node()->parent(), nullptr);
}

TEST_F(ComponentSingletonTest, DestroyOnLoadGoesWithTheSceneAndComesBack) {
    Scoped* first = Scoped::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->node()->keptAcrossLoads());
    Engine::Ref<Scoped> gone(first);
    Engine::Host::LoadScene();
    Testing::StepFrame();
    EXPECT_FALSE(gone);
    Scoped* again = Scoped::Instance();
    ASSERT_NE(again, nullptr);
    // The path is used again for the second object, so the singleton returns at the same place in
    // the tree.
    EXPECT_EQ(again->node()->name(), "Scoped");
    EXPECT_EQ(Engine::Node::Roots().size(), 1u);
}

TEST_F(ComponentSingletonTest, NothingWithoutPathOrOutsidePlayMode) {
    // NoPath declares no ComponentSingletonPath, so it gets null even in play mode. Rooted has a
    // path, so its null below comes from play mode alone.
    EXPECT_EQ(NoPath::Instance(), nullptr);
    Engine::Application::isPlaying(false);
    EXPECT_EQ(Rooted::Instance(), nullptr);
    EXPECT_TRUE(Engine::Node::Roots().empty());
    Engine::Application::isPlaying(true);
}

TEST_F(ComponentSingletonTest, DestroyingADuplicateKeepsTheInstance) {
    Rooted* r = Rooted::Instance();
    Engine::Node* other = Engine::Node::Create("Other");
    // AddComponent goes around Instance(), which is how a second object of the type can exist.
    // Destroying it must leave the registered instance alone: only the end of r itself may free
    // the place.
    Rooted* dup = other->AddComponent<Rooted>();
    EXPECT_EQ(Rooted::Instance(), r);
    Engine::Object::Destroy(dup);
    Testing::StepFrame();
    EXPECT_EQ(Rooted::Instance(), r);
    EXPECT_EQ(r->node()->GetComponent<Rooted>(), r);

    // Destroying the instance itself frees the place for a new one.
    Engine::Object::Destroy(r->node());
    Testing::StepFrame();
    Rooted* fresh = Rooted::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->node()->name(), "Holder");
}

}  // namespace
}  // namespace Corvane
