#include "engine/hotupdate/ModuleLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/data/JsonCodec.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"

using namespace Engine;

namespace {

std::vector<std::uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loaded once per process, as the start-up does: modules stay loaded.
bool moduleLoaded = false;
const ModuleLoadResult& LoadTestModule() {
    static const ModuleLoadResult result = LoadAssembly(ReadFile(TEST_MODULE_PATH));
    moduleLoaded = true;
    return result;
}

}  // namespace

TEST(ModuleLoader, ModuleRegistersTypesThatTemplatesThenName) {
    const std::unique_ptr<Template> game = Template::Parse(R"({"name": "Game", "components": [
        {"type": "ModuleProbe", "data": {"greeting": "from the template"}}]})");
    if (!moduleLoaded) {  // a repeated run finds the module loaded: modules stay
        ASSERT_EQ(TypeRegistry::Find("ModuleProbe"), nullptr);
        EXPECT_THROW(game->Instantiate(), JsonError);  // not known before the module is loaded
    }

    const ModuleLoadResult& loaded = LoadTestModule();
    ASSERT_TRUE(loaded.ok) << loaded.error;

    // Described by the entry function and at load time, both into this process's registry.
    const TypeInfo* probe = TypeRegistry::Find("ModuleProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(TypeRegistry::Find("ModuleSettings"), nullptr);

    Node* node = game->Instantiate();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->components().size(), 1u);
    Component* component = node->components()[0];
    ASSERT_EQ(TypeRegistry::OfObject(*component), probe);
    WriteContext ctx;
    const Json fields = WriteObject(probe->Cast(*component), *probe, ctx);
    EXPECT_EQ(fields.at("greeting"), "from the template");
    EXPECT_EQ(fields.at("awakeCount"), 1);  // the module's Awake ran as the copy became active
    Host::Reset();

    // Its registrations survive a registry reset, like the program's own.
    TypeRegistry::Reset();
    EXPECT_NE(TypeRegistry::Find("ModuleProbe"), nullptr);
}

TEST(ModuleLoader, BadBytesFailCleanly) {
    std::vector<std::uint8_t> elfHeaderOnly = ReadFile(NO_ENTRY_MODULE_PATH);
    elfHeaderOnly.resize(64);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, "module bytes are empty"},
        {"garbage", std::vector<std::uint8_t>(4096, 0xA5), "not a loadable module"},
        {"cut shared object", elfHeaderOnly, "not a loadable module"},
    };
    for (const Case& c : cases) {
        const ModuleLoadResult r = LoadAssembly(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(ModuleLoader, RefusedModuleKeepsWhatItRegisteredAtLoadTime) {
    // Its load-time registration points into the module, so the module must stay mapped.
    static const ModuleLoadResult r = LoadAssembly(ReadFile(NO_ENTRY_MODULE_PATH));  // once per process
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("module has no entry function CorvaneModuleMain"), std::string::npos) << r.error;
    TypeRegistry::Reset();  // runs every registrar again, the module's among them
    const TypeInfo* stray = TypeRegistry::Find("StrayType");
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->Name(), "StrayType");
}
