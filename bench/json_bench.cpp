// Parsing speed and memory of the JSON library against RapidJSON's DOM and nlohmann::json, on a
// typical "State" message as the server writes it and on the bench station's file (about
// 1.2 MB). Each iteration parses the whole text into a tree and frees it. The parsers run in
// short slices, interleaved in random order, and each one's median slice is compared, so that
// other work on the machine bends every parser alike. After the runs: each parser's time as a
// multiple of RapidJSON's, the memory one parsed document holds, and the headline figures.
//
//   build/bench/json_bench [--benchmark_repetitions=N ...]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "json/Json.h"
#include "json/JsonWriter.h"
#include "bench/BenchStation.h"

namespace {

std::string StateMessage() {
    JsonWriter w;
    w.BeginObject();
    w.AddString("Message", "State");
    w.AddInt("Sequence", 1234);
    w.AddInt("Version", 1);
    w.BeginNamedObject("Parameters");
    w.AddInt("Station", 2);
    w.AddInt("Radio", 1);
    w.AddString("TXShortName", "40 4el");
    w.AddString("TXLongName", "40m 4 element yagi");
    w.AddInt("TXId", 12);
    w.AddString("RXShortName", "Bev NE");
    w.AddString("RXLongName", "Beverage north-east");
    w.AddInt("RXId", 31);
    w.BeginNamedArray("Antennas");
    for (int i = 0; i < 6; ++i) {
        w.BeginObject();
        w.AddInt("Antenna", 10 + i);
        w.AddInt("TX", i % 3);
        w.AddInt("RX", (i + 1) % 3);
        w.EndObject();
    }
    w.EndArray();
    w.BeginNamedArray("Functions");
    for (int i = 0; i < 3; ++i) {
        w.BeginObject();
        w.AddInt("Function", i + 1);
        w.AddInt("State", 1);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndObject();
    return w.GetText();
}

const std::string& Input(int which) {
    static const std::string state = StateMessage();
    // The bench station's file without its leading comment line, which only our reader skips.
    static const std::string config = [] {
        const std::string text = bench_station::GenerateStation();
        return text.substr(text.find('{'));
    }();
    return which == 0 ? state : config;
}

const char* const kInputNames[] = {"State", "Config"};

void ZevoServer(benchmark::State& s) {
    const std::string& text = Input(int(s.range(0)));
    for (auto _ : s) {
        Json json;
        JsonValue* root = nullptr;
        if (json.ParseText(&root, text) != JSON_OK) s.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        Json::FreeDocument(&root);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(text.size()));
    s.SetLabel(kInputNames[s.range(0)]);
}

void ZevoClientStream(benchmark::State& s) {
    const std::string& text = Input(int(s.range(0)));
    Json json(JsonMode::Client);
    int documents = 0;
    auto count = [](void* context, JsonValue*) { ++*static_cast<int*>(context); };
    for (auto _ : s) {
        json.ParseFragment(text.data(), text.size(), &documents, count);
    }
    if (documents != int(s.iterations())) s.SkipWithError("parse failed");
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(text.size()));
    s.SetLabel(kInputNames[s.range(0)]);
}

void RapidJson(benchmark::State& s) {
    const std::string& text = Input(int(s.range(0)));
    for (auto _ : s) {
        rapidjson::Document d;
        d.Parse(text.data(), text.size());
        if (d.HasParseError()) s.SkipWithError("parse failed");
        benchmark::DoNotOptimize(d);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(text.size()));
    s.SetLabel(kInputNames[s.range(0)]);
}

void Nlohmann(benchmark::State& s) {
    const std::string& text = Input(int(s.range(0)));
    for (auto _ : s) {
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) s.SkipWithError("parse failed");
        benchmark::DoNotOptimize(j);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(text.size()));
    s.SetLabel(kInputNames[s.range(0)]);
}

// Memory of one parsed document. Ours: the bytes its arena handed out for nodes and texts, and
// what the arena holds; RapidJSON: what its pool allocator handed out, and what it holds;
// nlohmann: the heap growth while the document lives (no distinction).
struct Memory {
    std::size_t used = 0, held = 0;
};

Memory ZevoMemory(const std::string& text) {
    Json json;
    JsonValue* root = nullptr;
    if (json.ParseText(&root, text) != JSON_OK) return {};
    const Memory m{Json::DocumentBytesUsed(root), Json::DocumentBytesHeld(root)};
    Json::FreeDocument(&root);
    return m;
}

Memory RapidJsonMemory(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    return {d.GetAllocator().Size(), d.GetAllocator().Capacity()};
}

std::size_t NlohmannBytes(const std::string& text) {
    const std::size_t before = mallinfo2().uordblks;
    auto j = nlohmann::json::parse(text, nullptr, false);
    const std::size_t after = mallinfo2().uordblks;
    return after > before ? after - before : 0;
}

BENCHMARK(ZevoServer)->Arg(0)->Arg(1);
BENCHMARK(ZevoClientStream)->Arg(0)->Arg(1);
BENCHMARK(RapidJson)->Arg(0)->Arg(1);
BENCHMARK(Nlohmann)->Arg(0)->Arg(1);

// Keeps each benchmark's median CPU time per iteration over its repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) continue;   // the table shows the aggregates
            shown.push_back(run);
            if (run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
    std::map<std::string, double> medians;

    double Ratio(const std::string& a, const std::string& b) const {
        const auto x = medians.find(a), y = medians.find(b);
        if (x == medians.end() || y == medians.end() || y->second <= 0) return 0;
        return x->second / y->second;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Twenty slices of each benchmark, interleaved in random order; flags given on the command
    // line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=20";
    char minTime[] = "--benchmark_min_time=0.05";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, minTime, interleave, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    std::printf("inputs: State message %zu bytes, bench station file %zu bytes\n", Input(0).size(),
                Input(1).size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMedian CPU time as a multiple of RapidJSON's DOM parse (lower is faster):\n");
    for (int input = 0; input < 2; ++input) {
        const std::string arg = "/" + std::to_string(input);
        std::printf("  %-7s", kInputNames[input]);
        for (const char* name : {"ZevoServer", "ZevoClientStream", "Nlohmann"})
            std::printf("  %s %.2fx", name, reporter.Ratio(name + arg, "RapidJson" + arg));
        std::printf("\n");
    }
    std::printf("\nMemory held by one parsed document (bytes used / held):\n");
    Memory zevo[2], rapid[2];
    for (int input = 0; input < 2; ++input) {
        const std::string& text = Input(input);
        zevo[input] = ZevoMemory(text);
        rapid[input] = RapidJsonMemory(text);
        std::printf("  %-7s  Zevo %zu / %zu  RapidJson %zu / %zu  Nlohmann %zu\n", kInputNames[input],
                    zevo[input].used, zevo[input].held, rapid[input].used, rapid[input].held,
                    NlohmannBytes(text));
    }
    std::printf("\n");
    std::printf("figure: json_ratio_rapidjson_state %.2f\n", reporter.Ratio("ZevoServer/0", "RapidJson/0"));
    std::printf("figure: json_ratio_rapidjson_config %.2f\n", reporter.Ratio("ZevoServer/1", "RapidJson/1"));
    std::printf("figure: json_ratio_nlohmann_state %.2f\n", reporter.Ratio("ZevoServer/0", "Nlohmann/0"));
    std::printf("figure: json_memory_ratio_rapidjson %.2f\n",
                rapid[1].used != 0 ? double(zevo[1].used) / double(rapid[1].used) : 0.0);
    benchmark::Shutdown();
    return 0;
}
