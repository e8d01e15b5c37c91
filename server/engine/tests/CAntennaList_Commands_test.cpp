// Operator commands that build combinations and walk a radio's relative antenna.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "server/engine/tests/EngineHarness.h"

using namespace enginetest;

namespace {

const std::vector<StationRadio> kOne = {{1, 1}};
std::string A20(int id, const std::string& extra = "") { return Ant(id, extra, {{14000, 14350, kOne}}); }

// A stack: 21 (upper) and 22 (lower) in additive parts 2 and 3 of system 1, 23 is both fed
// together; 24 and 25 are the two antennas of exclusive system 4 (24 with 25 combined is 26).
std::string StackStation() {
    return Station({A20(21, ", \"Fast\": [22, 23]"), A20(22, ", \"Fast\": [21, 23]"),
                    A20(23, ", \"InUse\": [21, 22], \"Fast\": [21, 22]"), A20(24), A20(25),
                    A20(26, ", \"InUse\": [24, 25]")},
                   {Radio(1, 1)},
                   ", \"Systems\": [{\"ID\": 1, \"AdditiveSystems\": [2, 3]}, {\"ID\": 2, \"ExclusiveAntennas\": [21]},"
                   " {\"ID\": 3, \"ExclusiveAntennas\": [22]}, {\"ID\": 4, \"AdditiveAntennas\": [24, 25]}]");
}

struct ComboCase {
    const char* name;
    std::vector<CAntennaCommand> first;   // a message after the radio is on 21 (or 24)
    int startOn;
    std::vector<CAntennaCommand> second;
    int tx, rx;
};

const ComboCase kCombos[] = {
    {"select of the other part toggles it into the combination", {{1, 1, 22}}, 21, {}, 23, 23},
    {"the same select again toggles it out", {{1, 1, 22}}, 21, {{1, 1, 22}}, 21, 21},
    {"transmit side only: receive keeps the plain antenna", {{1, 0, 22}}, 21, {}, 23, 21},
    {"remove takes a part out of the combination", {{1, 1, 22}}, 21, {{4, 4, 22}}, 21, 21},
    {"add of an additive antenna combines it", {{3, 3, 25}}, 24, {}, 26, 26},
    {"select of an additive antenna replaces the system's others", {{1, 1, 25}}, 24, {}, 25, 25},
};

TEST(CAntennaList_Commands, AdditiveCommandsBuildCombinedAntennas) {
    for (const ComboCase& c : kCombos) {
        SCOPED_TRACE(c.name);
        EngineHarness h(StackStation());
        h.Freq(1, 1, 14100);
        h.Pick(1, 1, c.startOn);
        ASSERT_EQ(h.Pair(1, 1), std::make_pair(c.startOn, c.startOn));
        int32_t position = -1, range = -1;
        theAntennas.ApplyAntennaCommands(h.R(1, 1), c.first, position, range);
        if (!c.second.empty()) h.Cmd(1, 1, {c.second[0]});
        EXPECT_EQ(h.Pair(1, 1), std::make_pair(c.tx, c.rx));
    }
}

// 3, 5 and 6 are the parts of additive system 1, 6 an equivalent of 5, and 21 is 3 with 6 fed
// together; no antenna is 3 with 5.
TEST(CAntennaList_Commands, AnAddFindsItsCombinationThroughAnEquivalentAlternate) {
    EngineHarness h(Station({A20(3), A20(5, ", \"Alternate\": [6]"), A20(6), A20(21, ", \"InUse\": [3, 6]")},
                            {Radio(1, 1)}, ", \"Systems\": [{\"ID\": 1, \"AdditiveAntennas\": [3, 5, 6]}]"));
    h.Freq(1, 1, 14100);
    h.Pick(1, 1, 3);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(3, 3));
    auto set = [](std::initializer_list<int> ids) {
        std::vector<int32_t> indices;
        for (int id : ids) indices.push_back(theAntennas.FindByID(id)->GetIndex());
        std::sort(indices.begin(), indices.end());
        return indices;
    };
    EXPECT_EQ(EngineHarness::Id(theAntennas.FindCombined(*h.R(1, 1), set({3, 5}))), 21);
    EXPECT_EQ(EngineHarness::Id(theAntennas.FindCombined(*h.R(1, 1), set({3}))), 3);
    // Adding 5 to both sides keeps 3: the radio goes to 21, not to 5 alone.
    h.Cmd(1, 1, {{3, 3, 5}});
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(21, 21));
    CAntennaList::SafetyFault fault;
    EXPECT_FALSE(theAntennas.FindSafetyFault(fault)) << fault.rule;
}

// 1/1 alone: 1 and 2 plain, each with a fast transition to the receive-only 3 (a Beverage) but
// not to each other; 4 transmit-only without any fast transition.
std::string ClickStation() {
    return Station({A20(1, ", \"Fast\": [3]"), A20(2, ", \"Fast\": [3]"),
                    A20(3, ", \"RXOnly\": true, \"Fast\": [1, 2]"), A20(4, ", \"TXOnly\": true")},
                   {Radio(1, 1)});
}

// 1/1 with its sub-receiver 1/3: 5 conflicts with 6, the sub-receiver's antenna, which 1/1 may
// transmit on but not receive on; fast transitions between all three.
std::string SubReceiverStation() {
    const std::vector<StationRadio> sub = {{1, 3}};
    return Station({A20(1, ", \"Fast\": [5, 6]"), A20(5, ", \"Conflicts\": [6], \"Fast\": [1, 6]"),
                    Ant(6, ", \"Conflicts\": [5], \"Fast\": [1, 5]", {{14000, 14350, sub}})},
                   {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 3)}, ", \"ProtectSameBand\": false");
}

// 1/1: 1 is an equivalent of both 2 (alone in exclusive system 1) and 3, which are none of each
// other's; 1 conflicts with 9, 1/2's antenna, and has a fast transition to 3.
std::string EquivalentStation() {
    return Station({A20(1, ", \"Alternate\": [2], \"Conflicts\": [9], \"Fast\": [3]"), A20(2),
                    A20(3, ", \"Alternate\": [1]"), Ant(9, ", \"Conflicts\": [1]", {{14000, 14350, {{1, 2}}}})},
                   {Radio(1, 1), Radio(1, 2)},
                   ", \"ProtectSameBand\": false, \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [2]}]");
}

struct ClickCase {
    const char* name;
    std::string config;
    std::vector<Op> start;       // after the radio's first frequency, 14100
    int id;
    std::pair<int, int> shown;   // the button before the press: transmit available, receive not
    Op press;
    std::pair<int, int> after;
};

const ClickCase kClicks[] = {
    {"a plain click moves both sides when only both together work", ClickStation(), {}, 2, {1, 0},
     {'K', 1, 1, 1, 0, 2}, {2, 2}},
    {"a plain click keeps a receive antenna that may stay", ClickStation(), {{'T', 1, 1, 1, 3}}, 2, {1, 0},
     {'K', 1, 1, 1, 0, 2}, {2, 3}},
    {"a transmit select without the mark stays on the transmit side", ClickStation(), {}, 2, {1, 0},
     {'C', 1, 1, 1, 0, 2}, {1, 1}},
    {"a transmit-only antenna never goes to the receive side", ClickStation(), {}, 4, {0, 0},
     {'K', 1, 1, 1, 0, 4}, {1, 1}},
    {"a double click where only the transmit side can move moves the transmit side", SubReceiverStation(),
     {{'F', 1, 3, 14100}}, 5, {1, 0}, {'C', 1, 1, 2, 2, 5}, {5, 1}},
    {"an additive button: its antenna alone on both sides when its combination cannot transmit",
     StackStation(), {{'C', 1, 1, 2, 2, 24}}, 25, {1, 0}, {'K', 1, 1, 3, 0, 25}, {25, 25}},
    // (Its transmit set, 3 and 2, has no combination; 1, the equivalent both share, is none.)
    {"a plain click beside an antenna that shares an equivalent with it takes the antenna clicked",
     EquivalentStation(), {{'F', 1, 2, 14100}, {'C', 1, 2, 2, 2, 9}, {'C', 1, 1, 2, 2, 3}}, 2, {1, 0},
     {'K', 1, 1, 1, 0, 2}, {2, 2}},
};

TEST(CAntennaList_Commands, PressesOnAButtonAvailableForTransmittingOnly) {
    for (const ClickCase& c : kClicks) {
        SCOPED_TRACE(c.name);
        EngineHarness h(c.config);
        h.Freq(1, 1, 14100);
        RunOps(h, c.start);
        EXPECT_EQ(h.Avail(1, 1, c.id), c.shown);
        RunOps(h, {c.press});
        EXPECT_EQ(h.Pair(1, 1), c.after);
    }
}

// 1/1 may use 14 only through its equivalents, 1/2 holding 9: the transmit-only 101 and the
// receive-only 32, without a fast transition between them. Out of band, it has nothing.
TEST(CAntennaList_Commands, ADoubleClickHeldOnlyApartByARadioWithNothingToListenOnReceives) {
    const std::vector<StationRadio> one = {{1, 1}};
    EngineHarness h(Station({Ant(14, ", \"Alternate\": [101, 32], \"Conflicts\": [9]", {{14000, 14350, one}}),
                             Ant(101, ", \"TXOnly\": true", {{14000, 14350, one}}),
                             Ant(32, ", \"RXOnly\": true", {{14000, 14350, one}}),
                             Ant(9, ", \"Conflicts\": [14]", {{14000, 14350, {{1, 2}}}})},
                            {Radio(1, 1), Radio(1, 2)}, ", \"ProtectSameBand\": false"));
    h.Freq(1, 2, 14100);
    h.Freq(1, 1, 14100);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(-1, -1));
    ASSERT_EQ(h.Avail(1, 1, 14), std::make_pair(1, 1));
    h.Cmd(1, 1, {{2, 0, 14}, {0, 2, 14}});
    // (Each side alone is what its cell shows; together they cannot be held. Not the transmit
    // side with nothing to listen on.)
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(-1, 32));
}

// A relative antenna of four positions on 20 m (antennas 31..34) and an empty range on 40 m.
std::string RelativeStation(const std::string& extra34 = "") {
    const std::vector<StationRadio> both = {{1, 1}, {1, 2}};
    return Station({Ant(31, "", {{14000, 14350, both}}), Ant(32, "", {{14000, 14350, both}}),
                    Ant(33, ", \"RXOnly\": true", {{14000, 14350, both}}), Ant(34, extra34, {{14000, 14350, both}}),
                    Ant(35, "", {{7000, 7300, both}})},
                   {Radio(1, 1), Radio(1, 2)},
                   ", \"ProtectSameBand\": false, \"RelativeAntennas\": [{\"Station\": 1, \"Radio\": 1, \"Antennas\": ["
                   "{\"LowerFrequency\": 14000, \"UpperFrequency\": 14350, \"IDs\": [31, 32, 33, 34]},"
                   "{\"LowerFrequency\": 7000, \"UpperFrequency\": 7300, \"IDs\": []}]}]");
}

struct StepCase {
    const char* name;
    std::vector<CAntennaCommand> steps;   // one message each
    std::vector<int> txAfter;             // the TX antenna after each
};

const StepCase kSteps[] = {
    {"next from the first antenna skips the receive-only one", {{6, 0, -1}, {6, 0, -1}, {6, 0, -1}}, {32, 34, 31}},
    {"previous wraps from the first to the last", {{7, 0, -1}, {7, 0, -1}}, {34, 32}},
    {"position picks exclusively", {{5, 5, 3}, {5, 5, 1}}, {34, 32}},
    {"position past the end does nothing", {{5, 5, 4}, {5, 5, -1}}, {31, 31}},
    {"next starts from the transmit antenna, not a position it could not take", {{5, 0, 2}, {6, 0, -1}}, {31, 32}},
};

TEST(CAntennaList_Commands, RelativeAntennaSteps) {
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.name);
        EngineHarness h(RelativeStation());
        h.Freq(1, 1, 14100);
        ASSERT_EQ(h.TX(1, 1), 31);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            h.Cmd(1, 1, {c.steps[i]});
            EXPECT_EQ(h.TX(1, 1), c.txAfter[i]);
            if (h.TX(1, 1) != 31) { EXPECT_EQ(h.RX(1, 1), h.TX(1, 1)); }
        }
    }
}

TEST(CAntennaList_Commands, NextSkipsAntennasThatCannotBeSelected) {
    // 32 is taken by the other radio (it conflicts with itself), so next goes from 31 to 34.
    EngineHarness h(Station({Ant(31, "", {{14000, 14350, {{1, 1}}}}),
                             Ant(32, ", \"Conflicts\": [32]", {{14000, 14350, {{1, 1}, {1, 2}}}}),
                             Ant(33, "", {{14000, 14350, {{1, 1}}}}), Ant(34, "", {{14000, 14350, {{1, 1}}}})},
                            {Radio(1, 1), Radio(1, 2)},
                            ", \"ProtectSameBand\": false, \"RelativeAntennas\": [{\"Station\": 1, \"Radio\": 1,"
                            " \"Antennas\": [{\"IDs\": [31, 32, 34]}]}]"));
    h.Freq(1, 2, 14100);
    ASSERT_EQ(h.TX(1, 2), 32);
    h.Freq(1, 1, 14100);
    ASSERT_EQ(h.TX(1, 1), 31);
    h.Cmd(1, 1, {{6, 0, -1}});
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(34, 34));
}

TEST(CAntennaList_Commands, StepsInARangeWithoutAntennasDoNothing) {
    EngineHarness h(RelativeStation());
    h.Freq(1, 1, 7100);
    ASSERT_EQ(h.TX(1, 1), 35);
    const std::string before = h.Snapshot();
    h.seams.Reset();
    for (int code : {6, 7, 5}) h.Cmd(1, 1, {{code, 0, 0}});
    EXPECT_EQ(h.Snapshot(), before);
    EXPECT_EQ(h.seams.applyChanges, 0);
}

TEST(CAntennaList_Commands, ANewRangeStartsTheCursorAfresh) {
    EngineHarness h(RelativeStation());
    h.Freq(1, 1, 14100);
    h.Cmd(1, 1, {{5, 5, 1}});
    ASSERT_EQ(h.TX(1, 1), 32);
    h.Freq(1, 1, 7100);
    h.Cmd(1, 1, {{6, 0, -1}});   // the empty range: nothing, but the cursor follows the range
    h.Freq(1, 1, 14100);         // band memory puts it back on 32
    ASSERT_EQ(h.TX(1, 1), 32);
    h.Cmd(1, 1, {{7, 0, -1}});   // position -1: found at 1 searching back from the end, previous is 0
    EXPECT_EQ(h.TX(1, 1), 31);
}

TEST(CAntennaList_Commands, SameBandBlockedRadioIgnoresCommands) {
    const std::vector<StationRadio> both = {{1, 1}, {1, 2}};
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, both}}), Ant(2, "", {{14000, 14350, both}})},
                            {Radio(1, 1), Radio(1, 2)}));
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14150);
    ASSERT_TRUE(h.R(1, 2)->IsSameBandBlocked());
    h.seams.Reset();
    h.Cmd(1, 2, {{2, 2, 1}});
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(-1, -1));
    EXPECT_EQ(h.seams.applyChanges, 0);
}

}  // namespace

namespace {

TEST(CAntennaList_Commands, HostileEntriesAreLoggedOrIgnoredWithoutHarm) {
    EngineHarness h(RelativeStation());
    h.Freq(1, 1, 14100);
    const std::string before = h.Snapshot();
    const CAntennaCommand hostile[] = {
        {1, 1, INT32_MAX}, {2, 2, INT32_MIN}, {4, 4, -1}, {5, 5, INT32_MAX}, {5, 5, INT32_MIN},
        {INT32_MIN, 0, 31}, {0, INT32_MAX, 31}, {-1, -1, 31}, {99, 0, 31}, {3, 3, 0},
    };
    for (const CAntennaCommand& c : hostile) h.Cmd(1, 1, {c});
    EXPECT_EQ(h.Snapshot(), before);
    EXPECT_EQ(CountLines(h, "Antenna command contained unknown antenna 2147483647"), 2);
    EXPECT_EQ(CountLines(h, "Unknown antenna command -2147483648"), 1);
    EXPECT_EQ(CountLines(h, "Unknown antenna command 2147483647"), 1);
    EXPECT_EQ(CountLines(h, "Unknown antenna command -1"), 2);
    // A cursor the connection kept from a larger range is not trusted.
    int32_t position = 1000, range = 0;
    theAntennas.ApplyAntennaCommands(h.R(1, 1), {{6, 0, -1}}, position, range);
    EXPECT_EQ(h.TX(1, 1), 32);
    EXPECT_EQ(position, 1);
}

}  // namespace
