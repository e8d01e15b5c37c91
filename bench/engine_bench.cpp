// The antenna selection engine on a large station: 500 antennas on six bands, 32 radios (16
// operating positions with two radios each). Antennas come in groups of five that conflict with
// each other (one radio at a time on a group), with fast transitions inside the group, an
// equivalent alternate in another group of the band, and every 25th antenna a combination of
// two others. Each radio has up to 24 buttons: the antennas of its band.
//
// Measured: one "Antenna" command (exclusive transmit and receive on a button's antenna), one
// frequency change to another band (automatic selection), and each of them followed by the
// availability of every button of every radio, as the State messages need it. The reference is
// the availability pass alone, which is the bulk of a State update.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/engine/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

constexpr int kAntennas = 500;
constexpr int kStations = 16;
constexpr int kRadios = kStations * 2;
constexpr int kGroup = 5;
constexpr int kButtons = 24;

struct Band {
    int lower, upper;
};
constexpr Band kBands[] = {{1800, 2000}, {3500, 4000}, {7000, 7300}, {14000, 14350}, {21000, 21450}, {28000, 29700}};
constexpr int kBandCount = sizeof kBands / sizeof kBands[0];

int BandOf(int a) { return (a / kGroup) % kBandCount; }
bool IsCombined(int a) { return a % 25 == 24; }

std::string List(const std::vector<int>& ids) {
    std::string s;
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + std::to_string(ids[i]);
    return s;
}

std::string GenerateStation() {
    std::string t = "{\"StartZEVORotator\": false, \"ProtectSameBand\": false, \"Antennas\": [\n";
    for (int a = 0; a < kAntennas; ++a) {
        const int group = a / kGroup;
        std::vector<int> members;
        for (int m = group * kGroup; m < (group + 1) * kGroup && m < kAntennas; ++m) members.push_back(m + 1);
        const Band& b = kBands[BandOf(a)];
        t += (a ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(a + 1) + ", \"Conflicts\": [" +
             List(members) + "], \"Fast\": [" + List(members) + "]";
        const int alt = a + kGroup * kBandCount;   // same band, next group of it
        if (alt < kAntennas && !IsCombined(a) && !IsCombined(alt))
            t += ", \"Alternate\": [" + std::to_string(alt + 1) + "]";
        if (IsCombined(a)) {
            // Two antennas of the same band from two earlier groups.
            const int first = a - kGroup * kBandCount, second = a - 2 * kGroup * kBandCount;
            if (second >= 0 && !IsCombined(first) && !IsCombined(second))
                t += ", \"InUse\": [" + std::to_string(second + 1) + ", " + std::to_string(first + 1) + "]";
        }
        t += ", \"Control\": [{\"LowerFrequency\": " + std::to_string(b.lower) + ", \"UpperFrequency\": " +
             std::to_string(b.upper) + ", \"Stations\": [";
        for (int r = 0; r < kRadios; ++r)
            t += (r ? ", " : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) + ", \"Radio\": " +
                 std::to_string(r % 2 + 1) + "}";
        t += "]}]}";
    }
    t += "],\n\"Radios\": [\n";
    for (int r = 0; r < kRadios; ++r)
        t += (r ? ",\n" : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) + ", \"Radio\": " +
             std::to_string(r % 2 + 1) + ", \"Always\": [{\"Station\": " + std::to_string(r / 2 + 1) +
             ", \"Radio\": " + std::to_string(2 - r % 2) + "}]}";
    t += "]}\n";
    return t;
}

int Middle(int band) { return (kBands[band].lower + kBands[band].upper) / 2; }

/// The station loaded once, every radio on a band (radio r on band r mod 6).
struct Station {
    std::vector<CRadio*> radios;
    std::vector<std::vector<CAntenna*>> buttons;   // per band
    bool ok = false;

    Station() {
        const testsupport::LoadResult r = testsupport::LoadConfigText(GenerateStation(), CLog::kError);
        if (!r.running) {
            std::fprintf(stderr, "generated station did not load:\n%s\n", r.Dump().c_str());
            return;
        }
        buttons.resize(kBandCount);
        for (int a = 0; a < theAntennas.GetCount(); ++a) {
            CAntenna* antenna = theAntennas.GetAt(a);
            const int band = BandOf(antenna->GetID() - 1);
            if (static_cast<int>(buttons[band].size()) < kButtons) buttons[band].push_back(antenna);
        }
        for (int i = 0; i < theRadios.GetCount(); ++i) {
            radios.push_back(theRadios.GetAt(i));
            theAntennas.OnFrequencyChange(radios.back(), Middle(i % kBandCount));
        }
        ok = true;
    }

    int BandOfRadio(const CRadio* r) const {
        for (int b = 0; b < kBandCount; ++b)
            if (kBands[b].lower <= r->GetFrequency() && r->GetFrequency() <= kBands[b].upper) return b;
        return 0;
    }

    /// Availability of every button of every radio; returns the number of available sides.
    int AllButtons() {
        int available = 0;
        for (CRadio* r : radios) {
            for (CAntenna* a : buttons[BandOfRadio(r)]) {
                int32_t tx = 0, rx = 0;
                a->GetAvailability(*r, tx, rx);
                available += (tx != 0) + (rx != 0);
            }
        }
        return available;
    }
};

Station& TheStation() {
    static Station station;
    return station;
}

void Command(Station& s, int64_t i) {
    CRadio* r = s.radios[i % kRadios];
    const std::vector<CAntenna*>& list = s.buttons[s.BandOfRadio(r)];
    const int32_t id = list[(i / kRadios) % list.size()]->GetID();
    int32_t position = -1, range = -1;
    theAntennas.ApplyAntennaCommands(r, {{2, 2, id}}, position, range);
}

void FrequencyChange(Station& s, int64_t i) {
    const int index = static_cast<int>(i % kRadios);
    CRadio* r = s.radios[index];
    const int home = index % kBandCount;
    const int band = s.BandOfRadio(r) == home ? (home + 1) % kBandCount : home;
    theAntennas.OnFrequencyChange(r, Middle(band) + static_cast<int>(i % 7));
}

void BM_AntennaCommand(benchmark::State& state) {
    Station& s = TheStation();
    if (!s.ok) return state.SkipWithError("station did not load");
    int64_t i = 0;
    for (auto _ : state) Command(s, i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AntennaCommand)->Unit(benchmark::kMicrosecond);

void BM_FrequencyChange(benchmark::State& state) {
    Station& s = TheStation();
    if (!s.ok) return state.SkipWithError("station did not load");
    int64_t i = 0;
    for (auto _ : state) FrequencyChange(s, i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrequencyChange)->Unit(benchmark::kMicrosecond);

// Reference: the availability of every button of every radio (768 buttons), nothing changed.
void BM_AllButtonsOnly(benchmark::State& state) {
    Station& s = TheStation();
    if (!s.ok) return state.SkipWithError("station did not load");
    for (auto _ : state) benchmark::DoNotOptimize(s.AllButtons());
    state.counters["buttons"] = kRadios * kButtons;
}
BENCHMARK(BM_AllButtonsOnly)->Unit(benchmark::kMicrosecond);

void BM_AntennaCommandWithAllButtons(benchmark::State& state) {
    Station& s = TheStation();
    if (!s.ok) return state.SkipWithError("station did not load");
    int64_t i = 0;
    for (auto _ : state) {
        Command(s, i++);
        benchmark::DoNotOptimize(s.AllButtons());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AntennaCommandWithAllButtons)->Unit(benchmark::kMicrosecond);

void BM_FrequencyChangeWithAllButtons(benchmark::State& state) {
    Station& s = TheStation();
    if (!s.ok) return state.SkipWithError("station did not load");
    int64_t i = 0;
    for (auto _ : state) {
        FrequencyChange(s, i++);
        benchmark::DoNotOptimize(s.AllButtons());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrequencyChangeWithAllButtons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
