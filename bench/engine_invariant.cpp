// Long random runs of the antenna selection engine: for each seed a generated station with
// every sharing rule, driven through random frequency changes, antenna commands, function
// presses, electrical-rotator turns and presses of available buttons, with the invariant
// checked after every step (no two radios on conflicting antennas, buttons that tell
// the truth, a press by any radio taking effect where its button shows it available, holds
// released, no block outlasting its cause). Prints the runs, the steps and the violations,
// and the first few violations (the first of each run) with the steps that led to them and
// the radios' state.
//
//   build/bench/engine_invariant [runs [steps [shown [first seed]]]]
//
// (default 20 runs of 20000 steps from seed 1, the first 5 violations shown with every radio's
// state before and after the step)
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "server/testsupport/EngineRandomRun.h"

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20;
    const long steps = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20000;
    const long show = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 5;
    const long first = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 1;
    // The engine's own log lines (refused rotator turns, splits with nowhere to go) are part of
    // normal operation here; only the findings are shown.
    if (!std::freopen("/dev/null", "w", stderr)) return 2;
    long totalSteps = 0, violations = 0, shown = 0;
    for (long run = first; run < first + runs; ++run) {
        testsupport::EngineRandomRun engine(static_cast<unsigned>(run));
        if (!engine.Loaded()) {
            std::printf("seed %ld: the station did not load\n%s\n", run, engine.LoadLog().c_str());
            return 2;
        }
        std::deque<std::string> recent;
        std::string before;
        bool reported = false;   // a fault that stays is shown once per run, counted per step
        for (long step = 0; step < steps; ++step) {
            // (The radios before each step are kept only for the violations shown.)
            if (shown < show) before = engine.Radios();
            recent.push_back(std::to_string(step) + ": " + engine.Step());
            if (recent.size() > 8) recent.pop_front();
            ++totalSteps;
            const std::string faults = engine.Check();
            if (faults.empty()) continue;
            ++violations;
            if (!reported && shown++ < show) {
                reported = true;
                std::printf("seed %ld step %ld:\n%s", run, step, faults.c_str());
                for (const std::string& s : recent) std::printf("    %s\n", s.c_str());
                std::printf("  before the last step:\n%s  after it:\n%s", before.c_str(), engine.Radios().c_str());
            }
        }
    }
    std::printf("runs %ld steps %ld violations %ld\n", runs, totalSteps, violations);
    return violations ? 1 : 0;
}
