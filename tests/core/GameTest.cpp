/*
 * Runs a game component on top of the launcher and checks what each frame, disable and lookup
 * does. The steps, modules and handlers append to one shared trail, and the tests compare that
 * trail with the exact order they expect. Frames, focus and pause changes are driven by hand
 * through the fixture and the engine host. A game binds its step by address when it starts, so the
 * tests that create games take that binding out again before they end.
 */
#include "core/Game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Prefs.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "tests/core/FrameworkFixture.h"

namespace Corvane {
namespace {

// Shared by all tests of this file and outlives each of them, so the fixture empties it before
// every test.
std::vector<std::string> trail;

struct Step {
    std::string name;
    void Run() { trail.push_back(name); }
};

// Ticks leave the same word for every instance, while disposal adds the name. A frame's trail
// therefore shows how many modules ran, and only the dispose lines tell them apart.
class Tick : public UpdateModule {
protected:
    void Awake() override {}
    void OnUpdate() override { trail.push_back("module"); }
    void OnDispose() override { trail.push_back("dispose " + name()); }
};

class TestGame : public Game {
public:
    // Public so that a test can build an equal handler from the same method and object, which is
    // what unbinding needs to find the entry.
    Step initStep{"init step"};

protected:
    void Init() override {
        trail.push_back("Init");
        BindUpdate(Action::Bind<&Step::Run>(&initStep));
    }
    void Startup() override {
        trail.push_back("Startup");
        modules()->CreateModule<Tick>("a");
        // The second argument is added to the default priority, so b ranks one above a and is
        // disposed before it.
        modules()->CreateModule<Tick>("b", 1);
    }
};

class GameTest : public Testing::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Cleared last, so that nothing recorded while the base fixture sets up reaches the test.
        trail.clear();
    }
};

// Adding the component runs Init and then Startup at once, before any frame. In each frame the
// bound step comes first and the two modules follow, which gives three entries a frame and six for
// two frames.
TEST_F(GameTest, HangsUnderLauncherAndTicksModulesAfterInitSteps) {
    Engine::Node* node = Engine::Node::Create("game");
    TestGame* game = node->AddComponent<TestGame>();
    EXPECT_EQ(trail, (std::vector<std::string>{"Init", "Startup"}));
    ASSERT_NE(Launcher::Instance(), nullptr);
    EXPECT_EQ(node->parent(), Launcher::Instance()->node());
    EXPECT_TRUE(node->keptAcrossLoads());
    EXPECT_EQ(Game::Current(), game);

    trail.clear();
    Testing::StepFrame();
    Testing::StepFrame();
    EXPECT_EQ(trail, (std::vector<std::string>{"init step", "module", "module", "init step", "module", "module"}));

    trail.clear();
    // Disabling disposes the modules and drops the registry, but leaves the bound step alone: the
    // next frame still records it, now without module entries.
    game->enabled(false);
    EXPECT_EQ(game->modules(), nullptr);
    EXPECT_EQ(trail, (std::vector<std::string>{"dispose b", "dispose a"}));
    trail.clear();
    Testing::StepFrame();
    EXPECT_EQ(trail, (std::vector<std::string>{"init step"}));
    // Enabling again does not run Startup a second time, so there are no new modules and the trail
    // stays as it was.
    game->enabled(true);
    game->enabled(false);  // a second disable finds nothing to dispose
    EXPECT_EQ(trail, (std::vector<std::string>{"init step"}));
    Game::UnBindUpdate(Game::Action::Bind<&Step::Run>(&game->initStep));
}

// The game created last becomes the current one, and the launcher's setter can move that back to
// an earlier game that is still alive.
TEST_F(GameTest, LatestGameIsCurrentAndSettingTheSameGameChangesNothing) {
    TestGame* first = Engine::Node::Create("one")->AddComponent<TestGame>();
    TestGame* second = Engine::Node::Create("two")->AddComponent<TestGame>();
    EXPECT_EQ(Game::Current(), second);
    Launcher::Instance()->game(second);
    EXPECT_EQ(Game::Current(), second);
    Launcher::Instance()->game(first);
    EXPECT_EQ(Game::Current(), first);
    Game::UnBindUpdate(Game::Action::Bind<&Step::Run>(&first->initStep));
    Game::UnBindUpdate(Game::Action::Bind<&Step::Run>(&second->initStep));
}

struct Shop : IValue {};
struct Other : IValue {};
// Lists its own dependency: the container calls InjectFields, and the field's type selects the
// value to fill in.
struct Player : IValue, IInjectAble {
    std::shared_ptr<Shop> shop;
    void InjectFields(Injection& inject) override { inject(shop); }
};

TEST_F(GameTest, ValuesResolveThroughTheContainer) {
    TestGame* game = Engine::Node::Create("game")->AddComponent<TestGame>();
    auto other = std::make_shared<Other>();
    // Registration under a type id does not check the object against it. The typed lookup then
    // yields null, while the lookup by type id hands back the very object that was stored.
    game->RegisterValue(typeid(Shop), other);
    EXPECT_EQ(game->GetValue<Shop>(), nullptr);  // not a Shop
    EXPECT_EQ(game->GetValue(typeid(Shop)), other);

    auto shop = std::make_shared<Shop>();
    // Takes the place of the mismatched entry, so the injection below finds a real Shop.
    game->RegisterValue<Shop>(shop);
    Player player;
    game->InjectValues(&player);
    EXPECT_EQ(player.shop, shop);

    // Only the type is registered here. The lookup makes the Player itself and fills its fields
    // before returning it.
    game->RegisterValueType<Player>();
    auto made = game->GetValue<Player>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->shop, shop);
    Game::UnBindUpdate(Game::Action::Bind<&Step::Run>(&game->initStep));
}

// A handler that unbinds itself still finishes the dispatch, later handlers run this frame.
struct SelfRemover {
    int runs = 0;
    void Run() {
        ++runs;
        trail.push_back("self");
        // A handler built afresh equals the bound one because method and object are the same.
        Launcher::UnBindUpdate(Launcher::Action::Bind<&SelfRemover::Run>(this));
    }
};

TEST_F(GameTest, LauncherEventsDispatchInSubscriptionOrder) {
    ASSERT_NE(Launcher::Instance(), nullptr);
    Testing::StepFrame();
    SelfRemover self;
    Step after{"after"}, late{"late"}, fixed{"fixed"}, gone{"disable"};
    Launcher::BindUpdate(Launcher::Action::Bind<&SelfRemover::Run>(&self));
    Launcher::BindUpdate(Launcher::Action::Bind<&Step::Run>(&after));
    Launcher::BindLateUpdate(Launcher::Action::Bind<&Step::Run>(&late));
    Launcher::BindFixedUpdate(Launcher::Action::Bind<&Step::Run>(&fixed));
    Launcher::BindDisable(Launcher::Action::Bind<&Step::Run>(&gone));
    // A frame of 0.02 seconds includes a fixed step, which runs ahead of the update handlers; the
    // frame of 0.001 seconds below has none.
    Testing::StepFrame(0.02);
    EXPECT_EQ(trail, (std::vector<std::string>{"fixed", "self", "after", "late"}));
    trail.clear();
    Testing::StepFrame(0.001);
    EXPECT_EQ(trail, (std::vector<std::string>{"after", "late"}));
    EXPECT_EQ(self.runs, 1);

    struct Flags {
        std::vector<std::string> seen;
        void Focus(bool f) { seen.push_back(f ? "focus" : "blur"); }
        void Pause(bool p) { seen.push_back(p ? "pause" : "resume"); }
    } flags;
    Launcher::BindOnApplicationFocus(Launcher::FlagAction::Bind<&Flags::Focus>(&flags));
    Launcher::BindOnApplicationPause(Launcher::FlagAction::Bind<&Flags::Pause>(&flags));
    Engine::Host::SetFocus(false);
    Engine::Host::SetPause(true);
    // Unbound between the two pause changes, so "pause" is recorded and "resume" is not.
    Launcher::UnBindOnApplicationPause(Launcher::FlagAction::Bind<&Flags::Pause>(&flags));
    Engine::Host::SetPause(false);
    EXPECT_EQ(flags.seen, (std::vector<std::string>{"blur", "pause"}));

    trail.clear();
    Launcher::Instance()->enabled(false);
    EXPECT_EQ(trail, (std::vector<std::string>{"disable"}));
    // Still the length of the last stepped frame, as disabling the launcher does not reset it.
    EXPECT_FLOAT_EQ(Launcher::GetDeltaTime(), 0.001f);
}

// Each of the eight empty bindings logs one refusal and adds nothing to its list. The events are
// then all raised, and the one real handler is the only entry in the trail.
TEST_F(GameTest, EmptyHandlersAreRefusedAndNeverCalled) {
    ASSERT_NE(Launcher::Instance(), nullptr);
    Step step{"step"};
    Launcher::BindUpdate(Launcher::Action::Bind<&Step::Run>(&step));
    Game::BindUpdate({});
    Launcher::BindUpdate({});
    Launcher::BindFixedUpdate({});
    Launcher::BindLateUpdate({});
    Launcher::BindOnApplicationFocus({});
    Launcher::BindOnApplicationPause({});
    Launcher::BindDisable({});
    Prefs::OnSave.Add({});
    EXPECT_EQ(log->FrameworkErrors(), std::vector<std::string>(8, std::string(EmptyHandlerRefused)));
    EXPECT_TRUE(Prefs::OnSave.Empty());

    Testing::StepFrame(0.02);
    Engine::Host::SetFocus(false);
    Engine::Host::SetPause(true);
    Launcher::Instance()->enabled(false);
    EXPECT_EQ(trail, (std::vector<std::string>{"step"}));
}

}  // namespace
}  // namespace Corvane
