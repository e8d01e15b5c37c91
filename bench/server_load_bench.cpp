// How long the server takes to load a large station from its file to ready, and how much
// memory the loaded model holds. The station: 500 antennas on six bands, each usable by all 32
// radios through its own relay on the radio's switch box; 16 switch boxes; 50 exclusive
// systems; templates, test rotators and one layout per radio. The reference is RapidJSON
// parsing the same text into its DOM, which is the floor for any loader that builds a tree.
//
//   build/bench/server_load_bench
//
// Aim: a load well under 50 ms.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/BenchStation.h"
#include "json/Json.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/comms/CConfiguration.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

using bench_station::GenerateStation;

const std::string& StationText() {
    static const std::string text = GenerateStation();
    return text;
}

// The generated station written once to a temporary file.
const std::string& StationFile() {
    static const std::string path = [] {
        char name[] = "/tmp/zevo-load-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            const std::string& text = StationText();
            const ssize_t written = write(fd, text.data(), text.size());
            (void)written;
            close(fd);
        }
        return std::string(name);
    }();
    return path;
}

int32_t LoadOnce() {
    std::FILE* file = std::fopen(StationFile().c_str(), "r");
    if (!file) return -1;
    CConfiguration configuration(false);
    configuration.ReadConfiguration(file);
    std::fclose(file);
    return configuration.WasRead() ? configuration.GetErrorCount() : -1;
}

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Memory of the first load in this process: how far the peak resident size rose while the
// file was read and checked, and how much heap stays in use after it (the model: the parsed
// document has gone back by then).
struct FirstLoad {
    int32_t errors = -1;
    double peakGrowthKb = 0;
    double modelHeapKb = 0;
};

const FirstLoad& MeasureFirstLoad() {
    static const FirstLoad first = [] {
        FirstLoad f;
        theLog.SetLevel(CLog::kError);
        StationFile();
        testsupport::ResetModel();
        const long rssBefore = MaxRssKb();
        const size_t heapBefore = mallinfo2().uordblks;
        f.errors = LoadOnce();
        f.modelHeapKb = static_cast<double>(mallinfo2().uordblks - heapBefore) / 1024.0;
        f.peakGrowthKb = static_cast<double>(MaxRssKb() - rssBefore);
        testsupport::ResetModel();
        return f;
    }();
    return first;
}

void BM_LoadLargeStation(benchmark::State& state) {
    const FirstLoad& first = MeasureFirstLoad();
    if (first.errors != 0) {
        state.SkipWithError(("the generated station does not load cleanly: " + std::to_string(first.errors)).c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadOnce());
        state.PauseTiming();
        testsupport::ResetModel();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(StationText().size()));
    state.counters["antennas"] = bench_station::kAntennas;
    state.counters["file_kB"] = static_cast<double>(StationText().size()) / 1024.0;
    state.counters["heap_held_after_load_kB"] = first.modelHeapKb;   // the model
    state.counters["load_peak_rss_growth_kB"] = first.peakGrowthKb;
}
BENCHMARK(BM_LoadLargeStation)->Unit(benchmark::kMillisecond);

// The server's own JSON reader on the same file, tree built and freed: the part of a load
// that is the JSON library's.
void BM_JsonReadFileOnly(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* file = std::fopen(StationFile().c_str(), "r");
        if (!file) {
            state.SkipWithError("cannot open the generated station");
            return;
        }
        JsonValue* document = nullptr;
        Json json(JsonMode::Server);
        benchmark::DoNotOptimize(json.ReadFile(file, &document));
        Json::FreeDocument(&document);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(StationText().size()));
}
BENCHMARK(BM_JsonReadFileOnly)->Unit(benchmark::kMillisecond);

// Reference: RapidJSON's DOM of the same text (no file, no checks, no records).
void BM_RapidJsonParseSameText(benchmark::State& state) {
    const std::string& text = StationText();
    // Skip the leading comment line, which is not JSON.
    const size_t start = text.find('{');
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str() + start, text.size() - start);
        if (doc.HasParseError()) {
            state.SkipWithError("RapidJSON refused the generated station");
            return;
        }
        benchmark::DoNotOptimize(doc.MemberCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonParseSameText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    MeasureFirstLoad();   // before anything else has raised the peak
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(StationFile().c_str());
    return 0;
}
