// The antenna selection engine on a large station: 500 antennas on six bands, 32 radios (16
// operating positions with two radios each). Antennas come in groups of five that conflict with
// each other (one radio at a time on a group), with fast transitions inside the group, an
// equivalent alternate in another group of the band, and every 25th antenna a combination of
// two others. Each radio has up to 24 buttons: the antennas of its band.
//
// Measured: one "Antenna" command (exclusive transmit and receive on a button's antenna), one
// frequency change to another band (automatic selection), and each of them followed by the
// availability of every button of every radio, as the State messages need it. At the end the
// headline figures ("figure: ..." lines): one command with every button recomputed, and how
// that grows with the number of radios, each against its reference (the buttons worked out one
// trial selection at a time, every radio scanned).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"
#include "server/testsupport/EngineInvariant.h"

namespace {

constexpr int kAntennas = 500;
constexpr int kRadios = 32;   // 16 operating positions with two radios each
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

std::string GenerateStation(int radios) {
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
        for (int r = 0; r < radios; ++r)
            t += (r ? ", " : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) + ", \"Radio\": " +
                 std::to_string(r % 2 + 1) + "}";
        t += "]}]}";
    }
    t += "],\n\"Radios\": [\n";
    for (int r = 0; r < radios; ++r)
        t += (r ? ",\n" : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) + ", \"Radio\": " +
             std::to_string(r % 2 + 1) + ", \"Always\": [{\"Station\": " + std::to_string(r / 2 + 1) +
             ", \"Radio\": " + std::to_string(2 - r % 2) + "}]}";
    t += "]}\n";
    return t;
}

int Middle(int band) { return (kBands[band].lower + kBands[band].upper) / 2; }

/// The station loaded, every radio on a band (radio r on band r mod 6).
struct Station {
    std::vector<CRadio*> radios;
    std::vector<std::vector<CAntenna*>> buttons;   // per band
    bool ok = false;
    bool reference = false;   // buttons worked out by the reference (trial selections, scans)

    explicit Station(int radioCount = kRadios) {
        const testsupport::LoadResult r = testsupport::LoadConfigText(GenerateStation(radioCount), CLog::kError);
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
                if (reference) testsupport::ReferenceAvailability(*a, *r, tx, rx);
                else a->GetAvailability(*r, tx, rx);
                available += (tx != 0) + (rx != 0);
            }
        }
        return available;
    }
};

/// The station of that many radios, loaded again when the last one asked for had another count
/// (the engine's lists are global: one station at a time).
Station& TheStation(int radios = kRadios) {
    static std::unique_ptr<Station> station;
    if (!station || static_cast<int>(station->radios.size()) != radios) {
        station.reset();
        station = std::make_unique<Station>(radios);
    }
    return *station;
}

void Command(Station& s, int64_t i) {
    CRadio* r = s.radios[i % s.radios.size()];
    const std::vector<CAntenna*>& list = s.buttons[s.BandOfRadio(r)];
    const int32_t id = list[(i / s.radios.size()) % list.size()]->GetID();
    int32_t position = -1, range = -1;
    theAntennas.ApplyAntennaCommands(r, {{2, 2, id}}, position, range);
}

void FrequencyChange(Station& s, int64_t i) {
    const int index = static_cast<int>(i % s.radios.size());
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

// The same command alone at 32 and 64 radios: what the work after every operation (the refresh,
// the last safety check) costs as the station grows.
void BM_AntennaCommandRadios(benchmark::State& state) {
    Station& s = TheStation(static_cast<int>(state.range(0)));
    if (!s.ok) return state.SkipWithError("station did not load");
    int64_t i = 0;
    for (auto _ : state) Command(s, i++);
    state.SetItemsProcessed(state.iterations());
}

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
BENCHMARK(BM_AntennaCommandRadios)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

/// Microseconds per antenna command with every button of every radio recomputed: the best of
/// a few rounds, so that other work on the machine counts as little as it can.
double CommandWithAllButtonsUs(Station& s, int iterations) {
    double best = 1e30;
    int64_t i = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < iterations; ++k) {
            Command(s, i++);
            benchmark::DoNotOptimize(s.AllButtons());
        }
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / iterations;
        best = std::min(best, us);
    }
    return best;
}

/// The slope of log(time) over log(radios), least squares.
double Exponent(const std::vector<std::pair<int, double>>& points) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [n, us] : points) {
        const double x = std::log(n), y = std::log(us);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double m = static_cast<double>(points.size());
    return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

/// The headline figures: the availability pass on the bench station and its growth with the
/// number of radios (the same 500 antennas, 2 to 64 radios), each against the reference, the
/// buttons worked out one trial selection at a time with every radio scanned.
void Figures() {
    std::printf("\nOne antenna command with every button of every radio recomputed:\n");
    std::printf("%8s %10s %14s %8s\n", "radios", "us", "reference us", "ratio");
    std::vector<std::pair<int, double>> curve, referenceCurve;
    double headline = 0, headlineReference = 0;
    for (int radios : {2, 8, 16, 32, 64}) {
        Station s(radios);
        if (!s.ok) return;
        const int iterations = std::max(20, 2000 / radios);
        const double us = CommandWithAllButtonsUs(s, iterations);
        s.reference = true;
        const double referenceUs = CommandWithAllButtonsUs(s, std::max(5, iterations / 4));
        curve.push_back({radios, us});
        referenceCurve.push_back({radios, referenceUs});
        std::printf("%8d %10.1f %14.1f %8.2f\n", radios, us, referenceUs, us / referenceUs);
        if (radios == kRadios) headline = us, headlineReference = referenceUs;
    }
    const double exponent = Exponent(curve), referenceExponent = Exponent(referenceCurve);
    std::printf("figure: availability_us %.1f\n", headline);
    std::printf("availability_us ratio to reference: %.3f (reference %.1f us)\n", headline / headlineReference,
                headlineReference);
    std::printf("figure: availability_radio_exponent %.2f\n", exponent);
    std::printf("availability_radio_exponent ratio to reference: %.3f (reference %.2f)\n",
                exponent / referenceExponent, referenceExponent);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Figures();
    return 0;
}
