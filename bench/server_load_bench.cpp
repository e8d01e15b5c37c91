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

#include "json/Json.h"
#include "server/comms/CLog.h"
#include "server/engine/CAntennaList.h"
#include "server/model/CConfiguration.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

constexpr int kAntennas = 500;
constexpr int kStations = 16;          // two radios each: 32 radios
constexpr int kRadios = kStations * 2;
constexpr int kSwitches = 16;
constexpr int kGroupSize = 10;         // antennas that conflict with each other
constexpr int kRotators = 10;

struct Band {
    int lower, upper;
};
constexpr Band kBands[] = {{1800, 2000}, {3500, 4000}, {7000, 7300}, {14000, 14350}, {21000, 21450}, {28000, 29700}};
constexpr int kBandCount = sizeof kBands / sizeof kBands[0];

int BandOf(int antenna) { return (antenna / kGroupSize) % kBandCount; }
int SwitchOf(int radio) { return radio / 2 + 1; }   // radio 0..31

std::string GenerateStation() {
    std::string t = "# generated large station\n{\n\"StartZEVORotator\": false,\n";
    t += "\"Templates\": [\n";
    for (int i = 0; i < 20; ++i) {
        const Band& b = kBands[i % kBandCount];
        t += (i ? ",\n" : "") + std::string("{\"Name\": \"T") + std::to_string(i) +
             "\", \"Manufacturer\": \"Maker\", \"Model\": \"M" + std::to_string(i) +
             "\", \"Type\": \"Yagi\", \"Info\": [{\"LowerFrequency\": " + std::to_string(b.lower) +
             ", \"UpperFrequency\": " + std::to_string(b.upper) + ", \"Elements\": 5, \"3dBWidth\": 60, \"Lobes\": 1}]}";
    }
    t += "],\n\"Antennas\": [\n";
    for (int a = 0; a < kAntennas; ++a) {
        const int id = a + 1;
        const int group = a / kGroupSize;
        const Band& b = kBands[BandOf(a)];
        std::string members;
        for (int m = group * kGroupSize; m < (group + 1) * kGroupSize && m < kAntennas; ++m)
            members += (members.empty() ? "" : ", ") + std::to_string(m + 1);
        t += (a ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(id) + ", \"ShortName\": \"A" +
             std::to_string(id) + "\", \"LongName\": \"Antenna " + std::to_string(id) + "\", \"Template\": \"T" +
             std::to_string(a % 20) + "\", \"Rotator\": " + std::to_string(a % kRotators + 1) +
             ", \"Offset\": " + std::to_string(a % 360) + ", \"Conflicts\": [" + members + "], \"Fast\": [" +
             members + "], \"Control\": [{\"LowerFrequency\": " + std::to_string(b.lower) +
             ", \"UpperFrequency\": " + std::to_string(b.upper) + ", \"Stations\": [";
        for (int r = 0; r < kRadios; ++r) {
            const int relay = (SwitchOf(r) - 1) * 100 + a % 60;
            t += (r ? ", " : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) +
                 ", \"Radio\": " + std::to_string(r % 2 + 1) + ", \"Relays\": [" + std::to_string(relay) + "]}";
        }
        t += "]}]}";
    }
    t += "],\n\"Systems\": [\n";
    for (int g = 0; g * kGroupSize < kAntennas; ++g) {
        std::string members;
        for (int m = g * kGroupSize; m < (g + 1) * kGroupSize && m < kAntennas; ++m)
            members += (members.empty() ? "" : ", ") + std::to_string(m + 1);
        t += (g ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(g + 1) + ", \"ExclusiveAntennas\": [" +
             members + "]}";
    }
    t += "],\n\"Rotators\": [\n";
    for (int r = 0; r < kRotators; ++r)
        t += (r ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(r + 1) +
             ", \"ShortName\": \"R" + std::to_string(r + 1) + "\", \"Control\": \"Test\"}";
    t += "],\n\"Radios\": [\n";
    for (int r = 0; r < kRadios; ++r)
        t += (r ? ",\n" : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) + ", \"Radio\": " +
             std::to_string(r % 2 + 1) + ", \"Ports\": [{\"Switch\": " + std::to_string(SwitchOf(r)) +
             ", \"Port\": " + std::to_string(r % 2 + 1) + "}], \"Always\": [{\"Station\": " +
             std::to_string(r / 2 + 1) + ", \"Radio\": " + std::to_string(2 - r % 2) + "}]}";
    t += "],\n\"Functions\": [{\"ID\": 1, \"Name\": \"Store\"}, {\"ID\": 2, \"Name\": \"Recall\"}, "
         "{\"ID\": 3, \"Name\": \"RXTX\"}],\n";
    t += "\"Layout\": [\n";
    for (int r = 0; r < kRadios; ++r) {
        t += (r ? ",\n" : "") + std::string("{\"Rows\": 4, \"Columns\": 8, \"Station\": ") + std::to_string(r / 2 + 1) +
             ", \"Radio\": " + std::to_string(r % 2 + 1) + ", \"Matrix\": [";
        for (int band = 0; band < kBandCount; ++band) {
            t += (band ? ", " : "") + std::string("{\"LowerFrequency\": ") + std::to_string(kBands[band].lower) +
                 ", \"UpperFrequency\": " + std::to_string(kBands[band].upper) + ", \"Buttons\": [";
            int n = 0;
            for (int a = 0; a < kAntennas && n < 24; ++a) {
                if (BandOf(a) != band) continue;
                t += (n ? ", " : "") + std::string("{\"Row\": ") + std::to_string(n / 8) + ", \"Column\": " +
                     std::to_string(n % 8) + ", \"Type\": \"Antenna\", \"ID\": " + std::to_string(a + 1) + "}";
                ++n;
            }
            t += "]}";
        }
        t += ", {\"Buttons\": [{\"Row\": 3, \"Column\": 0, \"Type\": \"Function\", \"ID\": 1}, "
             "{\"Row\": 3, \"Column\": 1, \"Type\": \"Function\", \"ID\": 2}]}]}";
    }
    t += "],\n\"Switches\": [\n";
    for (int s = 0; s < kSwitches; ++s)
        t += (s ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(s + 1) +
             ", \"Type\": \"ZEVO\", \"Transport\": \"TCP\", \"Address\": \"127.0.0.1\", \"TCPPort\": " +
             std::to_string(30001 + s) + "}";
    t += "]\n}\n";
    return t;
}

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
// file was read and checked, and how much heap stays in use after it (the model, and the
// nodes the JSON library keeps for reuse).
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
    state.counters["antennas"] = kAntennas;
    state.counters["file_kB"] = static_cast<double>(StationText().size()) / 1024.0;
    state.counters["heap_held_after_load_kB"] = first.modelHeapKb;   // model, and whatever the JSON node pool keeps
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
