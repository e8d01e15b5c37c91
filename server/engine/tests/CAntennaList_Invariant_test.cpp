// Random runs on a station with every sharing rule, checking after every step that no two
// radios in band are on conflicting antennas and that every button tells the truth (the long
// run is bench/engine_invariant, on stations drawn from the whole grammar; this is its short
// form on the template); and the two helpers those runs rest on: the stations they draw load,
// and the safety check tells each broken promise by its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "server/engine/tests/EngineHarness.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/EngineInvariant.h"
#include "server/testsupport/EngineRandomRun.h"
#include "server/testsupport/StationDraw.h"

namespace {

constexpr int kSteps = 2500;

// Runs the seed's steps, failing at the first step after which something does not hold.
// The lines of the text that begin with the prefix.
std::string LinesBeginningWith(const std::string& text, const std::string& prefix) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, prefix.size(), prefix) == 0) kept += text.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return kept;
}

// With `box`, the seed's station has a switch box and only the faults whose lines begin with
// `box` count.
void RunHolding(unsigned seed, int steps,
                testsupport::EngineRandomRun::Station kind = testsupport::EngineRandomRun::Station::Template,
                const char* box = nullptr) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testsupport::EngineRandomRun run(seed, kind, box != nullptr);
    ASSERT_TRUE(run.Loaded()) << run.LoadLog();
    ASSERT_EQ(run.HasSwitch(), box != nullptr);
    std::deque<std::string> recent;   // the steps that led here, for the failure message
    for (int step = 0; step < steps; ++step) {
        recent.push_back(std::to_string(step) + ": " + run.Step());
        if (recent.size() > 8) recent.pop_front();
        std::string faults = run.Check();
        if (box) faults = LinesBeginningWith(faults, box);
        if (!faults.empty()) {
            std::string shown;
            for (const std::string& s : recent) shown += "  " + s + "\n";
            FAIL() << faults << "after the steps\n" << shown;
        }
    }
}

/// A run up to a step that once broke a promise, named by what it reaches.
struct OnceFailed {
    const char* what;
    unsigned seed;
    int steps;
};

template <size_t N>
void RunOnceFailed(const OnceFailed (&cases)[N], testsupport::EngineRandomRun::Station kind,
                   const char* box = nullptr) {
    for (const OnceFailed& c : cases) {
        SCOPED_TRACE(c.what);
        RunHolding(c.seed, c.steps, kind, box);
    }
}

TEST(CAntennaList_Invariant, HoldsAfterEveryStepOfRandomRuns) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) RunHolding(seed, kSteps);
}

// Long runs up to a step that once broke a promise, each named by what it reaches.
TEST(CAntennaList_Invariant, HoldsThroughStepsThatOnceFailed) {
    const OnceFailed cases[] = {
        // An out-of-band main radio clicks (both sides) an antenna it may transmit on only through
        // an equivalent alternate its own sub-receiver listens on: the sub-receiver gives way and
        // both sides are taken.
        {"both sides picked, held only apart", 35, 6359},
        // A sub-receiver picks an antenna that overrides its own main radio's.
        {"a sub-receiver's override beside its main radio", 22, 17053},
        // An out-of-band radio presses an antenna an alternate receiver listens on; the receiver,
        // choosing again, would move it aside onto an antenna another out-of-band radio holds.
        {"an out-of-band radio's press beside an alternate receiver choosing again", 63, 9304},
        // A sub-receiver picks what an out-of-band radio holds; its main radio, out of band too,
        // chooses again and would move the receiver aside where it may not listen beside it.
        {"a main radio choosing during its sub-receiver's press", 55, 2779},
        // A sub-receiver's overriding pick; its main radio, in band without antennas, is judged
        // again with the radios the override displaced and takes a pair the pick does not suit.
        {"a sub-receiver's override while its main radio has no antennas", 266, 33},
        // An out-of-band radio's press lets a radio onto its band, which moves the pressing radio
        // aside onto an antenna an alternate receiver listens on.
        {"an out-of-band radio's press moved aside beside an alternate receiver", 293, 1401},
    };
    RunOnceFailed(cases, testsupport::EngineRandomRun::Station::Template);
}

}  // namespace

namespace {

// Every button of every radio, after every step of random runs on random stations, as the
// index of blocking radios answers it and as trial selections that scan every radio do.
TEST(CAntennaList_Invariant, EveryButtonAgreesWithTheScanningReference) {
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        testsupport::EngineRandomRun run(seed, testsupport::EngineRandomRun::Station::Template);
        ASSERT_TRUE(run.Loaded()) << run.LoadLog();
        for (int step = 0; step < 400; ++step) {
            const std::string what = run.Step();
            for (int i = 0; i < theRadios.GetCount(); ++i) {
                const std::string mismatch = testsupport::FindButtonMismatch(*theRadios.GetAt(i));
                ASSERT_EQ(mismatch, "") << "after step " << step << ": " << what;
            }
        }
    }
}

}  // namespace

namespace {

using enginetest::Ant;
using enginetest::Radio;
using enginetest::Station;

// Every station the grammar draws, wide or not, loads: a draw the loader refuses would leave
// its seed's run without a station (one did, when an alternate inherited an electrical rotator
// from a member of the rotator's system).
TEST(CAntennaList_Invariant, EveryDrawnStationLoads) {
    for (const bool wide : {false, true}) {
        for (unsigned seed = 1; seed <= 300; ++seed) {
            const testsupport::LoadResult r =
                testsupport::LoadConfigText(testsupport::DrawStation(seed, false, wide).text, CLog::kError);
            ASSERT_TRUE(r.running) << "seed " << seed << (wide ? " (wide)" : "") << "\n" << r.Dump();
        }
    }
}

// With a switch box offered, a station loads too, or is refused only for the switch's slots
// (its run then goes without the box); a good share of them gets one.
TEST(CAntennaList_Invariant, EveryDrawnSwitchStationLoads) {
    for (const bool wide : {false, true}) {
        int boxes = 0;
        for (unsigned seed = 1; seed <= 300; ++seed) {
            const testsupport::DrawnStation s = testsupport::DrawStation(seed, true, wide);
            if (s.relayAntennas.empty()) continue;
            const testsupport::LoadResult r = testsupport::LoadConfigText(s.text, CLog::kError);
            if (r.HasSubstring("Too many unique antennas assigned to ZEVO switch 1")) continue;
            ASSERT_TRUE(r.running) << "seed " << seed << (wide ? " (wide)" : "") << "\n" << r.Dump();
            ++boxes;
        }
        EXPECT_GE(boxes, 50) << (wide ? "wide" : "");
    }
}

// Each promise the safety check knows, broken by placing radios on antennas directly (as no
// selection would), is reported under its own kind, and a state that keeps them all is not.
TEST(CAntennaList_Invariant, SafetyFaultsAreReportedByKind) {
    const std::vector<enginetest::StationRadio> all = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 5}};
    auto a20 = [&all](int id, const std::string& extra = "") { return Ant(id, extra, {{14000, 14350, all}}); };
    // 1 carries one radio at a time, 2 receives only, 3 transmits only, 4 serves 1/1 alone, 5
    // and 6 conflict, 7 and 8 change fast; 1/3 is the sub-receiver of 1/1, 2/5 the active
    // alternate receiver of 2/1.
    const std::string station = Station(
        {a20(1, ", \"Conflicts\": [1]"), a20(2, ", \"RXOnly\": true"), a20(3, ", \"TXOnly\": true"),
         Ant(4, "", {{14000, 14350, {{1, 1}}}}), a20(5, ", \"Conflicts\": [6]"), a20(6, ", \"Conflicts\": [5]"),
         a20(7, ", \"Fast\": [8]"), a20(8, ", \"Fast\": [7]"), a20(9)},
        {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 2), Radio(1, 3),
         Radio(2, 1, ", \"AltReceiver\": 5, \"AltActive\": [{\"Station\": 2, \"Radio\": 5}]"), Radio(2, 5)});
    struct On {
        int station, radio, tx, rx;  // antenna IDs, 0 for none
    };
    struct Case {
        const char* name;
        std::vector<On> radios;
        std::set<std::string> kinds;
    };
    const Case cases[] = {
        {"every promise kept", {{1, 1, 7, 8}, {1, 2, 9, 9}, {1, 3, 0, 8}, {2, 1, 8, 8}, {2, 5, 0, 7}}, {}},
        {"two radios on an antenna that conflicts with itself", {{1, 1, 1, 1}, {1, 2, 1, 1}}, {"conflict"}},
        {"two radios on antennas that conflict with each other", {{1, 1, 5, 5}, {1, 2, 6, 6}}, {"conflict"}},
        {"transmitting on a receive-only antenna", {{1, 1, 2, 2}}, {"tx-on-rxonly"}},
        {"receiving on a transmit-only antenna", {{1, 1, 3, 3}}, {"rx-on-txonly"}},
        {"an antenna that does not serve the radio", {{1, 2, 4, 4}}, {"not-served"}},
        {"apart without a fast transition", {{1, 1, 7, 9}}, {"tx-rx-not-fast"}},
        {"a sub-receiver transmitting", {{1, 3, 9, 9}}, {"receiver-has-tx"}},
        {"a sub-receiver apart from the transmit antenna", {{1, 1, 9, 9}, {1, 3, 0, 7}}, {"sub-rx-vs-main-tx"}},
        {"a sub-receiver on the transmit antenna itself", {{1, 1, 9, 9}, {1, 3, 0, 9}}, {}},
        {"an alternate receiver apart from the receive antenna", {{2, 1, 9, 9}, {2, 5, 0, 7}}, {"alt-rx-vs-main-rx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::LoadResult r = testsupport::LoadConfigText(station, CLog::kError);
        ASSERT_TRUE(r.running) << r.Dump();
        for (const On& on : c.radios) {
            CRadio* radio = theRadios.Find(on.station, on.radio);
            radio->SetTXAntenna(on.tx ? theAntennas.FindByID(on.tx) : nullptr);
            radio->SetRXAntenna(on.rx ? theAntennas.FindByID(on.rx) : nullptr);
        }
        std::set<std::string> kinds;
        for (const testsupport::Fault& f : testsupport::FindSafetyFaults()) kinds.insert(f.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

// Runs on drawn stations up to a step after which, once, two radios were on conflicting
// antennas, a receiver was beside its main radio without a fast transition, or a press shown
// available did not stay (the engine's last safety check, which mends the first two before
// anyone sees them, counts as a fault of its own here).
TEST(CAntennaList_Invariant, DrawnStationsHoldThroughStepsThatOnceFailed) {
    const OnceFailed cases[] = {
        // An electrical rotator turns a shared system; an out-of-band radio takes antennas in
        // the refresh after it, where its alternate receiver may no longer listen.
        {"a receiver left unsuited inside a refresh", 1, 49},
        // A split of a shared system: a user placed first counted in the refresh after it.
        {"a split's refresh before the user placed forgets the system", 4, 795},
        // A split whose users a refresh moved off the system while the holds were dropped.
        {"a split's users placed after their holds were dropped", 25, 1155},
        // A split that cannot place a user re-evaluates the others among out-of-band radios.
        {"a split that runs out of candidates", 68, 476},
        // A radio's press, then an alternate receiver of another radio re-selecting on a
        // shared member of a split system: the pressing radio was taken for one of its users.
        {"a plain member of a split system taken for a shared one", 437, 15},
        // Radios that keep moving each other in the refresh (out of band and an alternate
        // receiver, each leaving the other out).
        {"a refresh that stops while radios still move", 202, 525},
        // An inhibit buss removed: shared transmit antennas were shared no more.
        {"an inhibit removed between radios sharing a transmit antenna", 618, 1839},
        // An alternate receiver's press against another alternate receiver in its way.
        {"an alternate receiver's press stands in the refresh", 1, 377},
        // A press whose refresh moved the pressing radio aside to alternates.
        {"the pressing radio is not moved aside after its press", 158, 35},
        // A radio in the way moved aside to an alternate its own receiver may not listen beside.
        {"an alternate receiver moved aside keeps its rule beside its main radio", 1, 501},
        {"a sub-receiver moved aside keeps its rule beside its main radio", 58, 1371},
    };
    RunOnceFailed(cases, testsupport::EngineRandomRun::Station::Drawn);
}

// Drawn stations with their main radios on a switch box: after every command the server's
// switch driver writes, the box (the Emulator's firmware) connects no two ports to antennas that
// conflict.
TEST(CAntennaList_Invariant, SwitchBoxNeverConnectsConflictingAntennas) {
    // Each reaches a transmit request judged against another port's receive request that the
    // same pass then refused: that port still listened on an antenna the transmit one
    // conflicts with.
    const OnceFailed cases[] = {
        {"a transmit grant beside a refused receive request, two radios of one station", 71, 120},
        {"a grant in the pass of a receive command, beside a refused receive request", 84, 460},
        {"a transmit grant beside a refused receive request", 145, 760},
        {"a transmit grant beside a refused receive request, on a larger station", 166, 1890},
    };
    RunOnceFailed(cases, testsupport::EngineRandomRun::Station::Drawn, "box-conflict:");
}

// Drawn stations whose antennas have persistent relays: once the box grants a port's antenna,
// the other side of the port gets that antenna's persistent relays and keeps what it holds.
TEST(CAntennaList_Invariant, SwitchBoxGetsPersistentRelaysAndKeepsWhatItHolds) {
    using Drawn = testsupport::EngineRandomRun;
    // At rest each side holds exactly the persistent relays of the other side's antenna.
    const OnceFailed persistent[] = {
        {"a new transmit antenna while the receive command stays as it was", 469, 6},
        {"a new transmit antenna on a station of two radios a port", 100, 13},
        {"a receive grant of a main radio's and its sub-receiver's pair", 188, 49},
        {"a receive grant of a pair, then a receive antenna without persistent relays", 169, 31},
    };
    RunOnceFailed(persistent, Drawn::Station::Drawn, "box-persistent:");
    // The re-sent command keeps the sub-receiver's antenna and the pair's entry.
    const OnceFailed stale[] = {
        {"the main radio without a receive antenna beside its sub-receiver's", 277, 204},
        {"a receive command re-sent without the sub-receiver's antenna", 295, 172},
    };
    RunOnceFailed(stale, Drawn::Station::Drawn, "box-stale:");
    // Nor does it carry the sub-receiver's relays where the command did not: once the
    // sub-receiver moves, its old antenna stays connected until the next command.
    const OnceFailed conflict[] = {
        {"a re-sent transmit command with the sub-receiver's relays, beside a receive antenna", 279, 249},
        {"a re-sent transmit command with the sub-receiver's relays, beside a radio taking both sides", 412, 1223},
    };
    RunOnceFailed(conflict, Drawn::Station::Drawn, "box-conflict:");
}

// And at rest the box grants each port what the State shows for its radio and its
// sub-receiver, and holds no request back. Both broke where a main radio had no receive antenna
// while its sub-receiver had one: the driver took that for a pair missing from the switch
// table and sent nothing for the port, which kept its old antennas and held back other ports'
// requests that conflict with them. (A pair the table really leaves out no longer comes this
// far: the engine does not select it for a radio on a switch port.)
TEST(CAntennaList_Invariant, SwitchBoxHoldsWhatTheStateShows) {
    using Drawn = testsupport::EngineRandomRun;
    const OnceFailed stale[] = {
        {"the main radio without a receive antenna beside its sub-receiver's", 14, 300},
        {"the main radio without a receive antenna, another station", 92, 300},
    };
    RunOnceFailed(stale, Drawn::Station::Drawn, "box-stale:");
    const OnceFailed held[] = {
        {"a stale port holds another port's request back", 14, 300},
        {"a stale port holds another port's request back, on another station", 23, 300},
    };
    RunOnceFailed(held, Drawn::Station::Drawn, "box-held:");
}

}  // namespace
