// Benchkit's speed where the bench engineer feels it:
// - the Relays page: building its grid of 64 x 64 cells and painting every cell, against
//   building 4096 native check boxes (what a form of real check boxes costs);
// - a full table upload written through a pty to a reader that drains it, against the time
//   the 9600-baud 8N1 line needs for the same bytes ("x_9600_line": how many times faster
//   than the line the link writes; the line, not the program, sets the pace).
#include "benchkit/CSwitchLink.h"
#include "benchkit/CheckGrid.h"
#include "benchkit/FormPages.h"
#include "tests/e2e/harness/Testkit.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using benchkit::kRelaysPage;

const double kLineCharsPerSecond = 960.0;   // 9600 baud, 10 bits a character

benchkit::SwitchTables g_tables;

void BM_GridBuildAndPaint(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    const wxSize size = CheckGrid::SizeFor(kRelaysPage);
    wxBitmap bmp(size);
    for (auto _ : state) {
        auto* grid = new CheckGrid(frame, wxPoint(0, 0), kRelaysPage,
                                   [] { return benchkit::GridCells(g_tables, kRelaysPage, 0); }, [] {});
        {
            wxMemoryDC dc(bmp);
            grid->PaintArea(dc, wxRect(size));
        }
        grid->Destroy();
    }
    frame->Destroy();
    state.counters["cells"] = 4096;
}

void BM_NativeCheckBoxes(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    for (auto _ : state) {
        auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(3400, 2040));
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                new wxCheckBox(panel, 1011, wxString::Format("%d", c + 1), wxPoint(50 * c + 70, 30 * r + 10),
                               wxSize(40, 15));
        panel->Destroy();
    }
    frame->Destroy();
    state.counters["cells"] = 4096;
}

// A document whose upload is as long as it gets: every conflict pair, 2047 fast pairs (listed
// one by one), every inhibit, alternate and transmit relay.
benchkit::SwitchTables FullDocument() {
    benchkit::SwitchTables t;
    std::memset(t.m_conflicts, 1, sizeof t.m_conflicts);
    std::memset(t.m_fast, 1, sizeof t.m_fast);
    t.m_fast[63][63] = 0;
    std::memset(t.m_inhibits, 1, sizeof t.m_inhibits);
    std::memset(t.m_alternates, 1, sizeof t.m_alternates);
    std::memset(t.m_setOnTransmit, 1, sizeof t.m_setOnTransmit);
    std::memset(t.m_resetOnTransmit, 1, sizeof t.m_resetOnTransmit);
    return t;
}

void BM_UploadThroughPty(benchmark::State& state) {
    testkit::TempDir ports;
    testkit::PtyPair line;
    line.LinkAs(ports.Path(), "COM7");
    ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    benchkit::CSwitchLink link;
    if (!link.Open("COM7")) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    std::atomic<bool> stop {false};
    std::atomic<size_t> drained {0};
    std::thread reader([&] {   // the switch end: takes everything as fast as it comes
        char buf[4096];
        while (!stop) {
            pollfd p {line.Master(), POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                const ssize_t n = ::read(line.Master(), buf, sizeof buf);
                if (n > 0) drained += size_t(n);
            }
        }
    });
    const benchkit::SwitchTables full = FullDocument();
    size_t bytes = 0;
    for (const auto& piece : benchkit::CSwitchLink::UploadPieces(full)) bytes += piece.size();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        link.UploadTables(full);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    link.Close();
    stop = true;
    reader.join();
    const double lineSeconds = double(bytes) / kLineCharsPerSecond;
    state.counters["bytes"] = double(bytes);
    state.counters["line_s"] = lineSeconds;
    state.counters["x_9600_line"] = lineSeconds * double(state.iterations()) / seconds;
}
BENCHMARK(BM_UploadThroughPty)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int wxArgc = 1;
    char name[] = "benchkit_bench";
    char* wxArgv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    const bool haveDisplay = std::getenv("DISPLAY") && wxEntryStart(wxArgc, wxArgv) && wxTheApp->CallOnInit();
    if (haveDisplay) {
        benchmark::RegisterBenchmark("BM_GridBuildAndPaint", BM_GridBuildAndPaint)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_NativeCheckBoxes", BM_NativeCheckBoxes)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
    } else {
        std::fprintf(stderr, "No display: the grid benchmarks are left out (run under xvfb-run)\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (haveDisplay) wxEntryCleanup();
    return 0;
}
