// The operator functions at run time: the state each button shows before and after presses,
// what a press changes in the radios, the relays and the switches, and what it must leave
// alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/engine/tests/FunctionHarness.h"
#include "server/model/CAntennaSystemList.h"

namespace {

using namespace functest;

// Both radios of station 1, the default users of every antenna made by A20.
const std::vector<StationRadio> kBoth = {{1, 1}, {1, 2}};

// An antenna on 20 m that may be used for transmit with any other of them for receive.
std::string A20(int id, const std::string& extra = "", const std::vector<StationRadio>& radios = kBoth) {
    // The extra text is appended after the Fast list, so callers start it with a comma.
    return Ant(id, ", \"Fast\": [3, 7, 8, 9, 20]" + extra, {{14000, 14350, radios}});
}

// Antennas 3, 7, 8 and 9 on 20 m for both radios, and 20 for 1/1 only; the extra text goes
// after "ID".
std::string TwentyMeters(const std::string& extra3 = "", const std::string& extra7 = "",
                         const std::string& extra8 = "", const std::string& extra9 = "") {
    // Antenna 20 alone serves only 1/1, which gives tests somewhere to send 1/1 that 1/2 cannot
    // follow.
    return A20(3, extra3) + ", " + A20(7, extra7) + ", " + A20(8, extra8) + ", " + A20(9, extra9) + ", " +
           A20(20, "", {{1, 1}});
}

std::string Config(const std::vector<std::string>& functions, const std::string& antennas = TwentyMeters(),
                   const std::vector<std::string>& radios = Radios(2), const std::string& more = "") {
    // ProtectSameBand is off in every station built here. Functions come before the caller's extra
    // text, such as systems or scenarios.
    return Station({antennas}, radios, ", \"ProtectSameBand\": false" + Functions(functions) + more);
}

// Puts a radio on 20 m and on the given transmit and receive antennas.
void Place(FunctionHarness& h, int station, int radio, int tx, int rx) {
    // The frequency is set first so the radio has a band before antennas are chosen.
    h.Freq(station, radio, 14100);
    h.Cmd(station, radio, {{2, 2, tx}});
    // A second command is issued only when receive differs, so Place(h, 1, 1, 3, 3) sends one
    // command.
    if (rx != tx) h.Cmd(station, radio, {{0, 2, rx}});
    // A fatal assertion in a void helper returns only from Place, and the calling test goes on.
    ASSERT_EQ(h.Pair(station, radio), std::make_pair(tx, rx)) << h.Snapshot();
}

// --- state cycles of the alternate functions ---

struct CycleCase {
    const char* name;
    std::string function;       // the definition, ID 1
    std::vector<Step> steps;    // from the start: press (or -1 to read only), state afterwards
};

// An alternate function shows 1 while off and 2 while on. Pressing 1 turns it on and pressing 2
// turns it off, and a repeated press leaves the state as it is. The cycle traces off, on, on, off,
// off, on.
TEST(CUFunc, AlternateFunctionsTurnOnWithOneAndOffWithTwo) {
    const std::vector<Step> cycle = {{-1, 1}, {1, 2}, {1, 2}, {2, 1}, {2, 1}, {1, 2}};
    const CycleCase cases[] = {
        {"plain relay", Fn(1, "Relay", {105}), cycle},
        {"inhibit buss", Fn(1, "Inhibit", {1, 1, 3}), cycle},
        {"partner", Fn(1, "Partner", {1, 1, 1, 2}), cycle},
        {"extra relay", Fn(1, "Extra", {1, 2, 7}), cycle},
        {"momentary store ignores the state", Fn(1, "Store", {}), {{-1, 1}, {1, 1}, {2, 1}, {0, 1}}},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionHarness h(Config({c.function}));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // A press value of -1 skips the press, so that step only reads the state left by the
            // previous step.
            if (c.steps[i].press >= 0) h.Press(1, c.steps[i].press, 1, 1);
            EXPECT_EQ(h.State(1, 1, 1), c.steps[i].expected);
        }
    }
}

TEST(CUFunc, AlternateFunctionsChangeTheRecordsTheyName) {
    FunctionHarness h(Config({Fn(1, "Relay", {105}), Fn(2, "Inhibit", {1, 1, 3}), Fn(3, "Partner", {1, 1, 1, 2}),
                              Fn(4, "Extra", {1, 2, 7})}));
    // Every function is pressed with 1 and without a sender, so they all turn on.
    for (int id = 1; id <= 4; ++id) h.Press(id, 1);
    EXPECT_TRUE(h.Relay(105));
    EXPECT_TRUE(h.R(1, 1)->HasInhibitBuss(3));
    ASSERT_EQ(h.R(1, 1)->GetPartnerCount(), 1);
    // Partnering is recorded on both radios, each pointing at the other.
    EXPECT_EQ(h.R(1, 1)->GetPartnerAt(0), h.R(1, 2));
    ASSERT_EQ(h.R(1, 2)->GetPartnerCount(), 1);
    EXPECT_EQ(h.R(1, 2)->GetPartnerAt(0), h.R(1, 1));
    EXPECT_TRUE(h.R(1, 2)->HasExtraRelay(7));
    EXPECT_FALSE(h.R(1, 1)->HasExtraRelay(7));
    // Only 1/2 is sent, because the Extra function names station 1 radio 2.
    EXPECT_EQ(h.switches.extraSent, std::vector<std::string>{"1/2"});
    // One inhibit group update for the one Inhibit press.
    EXPECT_EQ(h.switches.inhibitGroupUpdates, 1);

    for (int id = 1; id <= 4; ++id) h.Press(id, 2);
    EXPECT_FALSE(h.Relay(105));
    EXPECT_FALSE(h.R(1, 1)->HasInhibitBuss(3));
    EXPECT_EQ(h.R(1, 1)->GetPartnerCount(), 0);
    EXPECT_EQ(h.R(1, 2)->GetPartnerCount(), 0);
    EXPECT_FALSE(h.R(1, 2)->HasExtraRelay(7));
    // Turning off sends 1/2 again, so every press of Extra sends once.
    EXPECT_EQ(h.switches.extraSent, (std::vector<std::string>{"1/2", "1/2"}));
    EXPECT_EQ(h.switches.inhibitGroupUpdates, 2);
    // The relay is set on the first press and cleared on the second, in that order.
    EXPECT_EQ(h.switches.relayCalls, (std::vector<std::pair<int32_t, bool>>{{105, true}, {105, false}}));
}

TEST(CUFunc, PartnerPressesDriveTheSwitchesOnlyWhenTheyChangeSomething) {
    FunctionHarness h(Config({Fn(1, "Partner", {1, 1, 1, 2}), Fn(2, "Store", {})}));
    const struct {
        int function, press, applied;
    } steps[] = {{1, 1, 1}, {1, 1, 0}, {1, 2, 1}, {1, 2, 0}, {2, 1, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.function) + " pressed with " + std::to_string(s.press));
        // The counter is cleared before each step so it counts only that press.
        h.switches.applyChanges = 0;
        h.Press(s.function, s.press, 1, 1);
        EXPECT_EQ(h.switches.applyChanges, s.applied);
    }
}

TEST(CUFunc, EveryPressUpdatesTheClientsOnce) {
    FunctionHarness h(Config({Fn(1, "Inhibit", {1, 1, 3}), Fn(2, "Bogus", {})}));
    // Clearing the counters makes the count start at this test's presses.
    h.seams.Reset();
    h.Press(1, 1);
    EXPECT_EQ(h.seams.updates, 1);
    h.Press(2, 1);   // no handler: only the update
    EXPECT_EQ(h.seams.updates, 2);
}

TEST(CUFunc, PartnerDoesNotPairRadiosThatArePartneredElsewhere) {
    FunctionHarness h(Config({Fn(1, "Partner", {1, 1, 1, 2}), Fn(2, "Partner", {1, 2, 1, 3})}, TwentyMeters(),
                             Radios(3)));
    h.Press(1, 1);
    // Function 1 is on, so its state is 2.
    EXPECT_EQ(h.State(1), 2);
    // Function 2 shows 0 because 1/2 is already partnered with 1/1.
    EXPECT_EQ(h.State(2), 0);   // 1/2 is partnered with 1/1
    h.Press(2, 1);
    // Pressing it anyway partners neither 1/3 nor 1/2 a second time.
    EXPECT_EQ(h.R(1, 3)->GetPartnerCount(), 0);
    EXPECT_EQ(h.R(1, 2)->GetPartnerCount(), 1);
}

TEST(CUFunc, InhibitOffMovesARadioOffATransmitAntennaItMayNoLongerShare) {
    // 5 is a shared transmit antenna: two radios may use it only while they inhibit each other.
    FunctionHarness h(Config({Fn(1, "Inhibit", {1, 1, 3})},
                             TwentyMeters() + ", " + A20(5, ", \"SharedTX\": true, \"Conflicts\": [5], \"Fast\": [5]"),
                             {Radio(1, 1), Radio(1, 2, ", \"InhibitBuss\": [3]")}));
    // 1/2 transmits on 5 and receives on 7, and it is the only radio with inhibit buss 3.
    Place(h, 1, 2, 5, 7);
    Place(h, 1, 1, 3, 3);
    // 1/1 asks for 5 while 1/2 holds it; without a common buss the request is refused.
    h.Cmd(1, 1, {{2, 0, 5}});
    EXPECT_EQ(h.TX(1, 1), 3) << "no common buss yet";
    // Inhibit gives 1/1 buss 3, so both radios share the buss.
    h.Press(1, 1);
    // The same request now succeeds, and 1/1 keeps receiving on 3.
    h.Cmd(1, 1, {{2, 0, 5}});
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(5, 3)) << h.Snapshot();
    // Turning the buss off makes 5 unshareable again, so 1/1 must leave it while 1/2 keeps it.
    h.Press(1, 2);
    EXPECT_NE(h.TX(1, 1), 5) << h.Snapshot();
    EXPECT_NE(h.TX(1, 1), -1) << "reselected on its band";
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(5, 7));
}

TEST(CUFunc, InhibitOffReevaluatesTheRadio) {
    FunctionHarness h(Config({Fn(1, "Inhibit", {1, 1, 3})}));
    Place(h, 1, 1, 3, 3);
    h.Press(1, 1);
    EXPECT_EQ(h.State(1), 2);
    h.Press(1, 2);
    EXPECT_EQ(h.State(1), 1);
    // Antenna 3 is not shared, so taking the buss away forces no move.
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3));   // nothing forced it off
    // One update for the press that turns it on and one for the press that turns it off.
    EXPECT_EQ(h.switches.inhibitGroupUpdates, 2);
}

// --- inert functions ---

struct InertCase {
    const char* name;
    std::string function;
    const char* line;   // the error line of the definition, checked at load
};

// Each definition is refused at load. The harness still runs: the state must read 0 and presses
// must leave radios, relays and switches untouched.
TEST(CUFunc, FunctionsWithRefusedParametersShowZeroAndDoNothing) {
    const InertCase cases[] = {
        {"swap with three numbers", Fn(1, "AntennaSwap", {1, 1, 1}), "Swap function requires 4 integer arguments"},
        {"swap with unknown radio", Fn(1, "AntennaSwap", {1, 1, 5, 5}), "Swap function specifies unknown station/radio"},
        {"share without system", Fn(1, "Share", {44}), "Share function specifies nonexistent system 44"},
        {"relay without station radio pair", Fn(1, "Relay", {105, 1}), "Relay function requires both station and radio"},
        {"relay for unknown radio", Fn(1, "Relay", {105, 4, 4, 3}, {"T"}), "Relay for nonexistent station 4 radio 4"},
        {"relay without T or R", Fn(1, "Relay", {105, 1, 1, 3}, {"S"}), "Relay must match for transmit, receive, or both"},
        {"extra with unknown radio", Fn(1, "Extra", {4, 4, 7}), "Extra function specifies unknown station/radio"},
        {"inhibit with two numbers", Fn(1, "Inhibit", {1, 1}), "Inhibit function requires 3 integer arguments"},
        {"inhibit for unknown radio", Fn(1, "Inhibit", {6, 1, 2}), "Inhibit function specifies unknown station 6 radio 1"},
        {"partner with two numbers", Fn(1, "Partner", {1, 1}), "Partner function requires 4 integer arguments"},
        {"alt active with two numbers", Fn(1, "AltActive", {1, 1}),
         "Alternate active receiver function requires at least 4 parameters"},
        {"scenario without scenarios", Fn(1, "Scenario", {}), "Scenario function requires at least one scenario argument"},
    };
    for (const InertCase& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionHarness h(Config({c.function}));
        // The refusal must appear among the load lines.
        EXPECT_TRUE(h.result.Has(c.line)) << h.result.Dump();
        Place(h, 1, 1, 3, 3);
        Place(h, 1, 2, 7, 7);
        const std::string before = h.Snapshot();
        // A fresh FakeSwitches clears every counter and list that placing the radios filled.
        h.switches = FakeSwitches();
        EXPECT_EQ(h.State(1, 1, 1), 0);
        // Both the on and the off state are pressed, with 1/1 as the sender.
        for (int state : {1, 2}) h.Press(1, state, 1, 1);
        EXPECT_EQ(h.State(1, 1, 1), 0);
        EXPECT_EQ(h.Snapshot(), before);
        EXPECT_TRUE(h.switches.relayCalls.empty());
        EXPECT_TRUE(h.switches.extraSent.empty());
        EXPECT_EQ(h.switches.inhibitGroupUpdates, 0);
        // No inhibit buss was added by the refused Inhibit, whose third number is 2.
        EXPECT_FALSE(h.R(1, 1)->HasInhibitBuss(2));
        EXPECT_EQ(h.R(1, 1)->GetPartnerCount(), 0);
    }
}

TEST(CUFunc, UnknownStatesAndAbsentRadiosInAPressChangeNothing) {
    // One function of every kind, together with a system, so that Share has something to act on.
    // 1/1 has an alternate receiver, so AltActive has something to act on too.
    FunctionHarness h(Config({Fn(1, "Relay", {105}), Fn(2, "Inhibit", {1, 1, 3}), Fn(3, "Partner", {1, 1, 1, 2}),
                              Fn(4, "Extra", {1, 2, 7}), Fn(5, "AltActive", {1, 1, 1, 2}), Fn(6, "Share", {1}),
                              Fn(7, "RXTX", {}), Fn(8, "Store", {}), Fn(9, "Recall", {})},
                             TwentyMeters(), {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 2), Radio(1, 3)},
                             ", \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [3, 9], \"SharedAntennas\": [9]}]"));
    Place(h, 1, 1, 3, 9);
    Place(h, 1, 2, 7, 7);
    const std::string before = h.Snapshot();
    h.switches = FakeSwitches();
    for (int id = 1; id <= 9; ++id) {
        SCOPED_TRACE(id);
        // Values 0, 3, -1, 99 and INT32_MIN are never 1 or 2. The sender station -1 radio -1 names
        // no radio.
        for (int state : {0, 3, -1, 99, INT32_MIN}) h.Press(id, state, -1, -1);
    }
    EXPECT_EQ(h.Snapshot(), before);
    EXPECT_TRUE(h.switches.relayCalls.empty());
    EXPECT_FALSE(h.R(1, 1)->HasInhibitBuss(3));
    EXPECT_EQ(h.R(1, 1)->GetPartnerCount(), 0);
    EXPECT_EQ(h.R(1, 1)->GetAltActiveCount(), 0);
    // The system is not left shared.
    EXPECT_FALSE(theSystems.Find(1)->IsShared());
    // RXTX, Store and Recall act on the sending radio, so each of the five presses logs one line
    // for each of them.
    EXPECT_EQ(CountLines(h, "RX = TX for nonexistent station -1 radio -1"), 5);
    EXPECT_EQ(CountLines(h, "Store for nonexistent station -1 radio -1"), 5);
    EXPECT_EQ(CountLines(h, "Recall for nonexistent station -1 radio -1"), 5);
}

// --- relays bound to a radio's antennas ---

TEST(CUFunc, BoundRelayFollowsTheTransmitAntennaWithoutAnyClient) {
    // The relay belongs to 1/1's transmit side on antenna 7.
    FunctionHarness h(Config({Fn(1, "Relay", {105, 1, 1, 7}, {"T"})}));
    Place(h, 1, 1, 3, 3);
    // The state is 0 while 1/1 is not on 7.
    EXPECT_EQ(h.State(1), 0);
    h.Press(1, 1);
    EXPECT_FALSE(h.Relay(105)) << "a press while the radio is off the antenna does nothing";

    Place(h, 1, 1, 7, 7);
    // On 7 the function is offered, and reads 1.
    EXPECT_EQ(h.State(1), 1);
    h.Press(1, 1);
    EXPECT_TRUE(h.Relay(105));
    EXPECT_EQ(h.State(1), 2);

    // The radio leaves antenna 7; nobody asks for the state.
    h.Pick(1, 1, 8);
    // Moving to 8 clears the relay without any State call.
    EXPECT_FALSE(h.Relay(105));
    // Without "S" it stays off when the radio comes back.
    h.Pick(1, 1, 7);
    // Without "S" the return does not set it again, and the button reads 1 (off).
    EXPECT_FALSE(h.Relay(105));
    EXPECT_EQ(h.State(1), 1);
}

TEST(CUFunc, BoundRelayWithSetAgainComesBackWithTheRadio) {
    // With "S" the relay comes back when the radio returns to 7.
    FunctionHarness h(Config({Fn(1, "Relay", {105, 1, 1, 7}, {"T", "S"})}));
    Place(h, 1, 1, 7, 7);
    h.Press(1, 1);
    ASSERT_TRUE(h.Relay(105));
    h.Pick(1, 1, 8);
    EXPECT_FALSE(h.Relay(105));
    h.Pick(1, 1, 7);
    EXPECT_TRUE(h.Relay(105));
    EXPECT_EQ(h.State(1), 2);
    // Turned off by hand, it is not set again by the next return.
    h.Press(1, 2);
    h.Pick(1, 1, 8);
    h.Pick(1, 1, 7);
    EXPECT_FALSE(h.Relay(105));
    // On by the press, off on leaving, on again on returning, and off by the press. The later
    // leave and return add nothing.
    EXPECT_EQ(h.switches.relayCalls,
              (std::vector<std::pair<int32_t, bool>>{{105, true}, {105, false}, {105, true}, {105, false}}));
}

TEST(CUFunc, BoundRelayMatchesTheSidesItNames) {
    struct Case {
        const char* name;
        std::vector<std::string> match;
        int tx, rx;
        int state;
    };
    // Each case places 1/1 with the given transmit and receive antennas. The state is 1 when a
    // named side is on 7 and 0 otherwise.
    const Case cases[] = {
        {"receive only, receiving on 7", {"R"}, 3, 7, 1},
        {"receive only, transmitting on 7", {"R"}, 7, 3, 0},
        {"transmit only, transmitting on 7", {"T"}, 7, 3, 1},
        {"transmit only, receiving on 7", {"T"}, 3, 7, 0},
        {"both, receiving on 7", {"T", "R"}, 3, 7, 1},
        {"both, on neither", {"T", "R"}, 3, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionHarness h(Config({Fn(1, "Relay", {105, 1, 1, 7}, c.match)}));
        Place(h, 1, 1, c.tx, c.rx);
        EXPECT_EQ(h.State(1), c.state);
    }
}

// --- Extra with transfer ---

TEST(CUFunc, ExtraTransferDropsItsRelayWhenTheRadiosCanNoLongerTrade) {
    // The Extra function with Transfer takes 1/1, 1/2 and relay 9.
    FunctionHarness h(Config({Fn(1, "Extra", {1, 1, 1, 2, 9}, {"Transfer"})},
                             TwentyMeters()));
    // Neither radio has antennas yet, so there is nothing to trade and the state is 0.
    EXPECT_EQ(h.State(1), 0);   // no antennas yet
    Place(h, 1, 1, 3, 3);
    Place(h, 1, 2, 7, 7);
    EXPECT_EQ(h.State(1), 1);
    // Once the switches stop reporting port inhibits, the function is withdrawn to 0.
    h.switches.portInhibits = false;
    EXPECT_EQ(h.State(1), 0);
    h.switches.portInhibits = true;
    h.Press(1, 1);
    EXPECT_TRUE(h.R(1, 1)->HasExtraRelay(9));
    EXPECT_EQ(h.State(1), 2);
    // 1/1 moves to an antenna 1/2 cannot use: the relay goes without a client asking.
    h.switches.extraSent.clear();
    // Antenna 20 serves only 1/1, so the radios can no longer trade.
    h.Pick(1, 1, 20);
    EXPECT_FALSE(h.R(1, 1)->HasExtraRelay(9));
    // The dropped relay is sent for 1/1, the radio that holds it.
    EXPECT_EQ(h.switches.extraSent, std::vector<std::string>{"1/1"});
    EXPECT_EQ(h.State(1), 0);
}

}  // namespace

namespace {

using namespace functest;

// --- AntennaSwap ---

TEST(CUFunc, SwapTradesThePairsWhenEachRadioMayUseTheOthers) {
    // Both radios may use every 20 m antenna, so the trade is possible.
    FunctionHarness h(Config({Fn(1, "AntennaSwap", {1, 1, 1, 2})}));
    Place(h, 1, 1, 3, 3);
    Place(h, 1, 2, 7, 8);
    // Offered, before any press.
    EXPECT_EQ(h.State(1), 1);
    h.seams.Reset();
    h.Press(1, 1);
    // 1/1 takes 1/2's pair whole, with transmit and receive kept apart.
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(7, 8));
    // 1/2 takes 1/1's pair.
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(3, 3));
    EXPECT_EQ(h.seams.updates, 1) << "one client update for the whole trade";
    EXPECT_GE(h.switches.applyChanges, 1);
}

TEST(CUFunc, SwapDoesNothingWhenTheSecondRadioMayNotUseTheFirstsAntenna) {
    // Antenna 3 serves only 1/1, so 1/2 could not take 1/1's pair.
    FunctionHarness h(Config({Fn(1, "AntennaSwap", {1, 1, 1, 2})},
                             A20(3, "", {{1, 1}}) + ", " + A20(7) + ", " + A20(8) + ", " + A20(9) + ", " + A20(20)));
    Place(h, 1, 1, 3, 3);
    Place(h, 1, 2, 7, 8);
    const std::string before = h.Snapshot();
    // The function is not offered.
    EXPECT_EQ(h.State(1), 0);
    h.Press(1, 1);
    // Pressing it anyway changes nothing.
    EXPECT_EQ(h.Snapshot(), before);
}

TEST(CUFunc, RefusedSwapPutsBothRadiosBack) {
    // 1/2 may only stand in 4 for 3, and may not transmit on 4 while receiving on 9: the first
    // radio's half of the trade succeeds, the second's is refused.
    FunctionHarness h(Config({Fn(1, "AntennaSwap", {1, 1, 1, 2})},
                             A20(3, ", \"Alternate\": [4]", {{1, 1}}) + ", " + Ant(4, "", {{14000, 14350, {{1, 2}}}}) +
                                 ", " + A20(7) + ", " + A20(8) + ", " + A20(9) + ", " + A20(20)));
    // 1/1 is on 3 for transmit and on 9 for receive. For 1/2, 3 can only become its alternate 4.
    Place(h, 1, 1, 3, 9);
    Place(h, 1, 2, 7, 8);
    const std::string before = h.Snapshot();
    h.seams.Reset();
    h.Press(1, 1);
    // After the refused second half, 1/1 is back on its pair as well as 1/2.
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 9));
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(7, 8));
    // The attempt and the restore together update the clients once.
    EXPECT_EQ(h.seams.updates, 1);
    // Both radios are restored without any failure line.
    for (const std::string& line : h.Lines()) EXPECT_EQ(line.find("Swap could not restore"), std::string::npos);
}

TEST(CUFunc, SwapShowsZeroWhenThereIsNothingToTrade) {
    // 1/1 transmits and receives on alternates of what 1/2 uses.
    FunctionHarness h(Config({Fn(1, "AntennaSwap", {1, 1, 1, 2})},
                             TwentyMeters(", \"Alternate\": [7]", "", ", \"Alternate\": [9]")));
    // 1/1 stands on the alternates of what 1/2 uses, so the trade would change nothing.
    Place(h, 1, 1, 7, 9);
    Place(h, 1, 2, 3, 8);
    EXPECT_EQ(h.State(1), 0);
}

TEST(CUFunc, SwapKeepsTheRotatorUsersOfTheCommittedAntennas) {
    // Antenna 3 carries rotator 7, and antenna 8 serves only 1/1.
    FunctionHarness h(Station({A20(3, ", \"Rotator\": 7") + ", " + A20(7) + ", " + A20(8, "", {{1, 1}}) + ", " + A20(9) + ", " + A20(20)},
                              Radios(2),
                              ", \"ProtectSameBand\": false, \"Rotators\": [{\"ID\": 7, \"Control\": \"Test\"}]" +
                                  Functions({Fn(1, "AntennaSwap", {1, 1, 1, 2})})));
    Place(h, 1, 1, 3, 3);
    Place(h, 1, 2, 7, 7);
    // The count for the first rotator, with 1/1 and 1/2 placed as above.
    ASSERT_EQ(theAntennas.GetRotatorUsers(0), 2);
    // Repeated state reads must not disturb the count.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.State(1), 1);
    h.seams.Reset();
    h.Press(1, 1);
    ASSERT_EQ(h.Pair(1, 2), std::make_pair(3, 3));
    EXPECT_EQ(theAntennas.GetRotatorUsers(0), 2);
    EXPECT_TRUE(h.seams.rotatorUsers.empty()) << "two users before and after: no rotator hears of none in between";

    // A trade that is refused (1/2 may not use 8) leaves the count alone.
    h.Cmd(1, 1, {{0, 2, 8}});
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(7, 8));
    h.seams.Reset();
    // The trade is refused, so the function is not offered.
    EXPECT_EQ(h.State(1), 0);
    h.Press(1, 1);
    EXPECT_EQ(theAntennas.GetRotatorUsers(0), 2);
    EXPECT_TRUE(h.seams.rotatorUsers.empty());
}

// --- RXTX, Store, Recall ---

TEST(CUFunc, StatesThatTrySelectionsChangeNothing) {
    // RXTX, Store and Recall, with antenna 3 on rotator 7, so rotator bookkeeping can be watched.
    FunctionHarness h(Station({A20(3, ", \"Rotator\": 7") + ", " + A20(7) + ", " + A20(8) + ", " + A20(9) + ", " +
                               A20(20)},
                              Radios(2),
                              ", \"ProtectSameBand\": false, \"Rotators\": [{\"ID\": 7, \"Control\": \"Test\"}]" +
                                  Functions({Fn(1, "RXTX", {}), Fn(2, "Store", {}), Fn(3, "Recall", {})})));
    Place(h, 1, 1, 8, 8);
    // Store is pressed by 1/1, so (8, 8) is the stored pair.
    h.Press(2, 1, 1, 1);   // stores (8, 8)
    // The current pair (3, 9) differs from the stored one, so both RXTX and Recall have something
    // to offer.
    Place(h, 1, 1, 3, 9);
    const std::string before = h.Snapshot();
    const int users = theAntennas.GetRotatorUsers(0);
    h.seams.Reset();
    h.switches.applyChanges = 0;
    // Each read tries the selection it would make. Three rounds show that trying leaves no trace.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.State(1, 1, 1), 1);
        EXPECT_EQ(h.State(3, 1, 1), 1);
    }
    EXPECT_EQ(h.Snapshot(), before);
    // The user count, the rotator notices and the switch applications all stay as they were before
    // the reads.
    EXPECT_EQ(theAntennas.GetRotatorUsers(0), users);
    EXPECT_TRUE(h.seams.rotatorUsers.empty());
    EXPECT_EQ(h.switches.applyChanges, 0);
}

TEST(CUFunc, RXTXMovesTheReceiverOntoTheTransmitAntenna) {
    FunctionHarness h(Config({Fn(1, "RXTX", {})}));
    Place(h, 1, 1, 3, 9);
    EXPECT_EQ(h.State(1, 1, 1), 1);
    // The receiver moves onto the transmit antenna 3.
    h.Press(1, 1, 1, 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3));
    // Transmit and receive now match, so there is nothing more to offer.
    EXPECT_EQ(h.State(1, 1, 1), 0);
    h.Cmd(1, 1, {{0, 2, 9}});
    EXPECT_EQ(h.State(1, 1, 1), 1) << "toggled back by hand, the button is offered again";
    // Sender 5/5 names no radio: one line is logged and 1/1 is left alone.
    h.Press(1, 1, 5, 5);
    EXPECT_EQ(CountLines(h, "RX = TX for nonexistent station 5 radio 5"), 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 9));
}

TEST(CUFunc, RXTXIsNotOfferedWhenTheTransmitAntennaCannotReceive) {
    // The extra text goes to antenna 3 only. 1/1 transmits on 3, which cannot receive.
    FunctionHarness h(Config({Fn(1, "RXTX", {})}, TwentyMeters(", \"TXOnly\": true")));
    Place(h, 1, 1, 3, 9);
    EXPECT_EQ(h.State(1, 1, 1), 0);
}

TEST(CUFunc, RecallRestoresTheStoredPair) {
    FunctionHarness h(Config({Fn(1, "Store", {}), Fn(2, "Recall", {})}));
    Place(h, 1, 1, 3, 9);
    // Nothing has been stored yet, so Recall is not offered.
    EXPECT_EQ(h.State(2, 1, 1), 0) << "nothing stored yet";
    const std::string before = h.Snapshot();
    // Pressing it anyway changes nothing.
    h.Press(2, 1, 1, 1);
    EXPECT_EQ(h.Snapshot(), before);

    // Store records (3, 9) for 1/1.
    h.Press(1, 1, 1, 1);
    // The pick moves 1/1 away, to (8, 8).
    h.Pick(1, 1, 8);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(8, 8));
    // The stored pair differs and is free, so Recall is offered.
    EXPECT_EQ(h.State(2, 1, 1), 1);
    h.Press(2, 1, 1, 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 9));

    // Store and Recall for the absent 7/7 each log once and store nothing.
    h.Press(1, 1, 7, 7);
    h.Press(2, 1, 7, 7);
    EXPECT_EQ(CountLines(h, "Store for nonexistent station 7 radio 7"), 1);
    EXPECT_EQ(CountLines(h, "Recall for nonexistent station 7 radio 7"), 1);
}

TEST(CUFunc, RecallIsNotOfferedWhileTheStoredAntennaIsTaken) {
    // Only antenna 3 gets the conflict with 7.
    FunctionHarness h(Config({Fn(1, "Store", {}), Fn(2, "Recall", {})}, TwentyMeters(", \"Conflicts\": [7]")));
    Place(h, 1, 1, 3, 3);
    h.Press(1, 1, 1, 1);
    h.Pick(1, 1, 8);
    // 1/2 on 7 makes the stored antenna 3 unusable for 1/1.
    Place(h, 1, 2, 7, 7);
    // Recall is not offered while 3 is taken.
    EXPECT_EQ(h.State(2, 1, 1), 0);
    h.Press(2, 1, 1, 1);
    // A press anyway leaves 1/1 where it is.
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(8, 8));
}

// --- Share ---

std::string SharedSystem(const std::string& extra3) {
    // The system's exclusive antennas are 3 and 9, and 9 is also its shared one.
    return Config({Fn(1, "Share", {1})}, TwentyMeters(extra3),
                  Radios(2), ", \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [3, 9], \"SharedAntennas\": [9]}]");
}

// Antenna 3 names no alternate, so the share has nowhere to move 1/1.
TEST(CUFunc, ShareWithoutAShareableAlternateStaysSplit) {
    FunctionHarness h(SharedSystem(""));
    Place(h, 1, 1, 3, 3);
    EXPECT_EQ(h.State(1), 1);
    h.Press(1, 1);
    EXPECT_EQ(CountLines(h, "Antenna 3 in system 1 has no shareable alternate for station 1 radio 1"), 1);
    // The split state holds, with antenna 3 still enabled and 1/1 on it.
    EXPECT_EQ(h.State(1), 1);
    EXPECT_TRUE(theAntennas.FindByID(3)->IsEnabled());
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3));
}

TEST(CUFunc, ShareMovesTheUserOntoTheSharedAntennaAndSplitMovesItBack) {
    // Antenna 3 names 9 as its alternate, so the share can move 1/1 there.
    FunctionHarness h(SharedSystem(", \"Alternate\": [9]"));
    Place(h, 1, 1, 3, 3);
    h.Press(1, 1);
    EXPECT_EQ(h.State(1), 2);
    // Sharing turns antenna 3 off and moves its user onto 9.
    EXPECT_FALSE(theAntennas.FindByID(3)->IsEnabled());
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(9, 9));
    // A repeat press while already shared changes nothing.
    h.Press(1, 1);   // already shared: nothing
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(9, 9));
    h.Press(1, 2);
    EXPECT_EQ(h.State(1), 1);
    EXPECT_TRUE(theAntennas.FindByID(3)->IsEnabled());
    // Splitting swaps the two antennas back: 3 on and 9 off.
    EXPECT_FALSE(theAntennas.FindByID(9)->IsEnabled());
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3));
}

// --- Scenario function ---

// Scenarios 1, 2 and 3 all met while 1/1 and 1/2 are on one band, each in conflict with the
// others; scenario 4 is met only while they are on different bands.
std::string ScenarioStation(const std::vector<std::string>& functions) {
    // The pair 1/1 and 1/2 in one SameBand condition, reused by scenarios 1 to 3.
    const std::string same = "\"Conditions\": [{\"SameBand\": [{\"Station\": 1, \"Radio\": 1}, {\"Station\": 1, \"Radio\": 2}]}]";
    // Scenarios 1, 2 and 3 each conflict with the other two. Scenario 4 has no conflicts and holds
    // only while the radios are on different bands.
    const std::string scenarios =
        ", \"Scenarios\": [{\"ID\": 1, \"Conflicts\": [2, 3], " + same + "}, {\"ID\": 2, \"Conflicts\": [1, 3], " + same +
        "}, {\"ID\": 3, \"Conflicts\": [1, 2], " + same +
        "}, {\"ID\": 4, \"Conditions\": [{\"DifferentBand\": [{\"Station\": 1, \"Radio\": 1}, {\"Station\": 1, \"Radio\": 2}]}]}]";
    return Config(functions, TwentyMeters(), Radios(2), scenarios);
}

TEST(CUFunc, ScenarioFunctionStepsThroughMetScenariosAndWraps) {
    // Three scenarios make the function momentary.
    FunctionHarness h(ScenarioStation({Fn(1, "Scenario", {1, 2, 3})}));
    EXPECT_TRUE(h.F(1)->GetHandler()->IsMomentary());
    EXPECT_EQ(h.State(1), 0) << "nothing met yet";
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14200);
    // 1 wins among the three met scenarios by the lowest ID, since none has priority.
    ASSERT_TRUE(h.S(1)->IsEnabled()) << h.Snapshot();
    EXPECT_EQ(h.State(1), 1);
    const struct {
        int enabled;
    } expected[] = {{2}, {3}, {1}, {2}};
    for (const auto& e : expected) {
        SCOPED_TRACE("to " + std::to_string(e.enabled));
        h.Press(1, 1);
        // Exactly one of the three is enabled after each press.
        for (int id = 1; id <= 3; ++id) EXPECT_EQ(h.S(id)->IsEnabled(), id == e.enabled) << id;
        // Each step logs its enable as the last line.
        EXPECT_EQ(h.Lines().back(), "Enabled scenario " + std::to_string(e.enabled));
    }
}

TEST(CUFunc, ScenarioToggleNeedsBothScenariosMet) {
    // Two scenarios make a function alternate: {1, 4} and {1, 2}. A single scenario, {2}, shows 2
    // while that scenario is enabled and 1 while it is only met.
    FunctionHarness h(ScenarioStation({Fn(1, "Scenario", {1, 4}), Fn(2, "Scenario", {1, 2}), Fn(3, "Scenario", {2})}));
    EXPECT_TRUE(h.F(1)->GetHandler()->IsAlternate());
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14200);
    ASSERT_TRUE(h.S(1)->IsEnabled());
    ASSERT_FALSE(h.S(4)->IsMet());
    // Function 1 shows 2 because its first scenario is enabled.
    EXPECT_EQ(h.State(1), 2);
    // Pressing 2 would enable 4, which is not met, so the press is refused.
    h.Press(1, 2);
    EXPECT_TRUE(h.S(1)->IsEnabled()) << "scenario 4 is not met: nothing changes";

    // Two met scenarios: the toggle moves between them.
    EXPECT_EQ(h.State(2), 2);
    // Pressing 2 on {1, 2} enables its second scenario, which turns off the conflicting 1.
    h.Press(2, 2);
    EXPECT_FALSE(h.S(1)->IsEnabled());
    EXPECT_TRUE(h.S(2)->IsEnabled());
    EXPECT_EQ(h.State(2), 1);
    EXPECT_EQ(h.State(3), 2);
    // Pressing 1 enables the first scenario again.
    h.Press(2, 1);
    EXPECT_TRUE(h.S(1)->IsEnabled());
    EXPECT_FALSE(h.S(2)->IsEnabled());
    EXPECT_EQ(h.State(3), 1) << "one met scenario that is not enabled";
    // Pressing the one-scenario function enables 2 directly.
    h.Press(3, 1);
    EXPECT_TRUE(h.S(2)->IsEnabled());
    EXPECT_FALSE(h.S(1)->IsEnabled()) << "enabling by hand turns the conflicts off";
}

}  // namespace

namespace {

using namespace functest;

// --- AltActive ---

TEST(CUFunc, AltActiveStateDependsOnTheAskingRadio) {
    // 1/1's alternate receiver is 1/2; 1/3 has none.
    FunctionHarness h(Config({Fn(1, "AltActive", {1, 1, 1, 3})}, TwentyMeters(),
                             {Radio(1, 1, ", \"AltReceiver\": 2"), Radio(1, 2), Radio(1, 3)}));
    EXPECT_TRUE(h.R(1, 2)->IsAltReceiver());
    // The same off, on, on, off cycle as the other alternate functions, read by 1/1.
    const std::vector<Step> steps = {{-1, 1}, {1, 2}, {1, 2}, {2, 1}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        if (steps[i].press >= 0) h.Press(1, steps[i].press);
        EXPECT_EQ(h.State(1, 1, 1), steps[i].expected);
        // A radio without an alternate receiver always reads 0.
        EXPECT_EQ(h.State(1, 1, 3), 0) << "a radio without alternate receiver";
        EXPECT_EQ(h.State(1, 1, 2), 0) << "the alternate receiver itself";
    }
    // The final press turned it off, so no active entry remains.
    EXPECT_EQ(h.R(1, 1)->GetAltActiveCount(), 0);
}

TEST(CUFunc, AltActiveGivesTheAlternateReceiverAnAntennaAndTakesItAway) {
    FunctionHarness h(Config({Fn(1, "AltActive", {1, 1, 1, 3})}, TwentyMeters(),
                             {Radio(1, 1, ", \"AltReceiver\": 2"), Radio(1, 2), Radio(1, 3)}));
    Place(h, 1, 1, 3, 3);
    // 1/2 has a frequency but, while inactive, no receive antenna.
    h.Freq(1, 2, 14200);
    EXPECT_EQ(h.RX(1, 2), -1) << "inactive alternate receiver";
    // The counter is cleared so only the activation's switch work counts.
    h.switches.applyChanges = 0;
    h.Press(1, 1);
    // Activation gives the alternate receiver a receive antenna, and the switches apply it.
    EXPECT_NE(h.RX(1, 2), -1) << h.Snapshot();
    EXPECT_GE(h.switches.applyChanges, 1);
    h.Press(1, 2);
    EXPECT_EQ(h.RX(1, 2), -1) << h.Snapshot();
    // Taking the antenna from 1/2 leaves 1/1's pair untouched.
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3));
}

// --- Share: splitting a system several radios use ---

// System 1, shared, with these exclusive antennas and 9 as its shared one.
std::string SharedSystemOf(const std::string& exclusive) {
    // The system starts shared, so a press of 2 splits it.
    return ", \"Systems\": [{\"ID\": 1, \"Shared\": true, \"ExclusiveAntennas\": [" + exclusive +
           "], \"SharedAntennas\": [9]}]";
}

TEST(CUFunc, SplitPlacesEveryUserOnTheFirstCandidateThatCanBeCommitted) {
    // System 1 is shared: its users are on 9; split, 3 and 7 come back and 9 goes. Antenna 8,
    // the function's own split antenna, serves one radio at a time.
    FunctionHarness h(Config({Fn(1, "Share", {1, 8})},
                             TwentyMeters(", \"Enabled\": false", ", \"Enabled\": false", ", \"Conflicts\": [8]"),
                             Radios(2),
                             SharedSystemOf("3, 7, 9")));
    Place(h, 1, 1, 9, 9);
    Place(h, 1, 2, 9, 9);
    EXPECT_EQ(h.State(1), 2);
    // The press is made by 1/2, so it is placed first and takes 8, the function's split antenna.
    // 1/1 then finds 8 taken and gets 3, the first exclusive antenna it can commit.
    h.Press(1, 2, 1, 2);   // the sender is placed first
    EXPECT_EQ(h.State(1), 1);
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(8, 8)) << h.Snapshot();
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3)) << h.Snapshot();
    // Neither radio is left with its transmit held after the split.
    EXPECT_FALSE(h.R(1, 1)->IsTXHeld());
    EXPECT_FALSE(h.R(1, 2)->IsTXHeld());
}

TEST(CUFunc, SplitTakesTheSystemsOwnAntennasByTheirPlaceInTheList) {
    // No split antennas: the candidates are the system's exclusive antennas 7 and 9 (9, the
    // shared one, is off once split), then every antenna. 7 serves one radio at a time.
    FunctionHarness h(Config({Fn(1, "Share", {1})},
                             TwentyMeters("", ", \"Conflicts\": [7], \"Enabled\": false", ", \"Enabled\": false"),
                             Radios(2),
                             SharedSystemOf("7, 9")));
    Place(h, 1, 1, 9, 9);
    Place(h, 1, 2, 9, 9);
    // 1/1 presses, so it is placed first and takes 7. 1/2 finds 7 taken and 9 off after the split,
    // so it falls through to every antenna and gets 3.
    h.Press(1, 2, 1, 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(7, 7)) << h.Snapshot();
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(3, 3)) << h.Snapshot();
}

TEST(CUFunc, ASplitThatCannotPlaceEveryUserLeavesNoRadioOnConflictingAntennas) {
    // Three users on the shared 9, which conflicts with 3 and 7; 3 and 7 take one radio each,
    // so the third user finds nothing. It must not stay on 9 beside the other two.
    const std::vector<StationRadio> three = {{1, 1}, {1, 2}, {1, 3}};
    // 3 and 7 each conflict with themselves and with 9, so each holds one radio and none can stand
    // beside them on 9.
    FunctionHarness h(Config({Fn(1, "Share", {1})},
                             Ant(3, ", \"Conflicts\": [3, 9], \"Enabled\": false", {{14000, 14350, three}}) + ", " +
                                 Ant(7, ", \"Conflicts\": [7, 9], \"Enabled\": false", {{14000, 14350, three}}) + ", " +
                                 Ant(9, ", \"Conflicts\": [3, 7]", {{14000, 14350, three}}),
                             Radios(3),
                             SharedSystemOf("3, 7, 9")));
    for (int radio : {1, 2, 3}) Place(h, 1, radio, 9, 9);
    // 1/1 presses and is placed first on 3. 1/2 takes 7, and 1/3 finds no antenna left.
    h.Press(1, 2, 1, 1);
    // The failure to place 1/3 is logged once.
    EXPECT_EQ(CountLines(h, "Unable to assign antenna to station 1 radio 3 when splitting system 1"), 1);
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(3, 3)) << h.Snapshot();
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(7, 7)) << h.Snapshot();
    // Rather than stay on 9 beside 3 and 7, 1/3 is left with no antenna.
    EXPECT_EQ(h.Pair(1, 3), std::make_pair(-1, -1)) << h.Snapshot();
}

}  // namespace
