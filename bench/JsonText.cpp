// JSON text in and out beside the library's own parse and dump, on the same documents: a
// template-like tree (the usual case), an object of 100,000 members, and 3,000 levels of objects
// whose nested member comes first (targets: the usual case no slower than the library; the other
// two linear in their size).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/data/Json.h"

namespace {

using Engine::Json;

std::string Usual() {
    std::string node = R"({"id":1,"name":"Panel","active":true,"components":[{"id":2,"type":"Image",)"
                       R"("enabled":true,"data":{"color":{"r":1.0,"g":0.5,"b":0.25,"a":1.0},"sprite":{"path":"ui/a.png"}}}],"children":[]})";
    std::string out = R"({"roots":[)";
    for (int i = 0; i < 500; ++i) out += (i ? "," : "") + node;
    return out + "]}";
}

std::string Wide() {
    std::string out = "{";
    for (int i = 0; i < 100000; ++i) out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return out + "}";
}

std::string DeepFirst() {
    std::string out;
    for (int i = 0; i < 3000; ++i) out += R"({"next":)";
    out += "null";
    for (int i = 0; i < 3000; ++i) out += R"(,"n":1})";
    return out;
}

const std::string& Text(int which) {
    static const std::string texts[] = {Usual(), Wide(), DeepFirst()};
    return texts[which];
}

void ParseJson(benchmark::State& state) {
    const std::string& text = Text(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Engine::ParseJson(text));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
void LibraryParse(benchmark::State& state) {
    const std::string& text = Text(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(ParseJson)->ArgName("usual,wide,deep")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryParse)->ArgName("usual,wide,deep")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void Dump(benchmark::State& state) {
    const Json doc = Engine::ParseJson(Text(0));
    for (auto _ : state) benchmark::DoNotOptimize(state.range(0) ? Engine::DumpPretty(doc) : Engine::Dump(doc));
}
void LibraryDump(benchmark::State& state) {
    const Json doc = Engine::ParseJson(Text(0));
    for (auto _ : state) benchmark::DoNotOptimize(doc.dump(state.range(0) ? 4 : -1));
}
BENCHMARK(Dump)->ArgName("pretty")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryDump)->ArgName("pretty")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
