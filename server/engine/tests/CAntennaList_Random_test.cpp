// Long random runs of frequency changes and operator commands on a mid-size station, checking
// after every step what must always hold: client updates are released, no shared-system hold is
// left behind, every radio's antennas serve it and may be used together, and the rotator users
// match the committed selections.
#include <gtest/gtest.h>

#include <random>

#include "server/engine/tests/EngineHarness.h"

using namespace enginetest;

namespace {

// Ten radios in all: these eight main radios (stations 1 to 4, radios 1 and 2), plus 1/3 and 2/3
// added in RandomStation; the random steps draw from kRadioCount + 2.
constexpr int kRadioCount = 8;
constexpr int kAntennaCount = 60;
constexpr int kRotators = 4;
// Each row holds a band's lower and upper edge in kHz. Antenna a lands on row (a / 3) %
// kBandCount.
constexpr int kBands[][2] = {{3500, 4000}, {7000, 7300}, {14000, 14350}, {21000, 21450}};
constexpr int kBandCount = 4;

std::string RandomStation(bool protectSameBand) {
    std::vector<StationRadio> all;
    for (int r = 0; r < kRadioCount; ++r) all.push_back({r / 2 + 1, r % 2 + 1});
    all.push_back({1, 3});   // sub-receiver of 1/1
    all.push_back({2, 3});   // alternate receiver of 2/1
    std::vector<std::string> antennas;
    for (int a = 0; a < kAntennaCount; ++a) {
        const int id = a + 1;
        const int band = (a / 3) % kBandCount;
        std::string extra = ", \"Rotator\": " + std::to_string(a % kRotators + 1);
        // Antennas come in groups of three consecutive IDs on one band. For example, a = 7 gives
        // group 6, so ID 8 conflicts with and is fast to 7, 8 and 9, on band (7 / 3) % 4 = 2,
        // which is 14000 to 14350.
        const int group = a / 3 * 3;   // three antennas that conflict, with fast transitions
        extra += ", \"Conflicts\": [" + std::to_string(group + 1) + ", " + std::to_string(group + 2) + ", " +
                 std::to_string(group + 3) + "]";
        extra += ", \"Fast\": [" + std::to_string(group + 1) + ", " + std::to_string(group + 2) + ", " +
                 std::to_string(group + 3) + "]";
        // The alternate is twelve IDs up, four groups on, so it is on the same band: ID 1 (band 0)
        // gets 13, and (12 / 3) % 4 = 0. Only the first six of every twelve get one, and none past
        // ID 48.
        if (a + 12 < kAntennaCount && a % 12 < 6) extra += ", \"Alternate\": [" + std::to_string(id + 12) + "]";
        if (a % 10 == 4) extra += ", \"RXOnly\": true";
        if (a % 10 == 7) extra += ", \"Overrides\": [" + std::to_string(group + 1) + "]";
        // Only a = 29, 44 and 59 qualify, which are IDs 30, 45 and 60, each naming the antennas 12
        // and 24 IDs below it.
        if (a % 15 == 14 && a >= 24) extra += ", \"InUse\": [" + std::to_string(id - 12) + ", " + std::to_string(id - 24) + "]";
        antennas.push_back(Ant(id, extra, {{kBands[band][0], kBands[band][1], all}}));
    }
    std::vector<std::string> radios;
    // Index 0 (1/1) gets sub-receiver 3 and index 2 (2/1) gets alternate receiver 3, matching the
    // two extra radios pushed after the loop.
    for (int r = 0; r < kRadioCount; ++r)
        radios.push_back(Radio(r / 2 + 1, r % 2 + 1, r == 0 ? ", \"SubReceiver\": 3" : r == 2 ? ", \"AltReceiver\": 3" : ""));
    radios.push_back(Radio(1, 3));
    radios.push_back(Radio(2, 3));
    std::string rotators = ", \"Rotators\": [";
    for (int i = 0; i < kRotators; ++i)
        rotators += (i ? ", " : "") + std::string("{\"ID\": ") + std::to_string(i + 1) + ", \"Control\": \"Test\"}";
    return Station(antennas, radios,
                   rotators + "], \"ProtectSameBand\": " + (protectSameBand ? "true" : "false"));
}

void CheckInvariants(const EngineHarness& h) {
    EXPECT_EQ(h.seams.deferDepth, 0);
    // Indexed by GetRotatorIndex directly, so every index met must stay below kRotators.
    std::vector<int> users(kRotators, 0);
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* r = theRadios.GetAt(i);
        SCOPED_TRACE("radio " + std::to_string(i));
        const CAntenna* t = r->GetTXAntenna();
        const CAntenna* x = r->GetRXAntenna();
        if (r->IsSameBandBlocked()) { EXPECT_TRUE(!t && !x) << "a blocked radio keeps no antennas"; }
        EXPECT_FALSE(t && r->IsTXHeld());
        EXPECT_FALSE(x && r->IsRXHeld());
        if (t) {
            EXPECT_TRUE(t->ServesRadio(*r, 0));
            EXPECT_FALSE(t->IsRXOnly());
        }
        if (x) {
            EXPECT_TRUE(x->ServesRadio(*r, 0));
            EXPECT_FALSE(x->IsTXOnly());
        }
        // Two different antennas on one radio need a fast transition between them; one antenna on
        // both sides needs none.
        if (t && x && t != x) { EXPECT_TRUE(theAntennas.IsFast(t->GetIndex(), x->GetIndex())); }
        std::vector<CAntenna*> parts;
        // TX and RX are counted separately, so a radio using one antenna for both sides adds to
        // that antenna's rotator from each side; the totals must equal what the list reports per
        // rotator.
        for (const CAntenna* a : {t, x}) {
            if (!a) continue;
            a->GetSelfAndComponents(parts);
            for (const CAntenna* p : parts)
                if (p->GetRotatorIndex() >= 0) ++users[p->GetRotatorIndex()];
        }
    }
    for (int i = 0; i < kRotators; ++i) EXPECT_EQ(theAntennas.GetRotatorUsers(i), users[i]) << "rotator " << i;
}

TEST(CAntennaList_Random, InvariantsHoldThroughLongRuns) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Odd seeds build the station with ProtectSameBand on, even seeds with it off.
        EngineHarness h(RandomStation(seed % 2 == 1));
        std::mt19937 rng(seed);
        // Draws 0 to n - 1 from the seeded generator, so each seed replays the same steps.
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 5000; ++step) {
            // Below kRadioCount the index maps like the station's radios (index 5 is 3/2); 8 and 9
            // are 1/3 and 2/3.
            const int radio = pick(kRadioCount + 2);
            const int station = radio < kRadioCount ? radio / 2 + 1 : radio - kRadioCount + 1;
            const int number = radio < kRadioCount ? radio % 2 + 1 : 3;
            // Values 0 to 2 set a frequency (30%), 3 to 8 send an antenna command (60%), and 9
            // takes one of the two rarer actions below.
            const int what = pick(10);
            if (what < 3) {
                const int band = pick(kBandCount + 1);   // the last "band" lies between the others
                // In band, the frequency runs from the lower edge to one below the upper, so band
                // 1 gives 7000 to 7299; the extra band gives 10100 to 10199, which no antenna
                // covers.
                const int f = band == kBandCount ? 10100 + pick(100) : kBands[band][0] + pick(kBands[band][1] - kBands[band][0]);
                h.Freq(station, number, f);
            } else if (what < 9) {
                const int codes[] = {1, 2, 3, 4, 0};
                // Two codes drawn from 0 to 4 and any antenna ID from 1 to 60, including ones off
                // this radio's band.
                h.Cmd(station, number, {{codes[pick(5)], codes[pick(5)], 1 + pick(kAntennaCount)}});
            } else if (pick(3) == 0) {
                CRadio* main = h.R(2, 1);   // the alternate receiver comes and goes
                if (main->IsAltActive()) main->RemoveAltActive({main});
                else main->AddAltActive({main});
            } else {
                int32_t tx, rx;
                // The tx and rx results are dropped; the step checks that the query alters nothing
                // the invariants cover.
                theAntennas.GetAt(pick(kAntennaCount))->GetAvailability(*h.R(station, number), tx, rx);
            }
            CheckInvariants(h);
            // The first failing step ends the whole test, later seeds included, so one broken
            // state is not reported thousands of times.
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "after step " << step;
                return;
            }
        }
    }
}

}  // namespace
