// Random runs on a station with every sharing rule, checking after every step that no two
// radios in band are on conflicting antennas and that every button tells the truth. (The long
// run is bench/engine_invariant; this is its short form.)
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/EngineInvariant.h"
#include "server/testsupport/EngineRandomRun.h"

namespace {

constexpr int kSteps = 2500;

// Runs the seed's steps, failing at the first step after which something does not hold.
void RunHolding(unsigned seed, int steps) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testsupport::EngineRandomRun run(seed, testsupport::EngineRandomRun::Station::Template);
    ASSERT_TRUE(run.Loaded()) << run.LoadLog();
    std::deque<std::string> recent;   // the steps that led here, for the failure message
    for (int step = 0; step < steps; ++step) {
        recent.push_back(std::to_string(step) + ": " + run.Step());
        if (recent.size() > 8) recent.pop_front();
        const std::string faults = run.Check();
        if (!faults.empty()) {
            std::string shown;
            for (const std::string& s : recent) shown += "  " + s + "\n";
            FAIL() << faults << "after the steps\n" << shown;
        }
    }
}

TEST(CAntennaList_Invariant, HoldsAfterEveryStepOfRandomRuns) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) RunHolding(seed, kSteps);
}

// Long runs up to a step that once broke a promise, each named by what it reaches.
TEST(CAntennaList_Invariant, HoldsThroughStepsThatOnceFailed) {
    struct Case {
        const char* what;
        unsigned seed;
        int steps;
    };
    const Case cases[] = {
        // An out-of-band main radio clicks (both sides) an antenna it may transmit on only through
        // one equivalent alternate and receive on only through another: the transmit side is taken.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunHolding(c.seed, c.steps);
    }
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
