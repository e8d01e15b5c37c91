// Parsing speed of the JSON library against RapidJSON's DOM and nlohmann::json, on a typical
// "State" message as the server writes it and on a large generated station configuration.
// Each iteration parses the whole text into a tree and frees it. After the runs a table gives
// each parser's CPU time as a multiple of RapidJSON's.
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

// A contest station: hundreds of antennas with frequency ranges, conflict lists and relays per
// station, radios with their ranges, and switches.
std::string StationConfiguration(int antennas) {
    std::string t = "{\n  \"_comment\" : \"generated station\",\n  \"TCPPort\" : 12059,\n";
    t += "  \"UseN1MMLogger\" : true,\n  \"Antennas\" : [\n";
    for (int a = 1; a <= antennas; ++a) {
        const int band = a % 7;
        t += "    { \"ID\" : " + std::to_string(a) + ", \"ShortName\" : \"A" + std::to_string(a) +
             "\", \"LongName\" : \"Antenna number " + std::to_string(a) + " \\\"stack\\\"\",";
        t += " \"LowerFrequency\" : " + std::to_string(1800 + band * 3500) +
             ", \"UpperFrequency\" : " + std::to_string(2000 + band * 3500) + ",";
        t += " \"Shared\" : " + std::string(a % 2 ? "true" : "false") + ", \"Gain\" : 7.5e0,";
        t += " \"InUse\" : [1, 2, 3, 4], \"Conflicts\" : [" + std::to_string(a % antennas + 1) + ", " +
             std::to_string((a + 3) % antennas + 1) + "],";
        t += " \"Stations\" : [";
        for (int s = 1; s <= 4; ++s) {
            t += std::string(s > 1 ? ", " : "") + "{ \"Station\" : " + std::to_string(s) +
                 ", \"Relays\" : [" + std::to_string(a % 64) + ", " + std::to_string(100 + s) + "] }";
        }
        t += "] }" + std::string(a < antennas ? "," : "") + "\n";
    }
    t += "  ],\n  \"Radios\" : [\n";
    for (int r = 1; r <= 8; ++r) {
        t += "    { \"Station\" : " + std::to_string((r + 1) / 2) + ", \"Radio\" : " +
             std::to_string(2 - r % 2) + ", \"Antennas\" : [ { \"LowerFrequency\" : 1800, " +
             "\"UpperFrequency\" : 30000, \"IDs\" : [1, 2, 3, 4, 5, 6, 7, 8] } ], \"Name\" : null }" +
             (r < 8 ? "," : "") + "\n";
    }
    t += "  ],\n  \"Switches\" : [ { \"ID\" : 1, \"Transport\" : \"TCP\", \"Address\" : \"127.0.0.1\", "
         "\"TCPPort\" : 28050 } ]\n}\n";
    return t;
}

const std::string& Input(int which) {
    static const std::string state = StateMessage();
    static const std::string config = StationConfiguration(400);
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

// Bytes that one parsed document holds. Ours: the nodes and the texts too long for a node's own
// buffer; RapidJSON: what its pool allocator handed out; nlohmann: the heap growth while the
// document lives.
std::size_t ZevoBytes(const std::string& text) {
    Json json;
    JsonValue* root = nullptr;
    if (json.ParseText(&root, text) != JSON_OK) return 0;
    std::size_t bytes = 0;
    const JsonValue* node = root;
    while (node != nullptr) {   // document order, without recursion
        bytes += sizeof(JsonValue);
        if (node->GetTextView().size() > 15) bytes += node->GetTextView().size() + 1;
        if (node->GetChild() != nullptr) {
            node = node->GetChild();
            continue;
        }
        while (node != nullptr && node->GetNext() == nullptr) node = node->GetParent();
        if (node != nullptr) node = node->GetNext();
    }
    Json::FreeDocument(&root);
    return bytes;
}

std::size_t RapidJsonBytes(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    return d.GetAllocator().Size();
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

// Keeps each benchmark's CPU time per iteration for the ratio table: the least of its
// repetitions (--benchmark_repetitions=N), the one least disturbed by other work on the machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) {
                shown.push_back(run);   // the table shows the mean, median and spread
                continue;
            }
            if (run.error_occurred) continue;
            std::string name = run.run_name.str();
            const double t = run.GetAdjustedCPUTime();
            auto it = times.find(name);
            if (it == times.end() || t < it->second) times[name] = t;
        }
        if (!shown.empty() || runs.size() == 1) ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // By default every benchmark runs in short slices, interleaved with the others, and the
    // ratios use each one's best slice, so that other work on the machine bends them least.
    // Flags given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=12";
    char minTime[] = "--benchmark_min_time=0.1";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, minTime, interleave});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    std::printf("inputs: State message %zu bytes, station configuration %zu bytes\n",
                Input(0).size(), Input(1).size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nBest CPU time as a multiple of RapidJSON's DOM parse (lower is faster):\n");
    for (int input = 0; input < 2; ++input) {
        std::string arg = "/";
        arg += std::to_string(input);
        std::string rapid = "RapidJson";
        rapid += arg;
        const auto reference = reporter.times.find(rapid);
        if (reference == reporter.times.end() || reference->second <= 0) continue;
        std::printf("  %-7s", kInputNames[input]);
        for (const char* name : {"ZevoServer", "ZevoClientStream", "Nlohmann"}) {
            std::string key = name;
            key += arg;
            const auto it = reporter.times.find(key);
            if (it != reporter.times.end()) std::printf("  %s %.2fx", name, it->second / reference->second);
        }
        std::printf("\n");
    }
    std::printf("\nMemory held by one parsed document:\n");
    for (int input = 0; input < 2; ++input) {
        const std::string& text = Input(input);
        std::printf("  %-7s  Zevo %zu bytes  RapidJson %zu bytes  Nlohmann %zu bytes\n",
                    kInputNames[input], ZevoBytes(text), RapidJsonBytes(text), NlohmannBytes(text));
    }
    benchmark::Shutdown();
    return 0;
}
