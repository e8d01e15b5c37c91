// Long random runs of the antenna selection engine: for each seed a station drawn from the
// station file's grammar (one seed in eight the template with every sharing rule), driven
// through random frequency changes, antenna and position commands, function presses,
// electrical-rotator turns and presses of buttons in every form a client sends, with the
// invariant checked after every step (no two radios on conflicting antennas, the receivers'
// fast transitions, antennas that serve the radio in the way it uses them, buttons that tell
// the truth, a press taking effect where its button shows it available and not where it shows
// it unavailable, holds released, no block outlasting its cause). Prints the runs, the steps
// and the violations, a tally per kind of violation with the seeds where it happened, and the
// first few violations (the first of each run) with the steps that led to them and the radios'
// state; with a fifth argument, for each kind that many cases on the smallest stations, with
// the station file. Three in four drawn stations small enough put their main radios on a switch
// box: the server's switch driver writes to the Emulator's firmware after every step, and what
// the box grants is checked as well ("box-…" kinds). Where the box listens by its own rule
// rather than where the radio receives ("box-listens": the box listens on the receive antenna
// only when the pair is fast in its table) is that rule, kept on purpose, not a fault: it is
// counted on a line of its own and is no violation. So is a click of both sides of a button,
// each side shown available, where the radio can hold the two only apart (through one
// equivalent for transmitting and another for receiving, never together): it takes the
// receive side ("held-apart").
//
//   build/bench/engine_invariant [runs [steps [shown [first seed [cases per kind]]]]]
//
// (default 20 runs of 20000 steps from seed 1, the first 5 violations shown with every radio's
// state before and after the step, no cases per kind)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/model/CAntennaList.h"
#include "server/testsupport/EngineRandomRun.h"

namespace {

using testsupport::EngineRandomRun;

/// The first violation of a kind in one run, kept as an example.
struct Case {
    int antennas;
    bool box;
    long seed, step;
    std::string fault, steps, before, after;
};

// The box's own listening rule: reported, never a violation.
const std::string kBoxRule = "box-listens";

struct Tally {
    long steps = 0;          // steps after which the kind held
    std::set<long> seeds;    // the runs where it happened
    std::vector<Case> cases; // the smallest stations first
};

std::string Recent(const std::deque<std::string>& recent) {
    std::string s;
    for (const std::string& step : recent) s += "    " + step + "\n";
    return s;
}

void PrintTally(const std::string& kind, const Tally& t) {
    std::printf("%-24s %8ld steps %5zu runs, seeds", kind.c_str(), t.steps, t.seeds.size());
    int listed = 0;
    for (long s : t.seeds) {
        if (listed++ == 30) {
            std::printf(" ...");
            break;
        }
        std::printf(" %ld", s);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20;
    const long steps = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20000;
    const long show = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 5;
    const long first = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 1;
    const size_t casesPerKind = argc > 5 ? static_cast<size_t>(std::strtol(argv[5], nullptr, 10)) : 0;
    // The engine's own log lines (refused rotator turns, splits with nowhere to go) are part of
    // normal operation here; only the findings are shown.
    if (!std::freopen("/dev/null", "w", stderr)) return 2;
    long totalSteps = 0, violations = 0, shown = 0, boxRuns = 0, boxCommands = 0;
    long heldApart = 0;                // clicks of both sides the radio holds only apart
    std::set<long> heldApartSeeds;
    std::map<std::string, Tally> tally;
    for (long run = first; run < first + runs; ++run) {
        const auto seed = static_cast<unsigned>(run);
        EngineRandomRun engine(seed, EngineRandomRun::KindOf(seed), true);
        if (!engine.Loaded()) {
            std::printf("seed %ld: the station did not load\n%s\n", run, engine.LoadLog().c_str());
            return 2;
        }
        const int antennas = theAntennas.GetCount();
        std::deque<std::string> recent;
        std::string before;
        bool reported = false;        // a fault that stays is shown once per run, counted per step
        std::set<std::string> seen;   // the kinds this run has met
        for (long step = 0; step < steps; ++step) {
            // (The radios before each step are kept only for the violations shown.)
            if (shown < show || casesPerKind) before = engine.Radios();
            recent.push_back(std::to_string(step) + ": " + engine.Step());
            if (recent.size() > 8) recent.pop_front();
            ++totalSteps;
            const std::string found = engine.Check();
            if (found.empty()) continue;
            std::string faults;   // the lines of a fault: all but the box's listening rule
            std::set<std::string> kinds;
            for (size_t at = 0; at < found.size();) {
                const size_t end = found.find('\n', at);
                const std::string line = found.substr(at, end - at);
                at = end == std::string::npos ? found.size() : end + 1;
                const std::string kind = line.substr(0, line.find(':'));
                if (kind != kBoxRule) faults += line + "\n";
                if (!kinds.insert(kind).second) continue;
                Tally& t = tally[kind];
                ++t.steps;
                t.seeds.insert(run);
                if (!casesPerKind || !seen.insert(kind).second) continue;
                t.cases.push_back({antennas, engine.HasSwitch(), run, step, line, Recent(recent), before, engine.Radios()});
                std::stable_sort(t.cases.begin(), t.cases.end(),
                                 [](const Case& a, const Case& b) { return a.antennas < b.antennas; });
                if (t.cases.size() > casesPerKind) t.cases.pop_back();
            }
            if (faults.empty()) continue;
            ++violations;
            if (!reported && shown++ < show) {
                reported = true;
                std::printf("seed %ld step %ld:\n%s%s", run, step, faults.c_str(), Recent(recent).c_str());
                std::printf("  before the last step:\n%s  after it:\n%s", before.c_str(), engine.Radios().c_str());
            }
        }
        if (engine.HeldApart()) {
            heldApart += engine.HeldApart();
            heldApartSeeds.insert(run);
        }
        if (engine.HasSwitch()) {
            ++boxRuns;
            boxCommands += engine.SwitchCommands();
        }
    }
    std::printf("runs %ld steps %ld violations %ld\n", runs, totalSteps, violations);
    std::printf("runs with a switch box %ld, antenna commands to it %ld\n", boxRuns, boxCommands);
    if (heldApart) {
        std::printf("clicks of both sides shown available that the radio holds only apart, the receive side "
                    "taken (no violation):\n");
        Tally t;
        t.steps = heldApart;
        t.seeds = heldApartSeeds;
        PrintTally("held-apart", t);
    }
    if (tally.count(kBoxRule)) {
        std::printf("the box's own listening rule, not a violation:\n");
        PrintTally(kBoxRule, tally[kBoxRule]);
    }
    for (const auto& [kind, t] : tally)
        if (kind != kBoxRule) PrintTally(kind, t);
    for (const auto& [kind, t] : tally) {
        for (const Case& c : t.cases) {
            std::printf("\n=== %s: seed %ld step %ld (%d antennas)\n%s\n  the steps that led there:\n%s", kind.c_str(),
                        c.seed, c.step, c.antennas, c.fault.c_str(), c.steps.c_str());
            std::printf("  before the last step:\n%s  after it:\n%s  the station:\n%s", c.before.c_str(),
                        c.after.c_str(), EngineRandomRun::StationText(static_cast<unsigned>(c.seed),
                                                                      EngineRandomRun::KindOf(static_cast<unsigned>(c.seed)), c.box)
                                             .c_str());
        }
    }
    return violations ? 1 : 0;
}
