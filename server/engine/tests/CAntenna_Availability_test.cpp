// What a radio's buttons show (0 unavailable, 1 available, 2 selected), the antenna queries
// behind it, and what follows a committed selection.
#include <gtest/gtest.h>

#include "server/engine/tests/EngineHarness.h"
#include "server/testsupport/EngineInvariant.h"

using namespace enginetest;

namespace {

const std::vector<StationRadio> kBoth = {{1, 1}, {1, 2}};
std::string A20(int id, const std::string& extra = "") { return Ant(id, extra, {{14000, 14350, kBoth}}); }

struct AvailCase {
    const char* name;
    int id;
    int tx, rx;
};

// 1/1 on (1, 2): 1 with a fast transition to 2; 3 plain; 4 conflicts with what 1/2 uses;
// 5 receive-only fast with 1; 6 transmit-only; 7 is an alternate of 1; 8 a combination of 1 and 3.
const AvailCase kAvail[] = {
    {"the transmit antenna", 1, 2, 1},
    {"the receive antenna", 2, 1, 2},
    {"a plain antenna usable on both sides together", 3, 1, 0},
    {"an antenna the other radio's antenna conflicts with", 4, 0, 0},
    {"receive-only with a fast transition", 5, 0, 1},
    {"transmit-only", 6, 0, 0},
    {"an alternate of the transmit antenna counts as selected", 7, 2, 0},
};

std::string AvailStation() {
    return Station({A20(1, ", \"Fast\": [2, 5], \"Alternate\": [7]"), A20(2, ", \"Fast\": [1]"), A20(3),
                    A20(4, ", \"Conflicts\": [9]"), A20(5, ", \"RXOnly\": true, \"Fast\": [1]"),
                    A20(6, ", \"TXOnly\": true"), A20(7), A20(9)},
                   Radios(2), ", \"ProtectSameBand\": false");
}

TEST(CAntenna_Availability, ButtonStatesOfOneRadio) {
    EngineHarness h(AvailStation());
    h.Freq(1, 2, 14100);
    h.Pick(1, 2, 9);
    h.Freq(1, 1, 14200);
    h.Cmd(1, 1, {{2, 2, 1}});
    h.Cmd(1, 1, {{0, 2, 2}});
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(1, 2));
    ASSERT_EQ(h.Pair(1, 2), std::make_pair(9, 9));
    for (const AvailCase& c : kAvail) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.Avail(1, 1, c.id), std::make_pair(c.tx, c.rx));
    }
}

// A side without an antenna shows what a press would give from none, except where a press
// never acts. 1/1 has the sub-receiver 1/3, 1/2 the alternate receiver 1/4 (inactive); none of
// them has a frequency. 1 and 2 plain, 3 receive-only, with fast transitions between all.
struct FromNoneCase {
    const char* name;
    std::vector<Op> ops;
    StationRadio radio;
    int id;
    int tx, rx;
};

const FromNoneCase kFromNone[] = {
    {"a radio without antennas", {}, {1, 2}, 1, 1, 1},
    {"receiving without a transmit antenna", {{'C', 1, 1, 0, 2, 3}}, {1, 1}, 1, 1, 1},
    {"its receive-only antenna", {{'C', 1, 1, 0, 2, 3}}, {1, 1}, 3, 0, 2},
    {"transmitting without a receive antenna", {{'C', 1, 1, 2, 0, 2}}, {1, 1}, 1, 1, 1},
    {"a sub-receiver never transmits", {}, {1, 3}, 1, 0, 1},
    {"an inactive alternate receiver", {}, {1, 4}, 1, 0, 0},
};

TEST(CAntenna_Availability, ASideWithoutAnAntennaShowsWhatAPressWouldGive) {
    const std::vector<StationRadio> all = {{1, 1}, {1, 2}, {1, 3}, {1, 4}};
    const std::string fast = ", \"Fast\": [1, 2, 3]";
    const std::string config =
        Station({Ant(1, fast, {{14000, 14350, all}}), Ant(2, fast, {{14000, 14350, all}}),
                 Ant(3, ", \"RXOnly\": true" + fast, {{14000, 14350, all}})},
                {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 2, ", \"AltReceiver\": 4"), Radio(1, 3), Radio(1, 4)},
                ", \"ProtectSameBand\": false");
    for (const FromNoneCase& c : kFromNone) {
        SCOPED_TRACE(c.name);
        EngineHarness h(config);
        RunOps(h, c.ops);
        EXPECT_EQ(h.Avail(c.radio.station, c.radio.radio, c.id), std::make_pair(c.tx, c.rx));
        // And a press does what the button shows.
        if (c.tx == 1) {
            h.Cmd(c.radio.station, c.radio.radio, {{1, 0, c.id}});
            EXPECT_EQ(h.TX(c.radio.station, c.radio.radio), c.id);
        }
    }
}

// A receiver listening on a shared system sees its members available for receiving only: it
// never transmits.
TEST(CAntenna_Availability, AReceiverOnASharedSystemShowsNoTransmitSide) {
    const std::vector<StationRadio> mainAndSub = {{1, 1}, {1, 3}};
    EngineHarness h(Station({Ant(41, "", {{3500, 4000, mainAndSub}}), Ant(42, "", {{3500, 4000, mainAndSub}})},
                            {Radio(1, 1, ", \"SubReceiver\": 3, \"PersistSubReceiver\": true"), Radio(1, 3)},
                            ", \"ProtectSameBand\": false, \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [41, 42],"
                            " \"SharedAntennas\": [41, 42], \"Shared\": true}]"));
    h.Freq(1, 1, 3600);
    h.Freq(1, 3, 3600);
    ASSERT_EQ(h.Pair(1, 3), std::make_pair(-1, 41));
    EXPECT_EQ(h.Avail(1, 3, 41), std::make_pair(0, 2));
    EXPECT_EQ(h.Avail(1, 3, 42).first, 0);
    EXPECT_EQ(h.Avail(1, 1, 42).first, 1);
}

// What stands in for an antenna does not change what a press on its button does.
TEST(CAntenna_Availability, AStandInGivesNoSideThePressedAntennaCannotTake) {
    // 1/1 on 1. 2 is receive-only and disabled; its alternate 3 may transmit. A transmit press
    // on 2 is ignored (receive-only), so its transmit cell is 0; receiving goes to 3.
    EngineHarness h(Station({A20(1, ", \"Fast\": [2, 3]"), A20(2, ", \"RXOnly\": true, \"Alternate\": [3]"),
                             A20(3, ", \"Fast\": [1]")},
                            Radios(1)));
    h.Freq(1, 1, 14100);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    theAntennas.FindByID(2)->SetEnabled(false);
    EXPECT_EQ(h.Avail(1, 1, 2), std::make_pair(0, 1));
    h.Cmd(1, 1, {{0, 1, 2}});
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 3));
}

// An alternate receiver's pick that could be had only by moving its main radio onto an
// antenna without a fast transition to it is not available: the refresh would take it away.
TEST(CAntenna_Availability, AReceiversPickMustSuitWhereItsMainRadioIsMoved) {
    // 1/1 (alternate receiver 1/3) on 1, which conflicts with 2; 4 is 1's equivalent alternate
    // for 1/1 but has no fast transition to 2.
    const std::vector<StationRadio> main = {{1, 1}}, alt = {{1, 3}};
    EngineHarness h(Station({Ant(1, ", \"Conflicts\": [2], \"Fast\": [2], \"Alternate\": [4]", {{14000, 14350, main}}),
                             Ant(2, ", \"Conflicts\": [1], \"Fast\": [1]", {{14000, 14350, alt}}),
                             Ant(4, "", {{14000, 14350, main}})},
                            {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 3)}, ", \"ProtectSameBand\": false"));
    h.Freq(1, 1, 14100);
    h.Freq(1, 3, 14100);
    h.R(1, 1)->AddAltActive({h.R(1, 1)});
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    EXPECT_EQ(h.Avail(1, 3, 2), std::make_pair(0, 0));
    h.Cmd(1, 3, {{0, 1, 2}});
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    EXPECT_NE(h.RX(1, 3), 2);
}

TEST(CAntenna_Availability, BlockedRadioShowsNothing) {
    EngineHarness h(Station({A20(1), A20(2)}, Radios(2)));
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14200);
    ASSERT_TRUE(h.R(1, 2)->IsSameBandBlocked());
    for (int id : {1, 2}) EXPECT_EQ(h.Avail(1, 2, id), std::make_pair(0, 0));
}

TEST(CAntenna_Queries, BandLimitsJoinOverlappingRanges) {
    const std::vector<StationRadio> one = {{1, 1}};
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, one}, {14300, 14500, one}, {14600, 14700, one}}),
                             Ant(2, "", {{3500, 3800, one}, {7000, 7200, one}})},
                            Radios(1)));
    int32_t lower = -1, upper = -1;
    theAntennas.FindByID(1)->GetBandLimits(*h.R(1, 1), 14100, lower, upper);
    EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(14000, 14500));
    theAntennas.FindByID(1)->GetBandLimits(*h.R(1, 1), 10000, lower, upper);
    EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(0, 0));
    EXPECT_EQ(theAntennas.FindByID(2)->FindServingRange(*h.R(1, 1), 5300), 0);
    EXPECT_FALSE(theAntennas.FindByID(2)->ServesRadio(*h.R(1, 1), 5300));
    EXPECT_TRUE(theAntennas.FindByID(2)->ServesRadio(*h.R(1, 1), 0));
}

struct HistoryCase {
    const char* name;
    int firstLower, firstUpper;   // the band remembered first (on antenna 1)
    int secondLower, secondUpper; // then this one (on antenna 2)
    std::vector<std::pair<int, int>> nodes;   // the history from its head
};

const HistoryCase kHistory[] = {
    {"an overlapping band trims the older node", 14000, 14150, 14100, 14350, {{14100, 14350}, {14000, 14099}}},
    {"a band inside an older node leaves it as it is", 14000, 14350, 14100, 14200, {{14100, 14200}, {14000, 14350}}},
    {"an older node inside the band takes it over", 14100, 14200, 14000, 14350, {{14000, 14350}}},
};

TEST(CAntennaList_Freq, HistoryNodesAreTrimmedOrTakenOver) {
    const std::vector<StationRadio> one = {{1, 1}};
    for (const HistoryCase& c : kHistory) {
        SCOPED_TRACE(c.name);
        EngineHarness h(Station({Ant(1, "", {{c.firstLower, c.firstUpper, one}}),
                                 Ant(2, "", {{c.secondLower, c.secondUpper, one}}), Ant(3, "", {{7000, 7300, one}})},
                                Radios(1)));
        h.Freq(1, 1, c.firstLower + 10);
        h.Freq(1, 1, 7100);           // remembers the first band
        h.Pick(1, 1, 3);
        h.Freq(1, 1, c.secondLower + 1);
        h.Pick(1, 1, 2);
        h.Freq(1, 1, 7050);           // remembers the second band
        std::vector<std::pair<int, int>> nodes;
        for (const CAntennaHistory* n = theAntennas.GetHistory(CAntennaList::History::Main); n && nodes.size() < 10;
             n = n->next)
            if (n->lower >= 14000) nodes.push_back({n->lower, n->upper});
        EXPECT_EQ(nodes, c.nodes);
    }
}

TEST(CAntennaList_Engine, CommittedSelectionsTellTheFunctionsAndTrialsDoNot) {
    EngineHarness h(AvailStation());
    h.Freq(1, 1, 14200);
    h.seams.Reset();
    for (int id : {1, 2, 3, 4, 5, 6, 7}) h.Avail(1, 1, id);
    EXPECT_EQ(h.seams.commits, 0);
    h.Pick(1, 1, 3);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(3, 3));
    EXPECT_GE(h.seams.commits, 1);
}

TEST(CAntennaList_Select, OverrideDisplacesTheOtherRadioToItsPreviousAntennas) {
    EngineHarness h(Station({A20(1, ", \"Conflicts\": [1]"), A20(2), A20(3, ", \"Conflicts\": [1], \"Overrides\": [1]")},
                            Radios(2), ", \"ProtectSameBand\": false"));
    h.Freq(1, 1, 14100);
    h.Pick(1, 1, 2);
    h.Pick(1, 1, 1);   // previous antennas of 1/1: 2
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    h.Freq(1, 2, 14200);
    ASSERT_EQ(h.Pair(1, 2), std::make_pair(2, 2));
    h.Pick(1, 2, 3);
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(3, 3));
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(2, 2));
}

TEST(CAntennaList_Select, DisabledAntennaGivesWayToAnEnabledEquivalent) {
    EngineHarness h(Station({A20(1, ", \"Alternate\": [2]"), A20(2), A20(4)}, Radios(1)));
    h.Freq(1, 1, 14100);
    theAntennas.FindByID(1)->SetEnabled(false);
    h.Pick(1, 1, 4);
    h.Pick(1, 1, 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(2, 2));
    theAntennas.FindByID(2)->SetEnabled(false);
    h.Pick(1, 1, 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(2, 2));   // refused: no enabled equivalent left
}

}  // namespace

namespace {

TEST(CAntennaList_Select, RadiosFollowEachOtherInASharedSystem) {
    // 41 and 42 are the two directions of one shared system: whoever comes second joins the
    // first, and when one moves the other follows.
    EngineHarness h(Station({Ant(41, ", \"Conflicts\": [42]", {{3500, 4000, kBoth}}),
                             Ant(42, ", \"Conflicts\": [41]", {{3500, 4000, kBoth}}),
                             Ant(43, "", {{3500, 4000, kBoth}})},
                            Radios(2),
                            ", \"ProtectSameBand\": false, \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [41, 42],"
                            " \"SharedAntennas\": [41, 42], \"Shared\": true}]"));
    h.Freq(1, 1, 3600);
    h.Pick(1, 1, 42);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(42, 42));
    h.Freq(1, 2, 3700);   // its first choice would be 41: it joins 1/1 on 42 instead
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(42, 42));
    h.Pick(1, 2, 41);     // 1/2 turns the system: 1/1 follows
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(41, 41));
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(41, 41));
    for (int station_radio : {1, 2}) {
        const CRadio* r = h.R(1, station_radio);
        EXPECT_FALSE(r->GetTXAntenna() && r->IsTXHeld()) << "a hold was left behind";
        EXPECT_FALSE(r->GetRXAntenna() && r->IsRXHeld()) << "a hold was left behind";
    }
    h.Pick(1, 2, 43);   // leaving the system is free
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(43, 43));
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(41, 41));
}

}  // namespace

namespace {

TEST(CAntennaList_Select, OverrideDegradesADisplacedCombinationToItsLargestUsablePart) {
    // 1/1 is on 22 (3 + 4 + 5); 9 overrides 22 and conflicts with it and with 5, so 1/1 falls
    // back to the first part without 5 that exists: 23 (3 + 4).
    EngineHarness h(Station({A20(3), A20(4), A20(5), A20(22, ", \"InUse\": [3, 4, 5]"), A20(23, ", \"InUse\": [3, 4]"),
                             A20(24, ", \"InUse\": [4, 5]"), A20(9, ", \"Conflicts\": [5, 22, 24], \"Overrides\": [22]")},
                            Radios(2), ", \"ProtectSameBand\": false"));
    h.Freq(1, 1, 14100);
    h.Pick(1, 1, 22);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(22, 22));
    h.Freq(1, 2, 14200);
    h.Pick(1, 2, 9);
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(9, 9));
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(23, 23));
}

}  // namespace

namespace {

// A button whose antenna another radio is in the way of shows available when that radio can
// move to an equivalent alternate. 1/1 has the sub-receiver 1/3, which has no transmit antenna;
// 2/1 is a third radio. Antenna 5 conflicts with 1, its alternate 6 does not; 7 conflicts with 6.
struct MoveAsideCase {
    const char* name;
    int subOn;        // 1/3's receive antenna
    int thirdOn;      // 2/1's antenna (0: none)
    std::pair<int, int> button1;   // what 1/2's button of antenna 1 shows
};

const MoveAsideCase kMoveAside[] = {
    {"a receiver in the way moves to the alternate", 5, 0, {1, 0}},
    {"the alternate is blocked by another radio", 5, 7, {0, 0}},
    {"nothing in the way", 6, 0, {1, 0}},
};

TEST(CAntenna_Availability, ARadioInTheWayMovesToItsAlternateAsTheSelectionWould) {
    const std::vector<StationRadio> all = {{1, 1}, {1, 2}, {1, 3}, {2, 1}};
    auto ant = [&](int id, const std::string& extra) { return Ant(id, extra, {{14000, 14350, all}}); };
    for (const MoveAsideCase& c : kMoveAside) {
        SCOPED_TRACE(c.name);
        EngineHarness h(Station({ant(1, ", \"Conflicts\": [5]"), ant(2, ""), ant(3, ""), ant(4, ""),
                                 ant(5, ", \"Alternate\": [6]"), ant(6, ", \"Conflicts\": [7]"), ant(7, "")},
                                {Radio(1, 1, ", \"SubReceiver\": 3, \"PersistSubReceiver\": true"), Radio(1, 2),
                                 Radio(1, 3), Radio(2, 1)},
                                ", \"ProtectSameBand\": false"));
        h.Freq(1, 1, 14100);
        h.Freq(1, 3, 14150);
        h.Freq(1, 2, 14200);
        h.Freq(2, 1, 14250);
        h.Pick(1, 1, 2);
        h.Pick(1, 2, 3);
        h.Pick(2, 1, c.thirdOn ? c.thirdOn : 4);
        h.Pick(1, 3, c.subOn);
        ASSERT_EQ(h.RX(1, 3), c.subOn);
        ASSERT_EQ(h.Pair(1, 2), std::make_pair(3, 3));
        EXPECT_EQ(h.Avail(1, 2, 1), c.button1);
        for (int i = 0; i < theRadios.GetCount(); ++i)
            EXPECT_EQ(testsupport::FindButtonMismatch(*theRadios.GetAt(i)), "");
    }
}

}  // namespace
