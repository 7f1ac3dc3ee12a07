#include "engine/hotupdate/ModuleLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/data/JsonCodec.h"
#include "engine/data/TypeRegistry.h"

using namespace Engine;

namespace {

std::vector<std::uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loaded once per process, as the start-up does: modules stay loaded.
const ModuleLoadResult& LoadTestModule() {
    static const ModuleLoadResult result = LoadAssembly(ReadFile(TEST_MODULE_PATH));
    return result;
}

}  // namespace

TEST(ModuleLoader, ModuleRegistersItsTypesInTheSharedRegistry) {
    ASSERT_EQ(TypeRegistry::Find("ModuleProbe"), nullptr);
    const ModuleLoadResult& loaded = LoadTestModule();
    ASSERT_TRUE(loaded.ok) << loaded.error;

    // Described by the entry function and at load time, both into this process's registry.
    const TypeInfo* probe = TypeRegistry::Find("ModuleProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(TypeRegistry::Find("ModuleSettings"), nullptr);

    // The registry creates the module's component, and it lives on a node like any other.
    std::unique_ptr<Object> made = probe->Create();
    auto* component = dynamic_cast<Component*>(made.get());
    ASSERT_NE(component, nullptr);
    made.release();
    Node* node = Node::Create("probe");
    ASSERT_NE(node->AddComponent(std::unique_ptr<Component>(component)), nullptr);
    WriteContext ctx;
    const Json fields = WriteObject(probe->Cast(*component), *probe, ctx);
    EXPECT_EQ(fields.at("greeting"), "from the module");
    EXPECT_EQ(fields.at("awakeCount"), 1);  // Awake ran on the active node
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
        {"no entry function", ReadFile(NO_ENTRY_MODULE_PATH), "module has no entry function CorvaneModuleMain"},
    };
    for (const Case& c : cases) {
        const ModuleLoadResult r = LoadAssembly(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
}
