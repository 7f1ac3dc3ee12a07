#include "engine/hotupdate/ModuleLoader.h"

#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <cstring>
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

// Bytes that are not a whole shared object never reach the loader: one whose segments run past
// the end would fault (SIGBUS) when the loader touches them.
TEST(ModuleLoader, BadBytesFailCleanly) {
    const std::vector<std::uint8_t> whole = ReadFile(NO_ENTRY_MODULE_PATH);
    ASSERT_GT(whole.size(), 4096u);
    std::vector<std::uint8_t> elfHeaderOnly(whole.begin(), whole.begin() + 64);
    std::vector<std::uint8_t> cutShort(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 3 / 4));
    std::vector<std::uint8_t> segmentPastEnd = whole;
    {  // the last loaded segment's file range moved beyond the bytes
        ElfW(Ehdr) h;
        std::memcpy(&h, whole.data(), sizeof h);
        ElfW(Phdr) p;
        size_t at = 0;
        for (size_t i = 0; i < h.e_phnum; ++i) {
            std::memcpy(&p, whole.data() + h.e_phoff + i * sizeof p, sizeof p);
            if (p.p_type == PT_LOAD) at = h.e_phoff + i * sizeof p;
        }
        ASSERT_NE(at, 0u);
        std::memcpy(&p, whole.data() + at, sizeof p);
        p.p_offset = whole.size() - 16;
        p.p_filesz = 4096;
        p.p_memsz = std::max<std::uint64_t>(p.p_memsz, p.p_filesz);
        std::memcpy(segmentPastEnd.data() + at, &p, sizeof p);
    }
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, "module bytes are empty"},
        {"garbage", std::vector<std::uint8_t>(4096, 0xA5), "not a loadable module"},
        {"cut shared object", elfHeaderOnly, "not a loadable module: program headers run past the end"},
        {"cut short", cutShort, "not a loadable module: "},
        {"segment past the end", segmentPastEnd, "not a loadable module: a segment runs past the end"},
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
