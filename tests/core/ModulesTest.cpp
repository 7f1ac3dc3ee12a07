/*
 * Checks the module registry: creating, finding, ticking and disposing modules by name and
 * priority. A module's priority is its type's default plus the offset given at creation, and this
 * decides the disposal order. Modules write to a shared trail when they tick or are disposed, and
 * the tests compare it with the expected order. The last tests use types from a game module loaded
 * at run time, known here only by their registered names, and read the log instead of the trail.
 */
#include "core/Modules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/TypeRegistry.h"
#include "engine/hotupdate/ModuleLoader.h"
#include "engine/io/Files.h"
#include "tests/core/FrameworkFixture.h"

namespace Corvane {
namespace {

// Lives as long as the test program, so the fixture empties it for each test.
std::vector<std::string> trail;

class Plain : public Module {
public:
    int awakes = 0;

protected:
    void Awake() override { ++awakes; }
    void OnDispose() override { trail.push_back("dispose " + name() + " " + std::to_string(priority())); }
};

class Early : public Plain {
protected:
    // Replaces the default of 1000 that Plain has, so an offset of 5 gives 205.
    ModulePriority OnGetDefaultPriority() override { return 200; }
};

class Ticker : public UpdateModule {
public:
    // Runs after the name is recorded, which lets a test change the registry in the middle of a
    // tick.
    std::function<void()> onTick;

protected:
    void Awake() override {}
    void OnUpdate() override {
        trail.push_back(name());
        if (onTick) onTick();
    }
    void OnDispose() override { trail.push_back("dispose " + name()); }
    // With a default of 0, the offset passed at creation is the priority itself.
    ModulePriority OnGetDefaultPriority() override { return 0; }
};

class ModulesTest : public Testing::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        trail.clear();
    }
    Modules modules;
};

// A missing name becomes "default", while an empty one becomes the type's name without its
// namespaces. Awake has already run once when CreateModule returns.
TEST_F(ModulesTest, NamesAndPriorities) {
    Plain* d = modules.CreateModule<Plain>();
    EXPECT_EQ(d->name(), "default");
    EXPECT_EQ(d->priority(), 1000);
    EXPECT_EQ(d->awakes, 1);
    EXPECT_EQ(modules.CreateModule<Early>("e", 5)->priority(), 205);
    EXPECT_EQ(modules.CreateModule<Plain>("")->name(), "Plain");
    EXPECT_EQ((ModulePriority(3) + ModulePriority::FromValue(4)).value(), 7);
    EXPECT_EQ(int(ModulePriority(3) - ModulePriority(5)), -2);
}

TEST_F(ModulesTest, GetFindsOrCreatesOnce) {
    Plain* a = modules.GetModule<Plain>("x");
    EXPECT_EQ(modules.GetModule<Plain>("x"), a);
    EXPECT_EQ(a->awakes, 1);
    // An empty name is looked up under the type's name, so the second call finds the module that
    // the first one created.
    Plain* byType = modules.GetModule<Plain>("");
    EXPECT_EQ(byType->name(), "Plain");
    EXPECT_EQ(modules.GetModule<Plain>(""), byType);
    EXPECT_EQ(modules.FindModule<Plain>("Plain"), byType);

    EXPECT_EQ(modules.FindModule<Early>("x"), nullptr);   // lookup is by exact type
    // A type without modules gives null here, not an empty list, so callers must check before they
    // dereference.
    EXPECT_EQ(modules.FindModules<Early>(), nullptr);
    ASSERT_NE(modules.FindModules<Plain>(), nullptr);
    EXPECT_EQ(*modules.FindModules<Plain>(), (Modules::ModuleList{a, byType}));
}

// The second module is created, awakened and returned, but the name keeps pointing to the first.
// Since the registry does not hold the second, Dispose passes it by.
TEST_F(ModulesTest, TakenNameIsReportedAndLeftUnregistered) {
    Plain* first = modules.CreateModule<Plain>("dup");
    Plain* second = modules.CreateModule<Plain>("dup");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->awakes, 1);
    EXPECT_EQ(modules.FindModule<Plain>("dup"), first);
    EXPECT_EQ(log->FrameworkErrors(), (std::vector<std::string>{"Have Bind Module | Type Corvane::(anonymous namespace)::Plain  Name dup"}));
    modules.Dispose();
    EXPECT_EQ(trail, (std::vector<std::string>{"dispose dup 1000"}));  // the unregistered one is not disposed
}

// The tick follows the queue's storage and not the sorted priorities: 30 runs before 20. Code must
// not rely on modules ticking in priority order.
TEST_F(ModulesTest, TicksInQueueStorageOrder) {
    modules.CreateModule<Ticker>("10", 10);
    modules.CreateModule<Ticker>("30", 30);
    modules.CreateModule<Ticker>("20", 20);
    modules.Update();
    EXPECT_EQ(trail, (std::vector<std::string>{"10", "30", "20"}));
}

TEST_F(ModulesTest, DisposedModuleIsSkippedButStillFound) {
    Ticker* t = modules.CreateModule<Ticker>("t");
    t->Dispose();
    // The second call does nothing; the trail holds a single dispose entry.
    t->Dispose();
    modules.Update();
    EXPECT_EQ(trail, (std::vector<std::string>{"dispose t"}));
    EXPECT_EQ(modules.FindModule<Ticker>("t"), t);
}

TEST_F(ModulesTest, RegisteringDuringTheTickRunsEachModuleOnce) {
    Ticker* a = modules.CreateModule<Ticker>("a", 10);
    modules.CreateModule<Ticker>("b", 20);
    modules.CreateModule<Ticker>("c", 30);
    // A new module that sorts first moves every other one up a place in the list.
    a->onTick = [&] { modules.CreateModule<Ticker>("new", 1); };
    modules.Update();
    // Without this the next tick would try to create "new" again and report the name as taken.
    // From now on a only records its name.
    a->onTick = nullptr;
    EXPECT_EQ(trail, (std::vector<std::string>{"a", "new", "c", "b"}));  // storage order, a only once
    trail.clear();
    modules.Update();
    ASSERT_EQ(trail.size(), 4u);
    // Priority 1 is the lowest value of the four, which puts the new module at the front of the
    // storage.
    EXPECT_EQ(trail[0], "new");
}

// The highest value goes first, and among equal values the module registered last. The offset of
// -995 on the default of 1000 gives 5, so low comes last although it was created second.
TEST_F(ModulesTest, DisposesInReversePriorityOrder) {
    modules.CreateModule<Plain>("first");
    modules.CreateModule<Plain>("low", -995);
    modules.CreateModule<Plain>("second");
    modules.Dispose();
    EXPECT_EQ(trail, (std::vector<std::string>{"dispose second 1000", "dispose first 1000", "dispose low 5"}));
    EXPECT_EQ(modules.FindModule<Plain>("first"), nullptr);
    EXPECT_EQ(modules.FindModules<Plain>(), nullptr);
    modules.Update();  // a disposed registry ticks nothing
}

// One module more than 256 leaves a capacity of 512, and the list by type still holds every one of
// them.
TEST_F(ModulesTest, QueueGrowsWhenFull) {
    for (int i = 0; i < 257; ++i) modules.CreateModule<Plain>(std::to_string(i));
    EXPECT_EQ(modules.QueueCapacity(), 512);
    EXPECT_EQ(modules.FindModules<Plain>()->size(), 257u);
}

// Disposing or destroying the registry empties the collection that was handed out, and the holder
// can still read it. It never shows modules that are gone.
TEST_F(ModulesTest, ACollectionStaysReadableAfterDisposeAndDestruction) {
    auto registry = std::make_unique<Modules>();
    registry->CreateModule<Plain>("a");
    Modules::ModuleCollection plain = registry->FindModules<Plain>();
    ASSERT_EQ(plain->size(), 1u);
    registry->Dispose();
    EXPECT_TRUE(plain->empty());

    registry = std::make_unique<Modules>();
    registry->CreateModule<Ticker>("t");
    Modules::ModuleCollection tickers = registry->FindModules<Ticker>();
    registry.reset();
    EXPECT_TRUE(tickers->empty());
}

// The game module loaded once per process, as the start-up does: modules stay loaded.
const Engine::TypeInfo& GameType(std::string_view name) {
    // The static runs the load once and keeps its result, so a failed load is not tried again and
    // each later call fails the check below.
    static const bool loaded = [] {
        const Engine::ReadResult file = Engine::Files::ReadAll(GAME_MODULE_PATH);
        return file.ok() && Engine::LoadAssembly(file.bytes).ok;
    }();
    EXPECT_TRUE(loaded);
    const Engine::TypeInfo* type = Engine::TypeRegistry::Find(name);
    // The function returns a reference, so a type that was not found has to leave by an exception.
    if (type == nullptr) throw std::logic_error("type not registered: " + std::string(name));
    return *type;
}

// Lookup by registered type follows the same naming rules as the templates: an empty name stands
// for the type's name, and a missing one for "default".
TEST_F(ModulesTest, CreatesModulesOfTypesKnownOnlyByTheirRegisteredNames) {
    const Engine::TypeInfo& shop = GameType("ShopModule");
    Module* a = modules.CreateModule(shop, "a", 5);
    ASSERT_NE(a, nullptr);
    // The type's own default of 200 plus the offset of 5.
    EXPECT_EQ(a->priority(), 205);
    EXPECT_NE(dynamic_cast<UpdateModule*>(a), nullptr);
    EXPECT_EQ(modules.FindModule(shop, "a"), a);
    EXPECT_EQ(modules.GetModule(shop, "a"), a);

    Module* byType = modules.GetModule(shop, "");
    ASSERT_NE(byType, nullptr);
    EXPECT_EQ(byType->name(), "ShopModule");
    EXPECT_EQ(modules.FindModule(shop, ""), byType);
    Module* named = modules.GetModule(shop);
    EXPECT_EQ(named->name(), "default");
    EXPECT_EQ(*modules.FindModules(shop), (Modules::ModuleList{a, byType, named}));

    // The module a, at 205, ticks between the two at 200, as ticks follow the storage. Disposal
    // does go by priority: a first, then the two at 200 with the later one ahead.
    modules.Update();
    modules.Dispose();
    EXPECT_EQ(log->infos, (std::vector<std::string>{
                              std::string(Log::Prefix) + "Shop awake a",
                              std::string(Log::Prefix) + "Shop awake ShopModule",
                              std::string(Log::Prefix) + "Shop awake default",
                              // 200 and 200 sort before 205; ties in registration order
                              std::string(Log::Prefix) + "Shop tick ShopModule",
                              std::string(Log::Prefix) + "Shop tick a",
                              std::string(Log::Prefix) + "Shop tick default",
                              std::string(Log::Prefix) + "Shop dispose a",
                              std::string(Log::Prefix) + "Shop dispose default",
                              std::string(Log::Prefix) + "Shop dispose ShopModule",
                          }));
    EXPECT_TRUE(log->errors.empty());
}

// Each of the four attempts to create logs one line and gives null, including GetModule, which
// tries to create what it cannot find. FindModules creates nothing, so it adds no line, and its
// null shows that nothing was registered.
TEST_F(ModulesTest, ATypeThatCannotBeCreatedOrIsNoModuleYieldsNone) {
    const Engine::TypeInfo& priced = GameType("PricedModule");
    const Engine::TypeInfo& settings = GameType("ShopSettings");
    EXPECT_EQ(modules.CreateModule(priced), nullptr);
    EXPECT_EQ(modules.GetModule(priced, "p"), nullptr);
    EXPECT_EQ(modules.CreateModule(settings), nullptr);
    EXPECT_EQ(Module::CreateInstance(settings), nullptr);
    EXPECT_EQ(modules.FindModules(priced), nullptr);
    EXPECT_EQ(log->FrameworkErrors(), (std::vector<std::string>{
                                          "Type: Shop::PricedModule Non Public Ctor With 0 para Not Find",
                                          "Type: Shop::PricedModule Non Public Ctor With 0 para Not Find",
                                          "Type: Shop::ShopSettings Non Public Ctor With 0 para Not Find",
                                          "Type: Shop::ShopSettings Non Public Ctor With 0 para Not Find",
                                      }));
}

}  // namespace
}  // namespace Corvane
