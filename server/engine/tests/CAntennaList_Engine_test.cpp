// The selection engine driven as a station would drive it: frequencies from the loggers and
// "Antenna" commands from the operators, with each radio's antennas read back afterwards.
#include <gtest/gtest.h>

#include "server/engine/tests/EngineHarness.h"
#include "server/testsupport/EngineInvariant.h"

using namespace enginetest;

namespace {

const std::string kNoProtect = ", \"ProtectSameBand\": false";

// Two bands: antennas on 20 m (14000-14350) and 40 m (7000-7300), two radios at one station.
const std::vector<StationRadio> kBoth = {{1, 1}, {1, 2}};
std::string A20(int id, const std::string& extra = "") { return Ant(id, extra, {{14000, 14350, kBoth}}); }
std::string A40(int id, const std::string& extra = "") { return Ant(id, extra, {{7000, 7300, kBoth}}); }

const Case kCases[] = {
    {"first frequency selects the lowest-ID plain antenna",
     Station({A20(5), A20(3, ", \"RXOnly\": true"), A20(4), A20(2, ", \"NoSelect\": true"), A40(1)}, Radios(2),
             kNoProtect),
     {{'F', 1, 1, 14100}},
     {{1, 1, 4, 4}, {1, 2, -1, -1}}},
    {"a self-conflicting antenna goes to the second radio's next choice",
     Station({A20(1, ", \"Conflicts\": [1]"), A20(2)}, Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'C', 1, 2, 2, 2, 1}},
     {{1, 1, 1, 1}, {1, 2, 2, 2}}},
    {"without the self-conflict both radios use the antenna",
     Station({A20(1), A20(2)}, Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 1, 1}, {1, 2, 1, 1}}},
    {"the radio in the way moves to an equivalent alternate",
     Station({A20(1, ", \"Conflicts\": [1, 3], \"Alternate\": [2]"), A20(2, ", \"Conflicts\": [2]"),
              A20(3, ", \"Conflicts\": [1, 3]")},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'C', 1, 2, 2, 2, 3}},
     {{1, 1, 2, 2}, {1, 2, 3, 3}}},
    {"without an alternate the radio in the way stays and the command is refused",
     Station({A20(1, ", \"Conflicts\": [1, 3]"), A20(2, ", \"Conflicts\": [2]"), A20(3, ", \"Conflicts\": [1, 3]")},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'C', 1, 2, 2, 2, 3}},
     {{1, 1, 1, 1}, {1, 2, 2, 2}}},
    {"receive on another antenna with a fast transition",
     Station({A20(1, ", \"Fast\": [2]"), A20(2, ", \"Fast\": [1]"), A20(3)}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 0, 2, 2}},
     {{1, 1, 1, 2}}},
    {"receive on another antenna without a fast transition is refused",
     Station({A20(1, ", \"Fast\": [2]"), A20(2, ", \"Fast\": [1]"), A20(3)}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 0, 2, 2}, {'C', 1, 1, 0, 2, 3}},
     {{1, 1, 1, 2}}},
    {"shared transmit antennas between radios that inhibit each other",
     Station({A20(6, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [7], \"Fast\": [7, 10, 11]"),
              A20(7, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [6], \"Fast\": [6, 10, 11]"),
              A20(10, ", \"RXOnly\": true, \"Fast\": [6, 7]"), A20(11, ", \"RXOnly\": true, \"Fast\": [6, 7]")},
             {Radio(1, 1, ", \"Always\": [{\"Station\": 1, \"Radio\": 2}]"),
              Radio(1, 2, ", \"Always\": [{\"Station\": 1, \"Radio\": 1}]")},
             kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'C', 1, 2, 2, 2, 7}, {'C', 1, 2, 0, 2, 11}},
     {{1, 1, 6, 10}, {1, 2, 7, 11}}},
    {"shared transmit antennas refused between radios that do not inhibit each other",
     Station({A20(6, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [7], \"Fast\": [7, 10, 11]"),
              A20(7, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [6], \"Fast\": [6, 10, 11]"),
              A20(10, ", \"RXOnly\": true, \"Fast\": [6, 7]"), A20(11, ", \"RXOnly\": true, \"Fast\": [6, 7]")},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'C', 1, 2, 2, 2, 7}},
     {{1, 1, 6, 10}, {1, 2, 6, 10}}},
    {"same-band protection blocks the second radio until the first leaves the band",
     Station({A20(1), A40(2)}, Radios(2)),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 1, 1}, {1, 2, -1, -1}}},
    {"same-band protection: the block ends when the protecting radio leaves",
     Station({A20(1), A40(2)}, Radios(2)),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'F', 1, 1, 7100}},
     {{1, 1, 2, 2}, {1, 2, 1, 1}}},
    {"same-band protection off lets both radios on the band",
     Station({A20(1), A40(2)}, Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 1, 1}, {1, 2, 1, 1}}},
    {"band memory brings back the antennas of the band",
     Station({A20(1, ", \"Fast\": [3]"), A40(2), A20(3, ", \"Fast\": [1]")}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 0, 2, 3}, {'F', 1, 1, 7100}, {'F', 1, 1, 14200}},
     {{1, 1, 1, 3}}},
    {"a NoHistory antenna keeps its band out of the memory",
     Station({A20(1, ", \"Fast\": [3]"), A40(2), A20(3, ", \"Fast\": [1], \"NoHistory\": true")}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 0, 2, 3}, {'F', 1, 1, 7100}, {'F', 1, 1, 14200}},
     {{1, 1, 1, 1}}},
    {"out of band: the antenna whose range ends nearest",
     Station({A20(1), A40(2)}, Radios(1)),
     {{'F', 1, 1, 10100}},
     {{1, 1, 2, 2}}},
    {"transmit-only with receive-only when no plain antenna serves",
     Station({A20(1, ", \"TXOnly\": true, \"Fast\": [2]"), A20(2, ", \"RXOnly\": true, \"Fast\": [1]")}, Radios(1)),
     {{'F', 1, 1, 14100}},
     {{1, 1, 1, 2}}},
    {"receive follows transmit",
     Station({A20(1, ", \"Fast\": [3]"), A20(3, ", \"Fast\": [1]"), A20(5)}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 0, 2, 3}, {'C', 1, 1, 0, 99, -1}},
     {{1, 1, 1, 1}}},
    {"receive follows an exclusive transmit antenna",
     Station({A20(1, ", \"Fast\": [3]"), A20(3, ", \"Fast\": [1]"), A20(5)}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 0, 2, 3}, {'C', 1, 1, 2, 99, 5}},
     {{1, 1, 5, 5}}},
    {"exclusive first: a later select in the same message is ignored",
     Station({A20(1), A20(5), A20(6)}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 2, 2, 5}, {'C', 1, 1, 1, 1, 6}},
     {{1, 1, 6, 6}}},
    {"unknown antennas and commands change nothing",
     Station({A20(1), A20(5)}, Radios(1)),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 1, 1, 77}, {'C', 1, 1, 8, 7, 5}, {'C', 1, 1, 0, 42, 5}},
     {{1, 1, 1, 1}}},
    // 1/3, the sub-receiver of 1/1, listens on 2 beside 1 (a fast transition); 1/1 moves to 3,
    // from which 2 has none: 1/3 chooses again and listens on 4.
    {"a sub-receiver chooses again when its main radio moves to a pair it may not listen beside",
     Station({Ant(1, ", \"Fast\": [2]", {{14000, 14350, {{1, 1}}}}), Ant(2, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(3, ", \"Fast\": [4]", {{14000, 14350, {{1, 1}}}}), Ant(4, ", \"Fast\": [3]", {{14000, 14350, {{1, 3}}}})},
             {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 3, 14100}, {'C', 1, 1, 2, 2, 3}},
     {{1, 1, 3, 3}, {1, 3, -1, 4}}},
};

/// Each row run on a harness of its own: the radios end where the row expects, on antennas
/// that do not conflict.
template <size_t N>
void RunTable(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h(c.config);
        RunOps(h, c.ops);
        CheckExpect(h, c.expect);
        EXPECT_EQ(testsupport::FindConflict(), "");
        // The selection itself kept the rules: the last check had nothing to mend.
        EXPECT_EQ(theAntennas.GetSafetyMoves(), 0u);
    }
}

TEST(CAntennaList_Engine, ScenariosEndOnTheExpectedAntennas) { RunTable(kCases); }

TEST(CAntennaList_Engine, UnknownAntennaAndCommandCodesAreLoggedOnce) {
    EngineHarness h(Station({A20(1, ", \"Fast\": [5]"), A20(5, ", \"Fast\": [1]")}, Radios(1)));
    h.Freq(1, 1, 14100);
    h.Cmd(1, 1, {{1, 0, 77}, {0, 2, 5}});
    EXPECT_EQ(CountLines(h, "Antenna command contained unknown antenna 77"), 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 5));   // the RX command of the next entry still applies
    h.Cmd(1, 1, {{8, 7, 5}, {0, 42, 5}, {99, 0, 5}});
    EXPECT_EQ(CountLines(h, "Unknown antenna command 8"), 1);
    EXPECT_EQ(CountLines(h, "Unknown antenna command 42"), 1);
    EXPECT_EQ(CountLines(h, "Unknown antenna command 99"), 1);
    EXPECT_EQ(CountLines(h, "Unknown antenna command 7"), 0);
}

TEST(CAntennaList_Engine, MovesInsideOneSegmentChangeNothing) {
    EngineHarness h(Station({Ant(1, "", {{14000, 14100, kBoth}, {14100, 14350, kBoth}})}, Radios(1)));
    h.Freq(1, 1, 14010);
    ASSERT_EQ(h.TX(1, 1), 1);
    h.seams.Reset();
    h.Freq(1, 1, 14020);
    EXPECT_EQ(h.R(1, 1)->GetFrequency(), 14010);
    EXPECT_EQ(h.seams.applyChanges, 0);
    EXPECT_EQ(h.seams.updates, 0);
    h.Freq(1, 1, 14100);   // an edge leaves the segment: the antennas stay, the switches hear of it
    EXPECT_EQ(h.R(1, 1)->GetFrequency(), 14100);
    EXPECT_EQ(h.seams.applyChanges, 1);
    EXPECT_EQ(h.seams.updates, 1);
    h.seams.Reset();
    h.Freq(1, 1, 0);
    EXPECT_EQ(h.seams.applyChanges + h.seams.updates, 0);
}

TEST(CAntennaList_Engine, OutOfBandRadioIsMarkedAndReturnsWhenCovered) {
    EngineHarness h(Station({A20(1), A40(2)}, Radios(1)));
    h.Freq(1, 1, 10100);
    EXPECT_TRUE(h.R(1, 1)->IsOutOfBand());
    EXPECT_EQ(h.TX(1, 1), 2);
    h.Freq(1, 1, 14100);
    EXPECT_FALSE(h.R(1, 1)->IsOutOfBand());
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
}

TEST(CAntennaList_Engine, ClientUpdatesAreHeldBackUntilTheOutermostSelectionEnds) {
    EngineHarness h(Station({A20(1, ", \"Fast\": [2]"), A20(2, ", \"Fast\": [1]")}, Radios(1)));
    h.Freq(1, 1, 14100);
    h.seams.Reset();
    h.Cmd(1, 1, {{0, 2, 2}});
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 2));
    EXPECT_EQ(h.seams.deferDepth, 0);
    EXPECT_EQ(h.seams.applyChanges, 1);
    EXPECT_EQ(h.seams.updates, 1);
    EXPECT_GE(h.seams.commits, 1);
    h.seams.Reset();
    h.Cmd(1, 1, {{0, 2, 2}});   // the same antennas again: nothing is driven or sent
    EXPECT_EQ(h.seams.applyChanges + h.seams.updates, 0);
}

TEST(CAntennaList_Engine, RefusedCommandLeavesNoTrace) {
    // Radio 1/1 on 1 (alternate 2); radio 1/2 asks for 3, which conflicts with 1 and with 2's
    // only other user: the trial moves 1/1 onto 2 and back.
    EngineHarness h(Station({A20(1, ", \"Conflicts\": [1, 3], \"Alternate\": [2]"),
                             A20(2, ", \"Conflicts\": [2, 3]"), A20(3, ", \"Conflicts\": [1, 2, 3]"), A20(4)},
                            Radios(2), kNoProtect));
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14200);
    h.ClearChanged();
    const std::string before = h.Snapshot();
    h.seams.Reset();
    h.Cmd(1, 2, {{2, 2, 3}});
    EXPECT_EQ(h.Snapshot(), before);
    EXPECT_EQ(h.seams.applyChanges, 0);
    // Asking for the availability of every button is a trial too.
    for (int id : {1, 2, 3, 4}) h.Avail(1, 2, id);
    EXPECT_EQ(h.Snapshot(), before);
}

TEST(CAntennaList_Engine, TrialMovesOfOtherRadiosLeaveRotatorUsersAlone) {
    const std::string rotators =
        ", \"Rotators\": [{\"ID\": 1, \"Control\": \"Test\"}, {\"ID\": 2, \"Control\": \"Test\"}]" + kNoProtect;
    const std::vector<StationRadio> r1 = {{1, 1}}, r2 = {{1, 2}};
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, r2}}),
                             Ant(2, ", \"Rotator\": 1, \"Alternate\": [3], \"Conflicts\": [4]", {{14000, 14350, r1}}),
                             Ant(3, ", \"Rotator\": 2", {{14000, 14350, r1}}),
                             Ant(4, ", \"Conflicts\": [2]", {{14000, 14350, r2}})},
                            Radios(2), rotators));
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14200);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(2, 2));
    ASSERT_EQ(h.Pair(1, 2), std::make_pair(1, 1));
    EXPECT_EQ(theAntennas.GetRotatorUsers(0), 2);   // TX and RX on antenna 2
    EXPECT_EQ(theAntennas.GetRotatorUsers(1), 0);
    // Antenna 4 is available to 1/2 for transmitting only by moving 1/1 onto 3 on trial.
    for (int round = 0; round < 3; ++round) EXPECT_EQ(h.Avail(1, 2, 4), std::make_pair(1, 0));
    EXPECT_EQ(theAntennas.GetRotatorUsers(0), 2);
    EXPECT_EQ(theAntennas.GetRotatorUsers(1), 0);
    // Committing it moves the users with the radio, and only then.
    h.Pick(1, 2, 4);
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(4, 4));
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3));
    EXPECT_EQ(theAntennas.GetRotatorUsers(0), 0);
    EXPECT_EQ(theAntennas.GetRotatorUsers(1), 2);
    ASSERT_FALSE(h.seams.rotatorUsers.empty());
    EXPECT_EQ(h.seams.rotatorUsers.back(), std::make_pair(1, 2));
}

TEST(CAntennaList_Engine, OutOfBandRadiosWithConflictingNearestAntennasSettle) {
    // Both radios sit between the bands; each one's nearest antenna is taken by the other on
    // the way. The passes must end, and both radios end up with an antenna.
    EngineHarness h(Station({A20(1, ", \"Conflicts\": [1, 2]"), A20(2, ", \"Conflicts\": [1, 2]"),
                             A40(3, ", \"Conflicts\": [3, 4]"), A40(4, ", \"Conflicts\": [3, 4]")},
                            Radios(2), kNoProtect));
    h.Freq(1, 1, 10700);
    h.Freq(1, 2, 10600);
    h.Freq(1, 1, 10710);   // inside the same segment: nothing
    h.Freq(1, 1, 12000);
    EXPECT_NE(h.TX(1, 1), -1);
    EXPECT_NE(h.TX(1, 2), -1);
    EXPECT_NE(h.TX(1, 1), h.TX(1, 2) == 1 ? 2 : -2);
    EXPECT_TRUE(h.R(1, 1)->IsOutOfBand());
    EXPECT_TRUE(h.R(1, 2)->IsOutOfBand());
}

// Radios out of band: what the fallback to the nearest antennas cannot place, and what an
// operator's press takes from such a radio.
struct OutOfBandCase {
    const char* name;
    std::string config;
    std::vector<Op> ops;
    std::vector<Expect> expect;
    int frequency;   // 1/2's frequency afterwards; 1/2 stays out of band
};

// 1 conflicts with itself and serves both radios on 20 m; 4 serves 1/1 on 20 m; with 40 m, 2
// (transmit only) and 3 (receive only, no fast transition with 2) serve 1/2 on 40 m.
std::string OutOfBandStation(bool with40) {
    std::vector<std::string> antennas = {A20(1, ", \"Conflicts\": [1]"), Ant(4, "", {{14000, 14350, {{1, 1}}}})};
    if (with40) {
        antennas.push_back(Ant(2, ", \"TXOnly\": true", {{7000, 7300, {{1, 2}}}}));
        antennas.push_back(Ant(3, ", \"RXOnly\": true", {{7000, 7300, {{1, 2}}}}));
    }
    return Station(antennas, Radios(2), kNoProtect);
}

// 1 and 2 conflict with each other (and themselves) and serve both radios on 20 m; 3 serves
// 1/1 on 40 m; with `moveOn`, 4 serves 1/2 on 40 m.
std::string PressStation(bool moveOn) {
    std::vector<std::string> antennas = {A20(1, ", \"Conflicts\": [1, 2]"), A20(2, ", \"Conflicts\": [1, 2]"),
                                         Ant(3, "", {{7000, 7300, {{1, 1}}}})};
    if (moveOn) antennas.push_back(Ant(4, "", {{7000, 7300, {{1, 2}}}}));
    return Station(antennas, Radios(2), kNoProtect);
}

const OutOfBandCase kOutOfBand[] = {
    {"nearest transmit-only and receive-only without a fast transition: nothing, not the old antenna",
     OutOfBandStation(true), {{'F', 1, 2, 14100}, {'F', 1, 2, 10100}, {'F', 1, 1, 14100}},
     {{1, 1, 1, 1}, {1, 2, -1, -1}}, 10100},
    {"nothing near at all: the new frequency is kept, and the antenna comes back when the other leaves",
     OutOfBandStation(false), {{'F', 1, 1, 14100}, {'F', 1, 2, 10100}, {'C', 1, 1, 2, 2, 4}},
     {{1, 1, 4, 4}, {1, 2, 1, 1}}, 10100},
    {"the same after a tune inside the segment",
     OutOfBandStation(false), {{'F', 1, 1, 14100}, {'F', 1, 2, 10100}, {'F', 1, 2, 10120}, {'C', 1, 1, 2, 2, 4}},
     {{1, 1, 4, 4}, {1, 2, 1, 1}}, 10100},
    // Both out of band, 1/2 on its nearest, 1; 1/1 on its nearest, 3, takes 2 exclusively.
    {"a press stands: the out-of-band radio on a conflicting antenna is left without antennas",
     PressStation(false), {{'F', 1, 2, 12000}, {'F', 1, 1, 10100}, {'C', 1, 1, 2, 2, 2}},
     {{1, 1, 2, 2}, {1, 2, -1, -1}}, 12000},
    {"a press stands: the out-of-band radio on a conflicting antenna moves to the next nearest",
     PressStation(true), {{'F', 1, 2, 12000}, {'F', 1, 1, 10100}, {'C', 1, 1, 2, 2, 2}},
     {{1, 1, 2, 2}, {1, 2, 4, 4}}, 12000},
};

TEST(CAntennaList_Engine, OutOfBandRadioTheFallbackCannotPlaceIsLeftWithoutAntennas) {
    for (const OutOfBandCase& c : kOutOfBand) {
        SCOPED_TRACE(c.name);
        EngineHarness h(c.config);
        RunOps(h, c.ops);
        CheckExpect(h, c.expect);
        EXPECT_EQ(h.R(1, 2)->GetFrequency(), c.frequency);
        EXPECT_TRUE(h.R(1, 2)->IsOutOfBand());
        EXPECT_EQ(testsupport::FindConflict(), "");
        for (const std::string& line : h.Lines()) EXPECT_EQ(line.find("stopped after"), std::string::npos) << line;
    }
}

TEST(CAntennaList_Engine, RadioWithoutAnyAntennaTunesWithoutEndlessRefresh) {
    // 1/2 is served by no antenna at all: every automatic choice finds nothing. Refreshing it
    // must not come back to itself.
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, {{1, 1}}}})}, Radios(2), kNoProtect));
    h.Freq(1, 2, 14100);
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 7100);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(-1, -1));
    EXPECT_TRUE(h.R(1, 2)->IsOutOfBand());
    for (const std::string& line : h.Lines()) EXPECT_EQ(line.find("stopped after"), std::string::npos) << line;
}

TEST(CAntennaList_Engine, OutOfBandRadioLosesAnAntennaAnotherRadioTakesOnItsBand) {
    // 1/2 sits out of band on 2, its only antenna. 1/1 then tunes into 20 m, where its plain
    // antenna 1 conflicts with 2: the automatic choice leaves out-of-band radios out, so 1/1
    // gets 1, and the refresh takes 2 away from 1/2, which has nothing else near.
    EngineHarness h(Station({Ant(1, ", \"Conflicts\": [2]", {{14000, 14350, {{1, 1}}}}),
                             Ant(2, ", \"Conflicts\": [1]", {{14000, 14350, {{1, 2}}}})},
                            Radios(2), kNoProtect));
    h.Freq(1, 2, 10100);
    ASSERT_EQ(h.Pair(1, 2), std::make_pair(2, 2));
    ASSERT_TRUE(h.R(1, 2)->IsOutOfBand());
    h.Freq(1, 1, 14100);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(-1, -1));
    for (const std::string& line : h.Lines()) EXPECT_EQ(line.find("stopped after"), std::string::npos) << line;
}

TEST(CAntennaList_Engine, RadioWithoutFrequencyIsMovedOffAnAntennaAnOverrideTakes) {
    // 1/2 takes antenna 2 by hand before it has a frequency; 1/1 then overrides 2 with 1,
    // which conflicts with 2 and with itself. Without a frequency every antenna that serves
    // 1/2 on some band is a candidate: it goes to the first one it may have, 3, and keeps it
    // when its frequency comes.
    EngineHarness h(Station({A20(1, ", \"Conflicts\": [1, 2], \"Overrides\": [2]"),
                             A20(2, ", \"Conflicts\": [1]"), A20(3)},
                            Radios(2), kNoProtect));
    h.Pick(1, 2, 2);
    ASSERT_EQ(h.Pair(1, 2), std::make_pair(2, 2));
    h.Freq(1, 1, 14100);
    h.Pick(1, 1, 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(3, 3));
    h.Freq(1, 2, 14200);
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(3, 3));
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
}

// Presses by out-of-band radios and by receivers: what a press takes stands through the refresh
// after it, and a receiver never takes what its own main radio holds, out of band or not.
const std::vector<StationRadio> kSub = {{1, 1}, {1, 3}};
const std::vector<StationRadio> kThree = {{1, 1}, {1, 2}, {1, 3}};
const Case kPressesStand[] = {
    // 1/1 sits out of band on 1, the only antenna that serves it; its sub-receiver 1/3 listens
    // on 2 and asks for 1, which 1/1 receives on.
    {"a sub-receiver's pick of what its out-of-band main radio receives on is refused",
     Station({Ant(2, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}), Ant(1, ", \"Conflicts\": [1], \"Fast\": [1, 2]", {{14000, 14350, kSub}})},
             {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 10100}, {'F', 1, 3, 14100}, {'C', 1, 3, 0, 1, 1}},
     {{1, 1, 1, 1}, {1, 3, -1, 2}}},
    // 1/1 goes out of band and keeps 1, its nearest; then its alternate receiver 1/3 is
    // switched on and chooses: 2 conflicts with what 1/1 receives on, 4 does not.
    {"an alternate receiver's choice leaves what its out-of-band main radio receives on",
     Station({Ant(1, ", \"Conflicts\": [1, 2], \"Fast\": [2, 4]", {{14000, 14350, kSub}}),
              Ant(2, ", \"Conflicts\": [1, 2], \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(4, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 1, 10100}, {'F', 1, 3, 14100}, {'A', 1, 1, 0}},
     {{1, 1, 1, 1}, {1, 3, -1, 4}}},
    // 1/2 is out of band on 3 (the nearest) and takes 1, which overrides and conflicts with 2,
    // where 1/1 is: 1/1 is displaced to 3.
    {"a press by an out-of-band radio stands against the radio its override displaces",
     Station({A20(1, ", \"Conflicts\": [1, 2], \"Overrides\": [2]"), A20(2, ", \"Conflicts\": [1, 2]"),
              Ant(3, "", {{7000, 7300, kBoth}})},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 2, 2, 2}, {'F', 1, 2, 10100}, {'C', 1, 2, 2, 2, 1}},
     {{1, 1, 3, 3}, {1, 2, 1, 1}}},
    // 1/3, the alternate receiver of 1/1, listens on 2 (5 is its equivalent for 1/3 alone);
    // 1/2, out of band on 3, takes 2 (a press that may move the radio in the way to
    // alternates leaves alternate receivers out): 1/3 chooses again and moves to 5.
    {"a press by an out-of-band radio stands against an alternate receiver choosing again",
     Station({A20(1, ", \"Fast\": [2, 5]"),
              Ant(2, ", \"Conflicts\": [2], \"Fast\": [1], \"Alternate\": [5]", {{14000, 14350, kThree}}),
              Ant(5, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}), Ant(3, "", {{7000, 7300, {{1, 2}}}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 2), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 3, 14100}, {'A', 1, 1, 0}, {'C', 1, 3, 0, 2, 2}, {'F', 1, 2, 10100},
      {'C', 1, 2, 2, 2, 2}},
     {{1, 1, 1, 1}, {1, 2, 2, 2}, {1, 3, -1, 5}}},
    // 1/1 stores 2 and goes out of band onto 3 (40 m, the nearest); 1/2, out of band on 1,
    // the nearest, conflicts with 2. 1/1 recalls 2: the recall stands and 1/2 yields (it has
    // nothing else near).
    {"a recall by an out-of-band radio stands: the out-of-band radio on a conflicting antenna yields",
     Station({A20(1, ", \"Conflicts\": [1, 2]"), A20(2, ", \"Conflicts\": [1, 2]"), Ant(3, "", {{7000, 7300, {{1, 1}}}})},
             Radios(2),
             kNoProtect + ", \"Functions\": [{\"ID\": 1, \"Name\": \"Store\"}, {\"ID\": 2, \"Name\": \"Recall\"}]"),
     {{'F', 1, 1, 14100}, {'C', 1, 1, 2, 2, 2}, {'P', 1, 1, 1, 1}, {'F', 1, 1, 10100}, {'F', 1, 2, 12000},
      {'P', 1, 1, 2, 1}},
     {{1, 1, 2, 2}, {1, 2, -1, -1}}},
    // 1/2 is kept off 20 m by 1/1; 1/1 tunes to 40 m, where 1/3 transmits, and is blocked
    // itself: 20 m is free for 1/2 at once.
    {"a radio blocked to protect a band releases the radio it kept off a band",
     Station({Ant(1, "", {{14000, 14350, kThree}}), Ant(2, "", {{7000, 7300, kThree}})}, Radios(3)),
     {{'F', 1, 3, 7100}, {'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'F', 1, 1, 7150}},
     {{1, 1, -1, -1}, {1, 2, 1, 1}, {1, 3, 2, 2}}},
    // 1/1 and 1/3 wait out of band on 2 and 3, their nearest; 1/2, out of band on 5, takes 1,
    // which conflicts with both. 1/1 yields first and moves to 4; 1/2 is not judged against
    // 1/3 before 1/3 has yielded too.
    {"a press by an out-of-band radio stands until every out-of-band radio in its way has yielded",
     Station({Ant(1, ", \"Conflicts\": [2, 3]", {{14000, 14350, {{1, 2}}}}), Ant(2, "", {{14000, 14350, {{1, 1}}}}),
              Ant(3, "", {{14000, 14350, {{1, 3}}}}), Ant(4, "", {{7000, 7300, {{1, 1}, {1, 3}}}}),
              Ant(5, "", {{7000, 7300, {{1, 2}}}})},
             Radios(3), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 1, 12000}, {'F', 1, 3, 14100}, {'F', 1, 3, 12000}, {'F', 1, 2, 10100},
      {'C', 1, 2, 2, 2, 1}},
     {{1, 1, 4, 4}, {1, 2, 1, 1}, {1, 3, 4, 4}}},
    // 1/3, the sub-receiver of 1/1, listens out of band on 2, its nearest; 1/1 goes out of band
    // too, and its nearest, 1, conflicts with 2: moving 1/3 to 3 (2's alternate) would leave it
    // on an antenna it may not use beside 1, so 1/1 waits and 1/3 keeps 2.
    {"an automatic choice does not move the radio's receiver where the receiver cannot stay",
     Station({Ant(1, ", \"Conflicts\": [1, 2], \"Fast\": [2]", {{14000, 14350, {{1, 1}}}}),
              Ant(2, ", \"RXOnly\": true, \"Conflicts\": [1, 2], \"Fast\": [1], \"Alternate\": [3]",
                  {{14000, 14350, {{1, 3}}}}),
              Ant(3, ", \"RXOnly\": true", {{14000, 14350, {{1, 3}}}})},
             {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 3, 12000}, {'F', 1, 1, 12000}},
     {{1, 1, -1, -1}, {1, 3, -1, 2}}},
    // 1/3, the alternate receiver of 1/1, was put on 4; 2 overrides 1, where 1/1 is, but a
    // receiver does not displace its own radio: the press is refused (its button shows 0).
    {"an alternate receiver's override does not displace its own main radio",
     Station({Ant(1, ", \"Conflicts\": [1, 2], \"Fast\": [2, 3, 4]", {{14000, 14350, kSub}}),
              Ant(2, ", \"Conflicts\": [1, 2], \"Fast\": [1], \"Overrides\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(3, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(4, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 3, 14100}, {'A', 1, 1, 0}, {'C', 1, 3, 0, 2, 4}, {'C', 1, 3, 0, 2, 2}},
     {{1, 1, 1, 1}, {1, 3, -1, 4}}},
    // 1/3, the alternate receiver of 1/1, listens on 2, which keeps 1/1 (out of band) off 1;
    // 1/3 moves to 3, which 1 does not suit: choosing again during the press, 1/1 transmits on
    // 1 but does not receive on it, rather than leave 1/3 with nothing.
    {"an out-of-band main radio choosing during its receiver's press leaves the pick usable",
     Station({Ant(1, ", \"Conflicts\": [1, 2], \"Fast\": [2]", {{14000, 14350, {{1, 1}}}}),
              Ant(2, ", \"Conflicts\": [1, 2], \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(3, "", {{14000, 14350, {{1, 3}}}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 3, 14100}, {'A', 1, 1, 0}, {'F', 1, 1, 12000}, {'C', 1, 3, 0, 2, 3}},
     {{1, 1, 1, -1}, {1, 3, -1, 3}}},
    // 1/2, out of band on 1 (20 m), keeps 2/1 off 20 m; 1/3 listens on 2. 1/2 takes 2, which
    // overrides itself: 2/1 is let back onto 20 m and 1/3, displaced, is settled too before a
    // refresh judges 1/2 (which would otherwise be moved back to 1).
    {"a press with an override stands until every radio it displaced is settled",
     Station({Ant(1, "", {{14000, 14350, {{1, 2}, {2, 1}}}}),
              Ant(2, ", \"Conflicts\": [2], \"Overrides\": [2]", {{7000, 7300, {{1, 2}, {1, 3}}}})},
             {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 2), Radio(2, 1), Radio(1, 3)}),
     {{'F', 1, 2, 12000}, {'F', 2, 1, 14200}, {'F', 1, 3, 7100}, {'C', 1, 2, 2, 2, 2}},
     {{1, 2, 2, 2}, {2, 1, 1, 1}, {1, 3, -1, -1}}},
    // 1/3, the alternate receiver of 1/1, listens on 4; it takes 2, which overrides itself,
    // from 1/2. 1/2 may not come back onto 2 beside the receiver's pick (5, 2's alternate, is
    // taken by 1/1's 1): it chooses again and takes 3.
    {"an alternate receiver's override stands against the radio it displaces coming back",
     Station({Ant(1, ", \"Conflicts\": [5], \"Fast\": [2, 4]", {{14000, 14350, {{1, 1}}}}),
              Ant(2, ", \"Conflicts\": [2], \"Overrides\": [2], \"Fast\": [1], \"Alternate\": [5]",
                  {{14000, 14350, {{1, 2}, {1, 3}}}}),
              Ant(3, "", {{14000, 14350, {{1, 2}}}}), Ant(4, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(5, ", \"Conflicts\": [1]", {{14000, 14350, {{1, 2}}}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 2), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'F', 1, 3, 14100}, {'A', 1, 1, 0}, {'C', 1, 3, 0, 2, 2}},
     {{1, 1, 1, 1}, {1, 2, 3, 3}, {1, 3, -1, 2}}},
    // 1/2 on 2 keeps 2/1 off 20 m; 1/3, the alternate receiver of 1/1 (both on 40 m), takes 3,
    // which overrides 2: 1/2 has nothing else and 2/1 is let onto 20 m, where 4 and its
    // alternate 6 conflict with the receiver's pick: it takes 5.
    {"a radio let onto its band by an alternate receiver's override leaves the pick",
     Station({Ant(1, ", \"Fast\": [3, 7]", {{7000, 7300, {{1, 1}}}}), Ant(2, ", \"Conflicts\": [3]", {{14000, 14350, {{1, 2}}}}),
              Ant(3, ", \"Conflicts\": [2, 4, 6], \"Overrides\": [2], \"Fast\": [1]", {{7000, 7300, {{1, 3}}}}),
              Ant(4, ", \"Conflicts\": [3], \"Alternate\": [6]", {{14000, 14350, {{2, 1}}}}),
              Ant(5, "", {{14000, 14350, {{2, 1}}}}), Ant(6, ", \"Conflicts\": [3]", {{14000, 14350, {{2, 1}}}}),
              Ant(7, ", \"Fast\": [1]", {{7000, 7300, {{1, 3}}}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 2), Radio(2, 1), Radio(1, 3)}),
     {{'F', 1, 1, 7100}, {'F', 1, 2, 14200}, {'F', 2, 1, 14100}, {'F', 1, 3, 7100}, {'A', 1, 1, 0},
      {'C', 1, 3, 0, 2, 3}},
     {{1, 1, 1, 1}, {1, 2, -1, -1}, {2, 1, 5, 5}, {1, 3, -1, 3}}},
    // 1/1 waits out of band on 3 (40 m, its nearest) while 1/2 holds 1; it takes 5, which
    // overrides 1: 1/2 moves to 4, and 1 is free. The refresh after the press leaves 1/1 on 5.
    {"a press by an out-of-band radio stands against its own automatic choice in the refresh after it",
     Station({A20(1, ", \"Conflicts\": [1, 5]"), Ant(3, "", {{7000, 7300, {{1, 1}}}}), Ant(4, "", {{14000, 14350, {{1, 2}}}}),
              Ant(5, ", \"Conflicts\": [1], \"Overrides\": [1]", {{21000, 21450, {{1, 1}}}})},
             Radios(2), kNoProtect),
     {{'F', 1, 2, 14200}, {'F', 1, 1, 14100}, {'C', 1, 1, 2, 2, 5}},
     {{1, 1, 5, 5}, {1, 2, 4, 4}}},
    // 1/3, the sub-receiver of 1/1 (on 1), takes 6, which conflicts with 7, where 1/2 waits out
    // of band; 1/2 yields, and 1 is the nearest antenna left to it, but moving 1/1 onto 2 (1's
    // alternate) would leave 1/3 beside a transmit antenna without a fast transition to 6: 1/1
    // stays and 1/2 is left without antennas.
    {"a receiver's main radio is not moved aside during its press where the pick cannot stay",
     Station({Ant(1, ", \"Conflicts\": [1], \"Fast\": [5, 6], \"Alternate\": [2]", {{14000, 14350, kBoth}}),
              Ant(2, "", {{14000, 14350, {{1, 1}}}}), Ant(5, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(6, ", \"Conflicts\": [6, 7], \"Fast\": [1]", {{14000, 14350, {{1, 3}}}}),
              Ant(7, ", \"Conflicts\": [6]", {{21000, 21450, {{1, 2}}}})},
             {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 2), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 2, 18000}, {'F', 1, 1, 14100}, {'F', 1, 3, 14100}, {'C', 1, 3, 0, 2, 6}},
     {{1, 1, 1, 1}, {1, 2, -1, -1}, {1, 3, -1, 6}}},
};

TEST(CAntennaList_Engine, PressesByOutOfBandRadiosAndReceiversStand) { RunTable(kPressesStand); }

// An alternate receiver whose main radio is kept off its band only by a radio whose antenna
// the receiver presses (out of band, or in band and displaced by the pick's override): that
// radio gives way, the main radio's band is free and the main radio chooses again. It keeps
// its band; the pick stays only where the main radio has a pair there that suits it.
std::string FreedMainStation(bool suitingPair, bool byOverride) {
    // 1/2 holds 5 (20 m for it, 40 m for 1/3); 1/1 and 1/3 are on 20 m and 40 m.
    std::vector<std::string> antennas = {
        Ant(1, "", {{14000, 14350, {{1, 1}}}}), Ant(4, "", {{7000, 7300, {{1, 3}}}}),
        Ant(5,
            std::string(", \"Conflicts\": [5]") + (suitingPair ? ", \"Fast\": [6]" : "") +
                (byOverride ? ", \"Overrides\": [5]" : ""),
            {{14000, 14350, {{1, 2}}}, {7000, 7300, {{1, 3}}}})};
    if (suitingPair) antennas.push_back(Ant(6, ", \"Fast\": [5]", {{14000, 14350, {{1, 1}}}}));
    return Station(antennas, {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 2), Radio(1, 3)});
}
/// 1/2 out of band (12000) or in band (14200) on 5, 1/1 kept off 20 m, 1/3 on 4; then 1/3's pick.
std::vector<Op> FreedMainSteps(bool byOverride) {
    return {{'F', 1, 2, byOverride ? 14200 : 12000}, {'F', 1, 1, 14100}, {'F', 1, 3, 7100}, {'A', 1, 1, 0},
            {'C', 1, 3, 0, 2, 5}};
}
const Case kFreedMain[] = {
    // No antenna of 1/1 on 20 m has a fast transition to 5: the pick is refused, as its button
    // shows; 1/1 stays kept off 20 m.
    {"without a pair for the main radio that suits the pick, the pick is refused", FreedMainStation(false, false),
     FreedMainSteps(false), {{1, 1, -1, -1}, {1, 2, 5, 5}, {1, 3, -1, 4}}},
    {"without a pair for the main radio that suits an overriding pick, the pick is refused",
     FreedMainStation(false, true), FreedMainSteps(true), {{1, 1, -1, -1}, {1, 2, 5, 5}, {1, 3, -1, 4}}},
    // 6 suits 5: 1/1 takes it rather than 1, and the pick stays.
    {"the main radio back on its band takes the pair that suits the pick", FreedMainStation(true, false),
     FreedMainSteps(false), {{1, 1, 6, 6}, {1, 2, -1, -1}, {1, 3, -1, 5}}},
    {"the main radio let back on its band by an override takes the pair that suits the pick",
     FreedMainStation(true, true), FreedMainSteps(true), {{1, 1, 6, 6}, {1, 2, -1, -1}, {1, 3, -1, 5}}},
};

TEST(CAntennaList_Engine, MainRadioFreedByItsReceiversPickKeepsItsBand) {
    RunTable(kFreedMain);
    // The button of the refused pick shows 0, that of the kept one 1.
    for (const bool suiting : {false, true}) {
        for (const bool byOverride : {false, true}) {
            SCOPED_TRACE(std::string(suiting ? "suiting pair" : "no suiting pair") + (byOverride ? ", override" : ""));
            EngineHarness h(FreedMainStation(suiting, byOverride));
            const std::vector<Op> steps = FreedMainSteps(byOverride);
            RunOps(h, {steps.begin(), steps.end() - 1});
            EXPECT_EQ(h.Avail(1, 3, 5).second, suiting ? 1 : 0);
        }
    }
}

// A radio kept off a band is kept off only while another radio transmits there: the block ends
// with its cause, whichever way that ends.
const Case kBlocksEnd[] = {
    // 1 serves 20 m and 40 m. 1/1, out of band nearer 20 m on 1, transmits on its 20 m range
    // and keeps 1/2 off 20 m; tuning to 40 m it keeps 1, now on 40 m: 20 m is free.
    {"the block ends when the protecting radio keeps its antenna onto another band",
     Station({Ant(1, "", {{14000, 14350, kBoth}, {7000, 7300, kBoth}})}, Radios(2)),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'F', 1, 1, 12000}, {'F', 1, 1, 7100}},
     {{1, 1, 1, 1}, {1, 2, 1, 1}}},
    // 1/3, the alternate receiver of 1/1, listens on 40 m, tunes to 20 m and is kept off it
    // by 1/2; it is switched off, tuned back to 40 m and switched on again: nobody transmits
    // on 40 m.
    {"an alternate receiver switched off is kept off no band when it is switched on again",
     Station({Ant(1, "", {{14000, 14350, kThree}}), Ant(2, "", {{7000, 7300, kThree}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 2), Radio(1, 3)}),
     {{'F', 1, 2, 14100}, {'F', 1, 3, 7100}, {'A', 1, 1, 0}, {'F', 1, 3, 14200}, {'I', 1, 1, 0}, {'F', 1, 3, 7150},
      {'A', 1, 1, 0}},
     {{1, 2, 1, 1}, {1, 3, -1, 2}}},
};

TEST(CAntennaList_Engine, SameBandBlocksEndWithTheirCause) { RunTable(kBlocksEnd); }

TEST(CAntennaList_Engine, InactiveAlternateReceiverKeepsItsFrequency) {
    // 1/3 is the alternate receiver of 1/1; the 40 m antenna has the lower ID.
    const std::vector<StationRadio> alt = {{1, 3}};
    EngineHarness h(Station({Ant(1, "", {{7000, 7300, alt}}), Ant(2, "", {{14000, 14350, alt}}),
                             Ant(3, "", {{14000, 14350, {{1, 1}}}})},
                            {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 3)}));
    h.Freq(1, 3, 14100);
    EXPECT_EQ(h.R(1, 3)->GetFrequency(), 14100);
    EXPECT_EQ(h.RX(1, 3), -1);
    h.R(1, 1)->AddAltActive({h.R(1, 1)});
    EXPECT_EQ(h.RX(1, 3), 2);   // the 20 m antenna, at the frequency it was given
    // Deactivated: the receiver loses its antenna but not its frequency.
    h.R(1, 1)->RemoveAltActive({h.R(1, 1)});
    EXPECT_EQ(h.RX(1, 3), -1);
    EXPECT_EQ(h.R(1, 3)->GetFrequency(), 14100);
}

TEST(CAntennaList_Engine, ActiveAlternateReceiverWithNothingToListenOnStillUpdatesItsClients) {
    // 1/3, the active alternate receiver of 1/1, is given a frequency no antenna of it covers.
    const std::vector<StationRadio> alt = {{1, 3}};
    EngineHarness h(Station({Ant(1, "", {{7000, 7300, alt}}), Ant(3, "", {{14000, 14350, {{1, 1}}}})},
                            {Radio(1, 1, ", \"AltReceiver\": 3, \"AltActive\": [{\"Station\": 1, \"Radio\": 3}]"),
                             Radio(1, 3)}));
    h.seams.Reset();
    h.Freq(1, 3, 14100);
    EXPECT_EQ(h.RX(1, 3), -1);
    EXPECT_EQ(h.R(1, 3)->GetFrequency(), 14100);
    EXPECT_GT(h.seams.updates, 0) << "its clients never heard of the new frequency";
}

}  // namespace

namespace {

/// A hook that answers every committed selection with another automatic selection: without a
/// bound on nesting this recurses until the stack ends.
struct ReselectingHook : IEngineCommitHook {
    CRadio* radio = nullptr;
    int calls = 0;
    void OnSelectionsCommitted() override {
        if (++calls < 10000) theAntennas.AutoSelect(radio, radio->GetFrequency(), true);
    }
};

TEST(CAntennaList_Engine, NestedAutomaticSelectionStopsAtItsDepthLimit) {
    EngineHarness h(Station({A20(1), A20(2)}, Radios(1)));
    ReselectingHook hook;
    hook.radio = h.R(1, 1);
    engine::SetCommitHook(&hook);
    h.Freq(1, 1, 14100);
    engine::SetCommitHook(&h.seams);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 1));
    EXPECT_LT(hook.calls, 10000);
    int limitLines = 0;
    for (const std::string& line : h.Lines())
        if (line == "Automatic antenna selection for station 1 radio 1 nested too deeply") ++limitLines;
    EXPECT_GE(limitLines, 1);
    h.Pick(1, 1, 2);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(2, 2));
}

}  // namespace

namespace {

TEST(CAntennaList_Engine, FunctionPressesGoThroughTheSameSelection) {
    EngineHarness h(Station({A20(1, ", \"Fast\": [3]"), A20(3, ", \"Fast\": [1]"), A20(4)}, Radios(1),
                            ", \"Functions\": [{\"ID\": 1, \"Name\": \"Store\"}, {\"ID\": 2, \"Name\": \"Recall\"}]"));
    h.Freq(1, 1, 14100);
    h.Cmd(1, 1, {{0, 2, 3}});
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(1, 3));
    EXPECT_EQ(h.FunctionState(2, 1, 1), 0);   // nothing stored yet
    ASSERT_TRUE(h.Press(1, 1, 1, 1));
    h.Pick(1, 1, 4);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(4, 4));
    EXPECT_EQ(h.FunctionState(2, 1, 1), 1);
    ASSERT_TRUE(h.Press(2, 1, 1, 1));
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(1, 3));
    EXPECT_FALSE(h.Press(99, 1, 1, 1));
}

}  // namespace
