// Localization: a text lookup in the global table with and without format arguments, and a
// language switch that notifies 10,000 registered components. Reports heap allocations per
// operation (the lookups return a new text; the switch allocates nothing); and the same switch
// over 10,000 localized images re-applying their colours, and over 10,000 localized texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "localization/Localization.h"
#include "localization/LocalizationGraphic.h"
#include "localization/LocalizationText.h"

namespace {

using namespace LumoLocalization;

class MemoryRecorder : public ILocalizationPrefRecorder {
public:
    LocalizationPref Read() override { return pref; }
    void Write(const LocalizationPref& value) override { pref.language = value.language; }
    LocalizationPref pref{"en"};
};

class Counter : public ILocalizationEventBehavior {
public:
    void OnLanguageChange() override { ++changes; }
    void SetActorsDirty() override {}
    int changes = 0;
};

// A table of 1,000 keys in two languages, installed as the global one.
struct TextTable {
    LocalizationData table;
    TextTable() {
        Localization::Reset();
        Localization::SetRecorder(std::make_shared<MemoryRecorder>());
        for (int i = 0; i < 1000; ++i) {
            const std::string key = "ui.menu.label." + std::to_string(i);
            table.AddPair("en", key, "Level {0} of the campaign");
            table.AddPair("fr", key, "Niveau {0} de la campagne");
        }
        Localization::context = &table;
    }
    ~TextTable() { Localization::Reset(); }
};

void Report(benchmark::State& state, int64_t before, int64_t ops) {
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}

void BM_TextLookup(benchmark::State& state) {
    TextTable text;
    const std::string key = "ui.menu.label.500";
    const int64_t before = Bench::Allocations();
    int64_t ops = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Localization::GetLocalization(key));
        ++ops;
    }
    Report(state, before, ops);
}
BENCHMARK(BM_TextLookup);

void BM_TextLookupWithArgument(benchmark::State& state) {
    TextTable text;
    const std::string key = "ui.menu.label.500";
    const FormatArg args[] = {42};
    const int64_t before = Bench::Allocations();
    int64_t ops = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Localization::GetLocalization(key, args));
        ++ops;
    }
    Report(state, before, ops);
}
BENCHMARK(BM_TextLookupWithArgument);

// One switch to French as warm-up; the allocation count after it.
int64_t WarmUpAllocations() {
    Localization::SetLocalizationType("fr");
    return Bench::Allocations();
}

// Switches between English and French once per iteration; the number of switches.
int64_t SwitchLanguages(benchmark::State& state) {
    const std::string languages[] = {"fr", "en"};
    int64_t ops = 0;
    for (auto _ : state) Localization::SetLocalizationType(languages[++ops % 2]);
    return ops;
}

void BM_LanguageSwitch10000(benchmark::State& state) {
    TextTable text;
    std::vector<Counter> behaviors(10000);
    for (Counter& b : behaviors) Localization::AddBehavior(&b);
    const int64_t before = WarmUpAllocations();
    const int64_t ops = SwitchLanguages(state);
    Report(state, before, ops);
    state.counters["behaviors"] = double(behaviors.size());
}
BENCHMARK(BM_LanguageSwitch10000);

// 10,000 localized images whose colour actors read their own maps: each switch re-applies
// every colour.
void BM_GraphicColorSwitch10000(benchmark::State& state) {
    TextTable text;
    Engine::Host::Reset();
    for (int i = 0; i < 10000; ++i) {
        auto* li = Engine::Node::Create("Label")->AddComponent<LocalizationImage>();
        li->color.map.Set("en", Engine::Color{1, 0, 0, 1});
        li->color.map.Set("fr", Engine::Color{0, 0, 1, 1});
        li->color.enable(true);
    }
    const int64_t before = WarmUpAllocations();
    const int64_t ops = SwitchLanguages(state);
    Report(state, before, ops);
    Engine::Host::Reset();
}
BENCHMARK(BM_GraphicColorSwitch10000)->Unit(benchmark::kMillisecond);

// 10,000 localized texts, each showing one of the table's 1,000 keys formatted with an argument:
// each switch looks up and formats every text into the text's own string, whose capacity is
// kept: after the first switches nothing is allocated.
void BM_TextSwitch10000(benchmark::State& state) {
    TextTable text;
    Engine::Host::Reset();
    constexpr int kTexts = 10000;
    for (int i = 0; i < kTexts; ++i) {
        auto* lt = Engine::Node::Create("Label")->AddComponent<LocalizationText>();
        lt->text.formatArgs = {std::to_string(i % 100)};
        lt->text.SetKey("ui.menu.label." + std::to_string(i % 1000));
    }
    const int64_t before = WarmUpAllocations();
    const int64_t ops = SwitchLanguages(state);
    state.counters["allocs/text"] = double(Bench::Allocations() - before) / double(ops ? ops : 1) / kTexts;
    state.SetItemsProcessed(ops * kTexts);
    Engine::Host::Reset();
}
BENCHMARK(BM_TextSwitch10000)->Unit(benchmark::kMillisecond);

}  // namespace
