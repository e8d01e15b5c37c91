// The promise the engine exists for: two radios are never on antennas that conflict. Stations
// with alternate antennas, shared transmit antennas and shared systems, driven through
// frequencies, antenna commands, operator functions and an electrical rotator; after each
// case every radio's antennas are read back and no two radios in band may conflict.
#include <gtest/gtest.h>

#include "server/engine/tests/FunctionHarness.h"
#include "server/testsupport/EngineInvariant.h"

using namespace functest;

namespace {

const std::string kNoProtect = ", \"ProtectSameBand\": false";

const std::vector<StationRadio> kThree = {{1, 1}, {1, 2}, {1, 3}};
std::string A20(int id, const std::string& extra = "") { return Ant(id, extra, {{14000, 14350, kThree}}); }
std::string A40(int id, const std::string& extra = "") { return Ant(id, extra, {{7000, 7300, kThree}}); }

// Two transmit-only shared antennas (6 with alternate 7), each exclusive, and two receive-only
// antennas; radio 1/2 is on inhibit buss 3, which function 1 gives to radio 1/1.
const std::string kSharedTX = Station(
    {A20(6, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [6], \"Alternate\": [7], \"Fast\": [6, 7, 10, 11]"),
     A20(7, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [7], \"Fast\": [6, 7, 10, 11]"),
     A20(10, ", \"RXOnly\": true, \"Fast\": [6, 7]"), A20(11, ", \"RXOnly\": true, \"Fast\": [6, 7]")},
    {Radio(1, 1), Radio(1, 2, ", \"InhibitBuss\": [3]")}, kNoProtect + Functions({Fn(1, "Inhibit", {1, 1, 3})}));

// Radios 1/1 and 1/2 inhibit each other while on the same band; 6 is an exclusive shared
// transmit antenna with two receive antennas, 5 an ordinary antenna, 2 one on 40 m.
const std::string kSameBand = Station(
    {A20(5), A20(6, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [6], \"Fast\": [6, 10, 11]"),
     A20(10, ", \"RXOnly\": true, \"Fast\": [6]"), A20(11, ", \"RXOnly\": true, \"Fast\": [6]"), A40(2)},
    {Radio(1, 1, ", \"SameBand\": [{\"Station\": 1, \"Radio\": 2}]"),
     Radio(1, 2, ", \"SameBand\": [{\"Station\": 1, \"Radio\": 1}]")},
    kNoProtect);

// A shared system of three directions of one array, turned by electrical rotator 1.
const std::string kElectrical = Station(
    {A20(21, ", \"Conflicts\": [22, 23], \"Rotator\": 1, \"Offset\": 0"),
     A20(22, ", \"Conflicts\": [21, 23], \"Rotator\": 1, \"Offset\": 120"),
     A20(23, ", \"Conflicts\": [21, 22], \"Rotator\": 1, \"Offset\": 240")},
    Radios(2),
    kNoProtect + ", \"Rotators\": [{\"ID\": 1, \"Control\": \"Electrical\"}], \"Systems\": [{\"ID\": 1, "
                 "\"ExclusiveAntennas\": [21, 22, 23], \"SharedAntennas\": [21, 22, 23], \"Shared\": true}]");

// Antenna 3 is exclusive, with alternate 4 that serves only radio 1/2; 4 and 5 conflict.
const std::string kAlternateStation = Station(
    {A20(3, ", \"Conflicts\": [3], \"Alternate\": [4]"), Ant(4, ", \"Conflicts\": [4, 5]", {{14000, 14350, {{1, 2}}}}),
     A20(5, ", \"Conflicts\": [4, 5]"), A20(8)},
    Radios(3), kNoProtect);

// A shared system (101 and 102 shared, 103 its plain member) that function 1 splits onto 104;
// 5 lies near 10 MHz, 6 on 15 m.
const std::string kSplit = Station(
    {A20(101), A20(102), A20(103, ", \"Enabled\": false"), A20(104),
     Ant(5, ", \"Conflicts\": [5]", {{10000, 10100, kThree}}), Ant(6, "", {{21000, 21450, kThree}})},
    Radios(3),
    kNoProtect + ", \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [101, 102, 103], \"SharedAntennas\": [101, 102], "
                 "\"Shared\": true}]" + Functions({Fn(1, "Share", {1, 104})}));

const Case kCases[] = {
    // Radio 1/2 sits on 3, 1/3 on 5; 1/1 tunes in. Moving 1/2 onto 3's alternate 4 would free 3
    // but put 1/2 against 1/3 (4 and 5 conflict), so that alternate is not used.
    {"a radio is moved to an alternate only when it is free of every radio",
     kAlternateStation,
     {{'F', 1, 2, 14100}, {'F', 1, 3, 14100}, {'C', 1, 3, 2, 2, 5}, {'F', 1, 1, 14100}},
     {{1, 2, 3, 3}, {1, 3, 5, 5}, {1, 1, 8, 8}}},
    {"the alternate is used when it is free",
     kAlternateStation,
     {{'F', 1, 2, 14100}, {'F', 1, 3, 14100}, {'C', 1, 3, 2, 2, 5}, {'C', 1, 3, 2, 2, 8}, {'F', 1, 1, 14100}},
     {{1, 1, 3, 3}, {1, 2, 4, 4}, {1, 3, 8, 8}}},
    // 1/2 goes out of band and sits on 8 (the nearest); 1/1 takes 8 meanwhile (out-of-band radios
    // are passed over); when 1/2 comes back it may not keep 8 and goes to the alternate 14.
    {"a radio out of band does not keep an antenna another radio took",
     Station({A20(8, ", \"Conflicts\": [8], \"Alternate\": [14]"), A20(14, ", \"Conflicts\": [14]")}, Radios(2),
             kNoProtect),
     {{'F', 1, 2, 10100}, {'F', 1, 1, 14100}, {'C', 1, 1, 2, 2, 8}, {'F', 1, 2, 14200}},
     {{1, 1, 8, 8}, {1, 2, 14, 14}}},
    {"without an alternate the returning radio gives the antenna up",
     Station({A20(8, ", \"Conflicts\": [8]")}, Radios(2), kNoProtect),
     {{'F', 1, 2, 10100}, {'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 8, 8}, {1, 2, -1, -1}}},
    // Both radios transmit on 6 while they inhibit each other; turning the inhibit off must not
    // leave them there.
    {"after the inhibit is turned off a shared transmit antenna is not kept by both",
     kSharedTX,
     {{'P', 1, 1, 1, 1}, {'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'P', 1, 1, 1, 2}},
     {{1, 1, 7, 10}, {1, 2, 6, 10}}},
    {"while the radios inhibit each other they share the transmit antenna",
     kSharedTX,
     {{'P', 1, 1, 1, 1}, {'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 6, 10}, {1, 2, 6, 10}}},
    {"a same-band pair shares a transmit antenna on the frequency it tunes to",
     kSameBand,
     {{'F', 1, 1, 14100}, {'T', 1, 1, 6, 10}, {'F', 1, 2, 14200}, {'T', 1, 2, 6, 11}},
     {{1, 1, 6, 10}, {1, 2, 6, 11}}},
    {"band memory brings a same-band pair back onto the shared transmit antenna",
     kSameBand,
     {{'F', 1, 1, 14100}, {'T', 1, 1, 6, 10}, {'F', 1, 2, 14200}, {'T', 1, 2, 6, 11}, {'F', 1, 2, 7100}, {'F', 1, 2, 14250}},
     {{1, 1, 6, 10}, {1, 2, 6, 11}}},
    {"an electrical rotator turns while two radios use its system",
     kElectrical,
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}, {'D', 0, 0, 1, 120}},
     {{1, 1, 22, 22}, {1, 2, 22, 22}}},
    // 1/1 is on 1 with alternates 2 and 3 (which serve only 1/1); 1/2 wants 1. On 2, 1/1 would
    // still be in the way (1 and 2 conflict); on 3 it is not. 1/1's previous antennas are the
    // ones it really had, 1, not the pair tried before.
    {"a radio moved aside remembers the antennas it really had",
     Station({A20(1, ", \"Conflicts\": [1, 2], \"Alternate\": [2, 3]"),
              Ant(2, ", \"Conflicts\": [1, 2]", {{14000, 14350, {{1, 1}}}}),
              Ant(3, ", \"Conflicts\": [3]", {{14000, 14350, {{1, 1}}}})},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14100}},
     {{1, 1, 3, 3, 1, 1}, {1, 2, 1, 1}}},
    // 1/2 sits out of band on the shared system (5, nearer, was taken by 1/3 then). Splitting
    // places 1/1 on 104; the refresh that follows moves 1/2 off the system onto 5, and it must
    // not keep holding the system there.
    {"a split leaves no radio holding the system",
     kSplit,
     {{'F', 1, 3, 10050}, {'F', 1, 1, 14100}, {'F', 1, 2, 10157}, {'F', 1, 3, 21200}, {'P', 1, 1, 1, 2}},
     {{1, 1, 104, 104}, {1, 2, 5, 5}, {1, 3, 6, 6}}},
};

TEST(CAntennaList_Sharing, NoTwoRadiosEndOnConflictingAntennas) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FunctionHarness h(c.config);
        RunOps(h, c.ops);
        CheckExpect(h, c.expect);
        EXPECT_EQ(testsupport::FindConflict(), "");
        for (int i = 0; i < theRadios.GetCount(); ++i) {
            const CRadio* r = theRadios.GetAt(i);
            EXPECT_FALSE((r->GetTXAntenna() && r->IsTXHeld()) || (r->GetRXAntenna() && r->IsRXHeld()))
                << "a hold is left on radio " << i;
        }
        for (const std::string& line : h.Lines())
            EXPECT_EQ(line.find("could not change"), std::string::npos) << line;
    }
}

}  // namespace
