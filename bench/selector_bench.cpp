// The antenna selector applying a "State" to a 10 x 10 grid of antennas, in microseconds per
// message: one button changed, and all changed. The grid alone runs anywhere; the window
// (SetState with the buttons' images shown) needs a display. BM_WindowState alternates two
// states, so after the first two messages each button goes back to a state pair whose images it
// keeps (the steady cost); BM_WindowNewState cycles through all nine pairs, more than a button
// keeps, so every changed button draws its images (the cost of a pair seen first, or again
// after four others).
//
//   xvfb-run -a build/bench/selector_bench
#include <benchmark/benchmark.h>

#include <wx/app.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "client/app/ClientFactory.h"
#include "client/windows/AntSelectorFrame.h"
#include "client/windows/SelectorGrid.h"

namespace {

constexpr int kSide = 10;

struct Station {
    Station() {
        settings.rows = settings.columns = kSide;
        configuration = new MessageConfiguration(nullptr);
        configuration->AddRef();
        configuration->station = configuration->radio = 1;
        for (int i = 0; i < kSide * kSide; ++i) {
            ConfigurationItem item;
            item.id = i + 1;
            item.shortName = "Ant " + std::to_string(i + 1);
            item.row = i / kSide;
            item.column = i % kSide;
            configuration->antennas.push_back(item);
        }
        for (int k = 0; k < kStates; ++k) {
            states[k] = new MessageState(nullptr);
            states[k]->AddRef();
            states[k]->station = states[k]->radio = 1;
        }
    }
    ~Station() {
        configuration->Release();
        for (MessageState* s : states) s->Release();
    }
    // Nine states in which each button has each (tx, rx) pair once, every button changing
    // from one to the next.
    void PrepareAllPairs() {
        for (int k = 0; k < kStates; ++k) {
            states[k]->antennas.clear();
            for (int i = 0; i < kSide * kSide; ++i) {
                const int pair = (k + i) % kStates;
                states[k]->antennas.push_back({i + 1, pair / 3, pair % 3, false});
            }
        }
    }
    // Two states that differ in one button (oneChanged) or in all of them.
    void Prepare(bool oneChanged) {
        for (int k = 0; k < 2; ++k) {
            states[k]->antennas.clear();
            for (int i = 0; i < kSide * kSide; ++i) {
                const int state = oneChanged ? (i == 0 ? 1 + k : 1) : 1 + (k + i) % 2;
                states[k]->antennas.push_back({i + 1, state, state, false});
            }
        }
    }
    SelectorSettings settings;
    MessageConfiguration* configuration;
    static constexpr int kStates = 9;
    MessageState* states[kStates];
    SelectorSink sink;
};

void BM_GridState(benchmark::State& state) {
    Station s;
    s.Prepare(state.range(0) == 1);
    SelectorGrid grid(s.settings, s.sink);
    grid.SetConfig(*s.configuration);
    std::vector<int> changed;
    int k = 0;
    for (auto _ : state) {
        changed.clear();
        grid.SetState(*s.states[k ^= 1], &changed);
        benchmark::DoNotOptimize(changed.data());
    }
    state.counters["changed"] = static_cast<double>(changed.size());
}
BENCHMARK(BM_GridState)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_WindowState(benchmark::State& state) {
    if (!wxTheApp) {
        state.SkipWithError("needs a display");
        return;
    }
    Station s;
    s.Prepare(state.range(0) == 1);
    bool open = false;
    auto* frame = new AntSelectorFrame(&open, "bench", s.settings, {}, &s.sink);
    frame->SetConfig(s.configuration);
    int k = 0;
    for (auto _ : state) frame->SetState(*s.states[k ^= 1]);
    frame->Detach();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(BM_WindowState)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_WindowNewState(benchmark::State& state) {
    if (!wxTheApp) {
        state.SkipWithError("needs a display");
        return;
    }
    Station s;
    s.PrepareAllPairs();
    bool open = false;
    auto* frame = new AntSelectorFrame(&open, "bench", s.settings, {}, &s.sink);
    frame->SetConfig(s.configuration);
    int k = 0;
    for (auto _ : state) {
        frame->SetState(*s.states[k]);
        k = (k + 1) % Station::kStates;
    }
    frame->Detach();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(BM_WindowNewState)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY")) {
        wxDisableAsserts();
        wxApp::SetInstance(new wxApp());
        if (!wxEntryStart(argc, argv)) return 1;
        wxTheApp->CallOnInit();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (wxTheApp) wxEntryCleanup();
    return 0;
}
