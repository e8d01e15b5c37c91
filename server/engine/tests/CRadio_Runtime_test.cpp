// The run-time state of a station/radio that the engine and the switch driver share: alternate
// rules, frequency relays, TR state, alternate receivers and sub-receivers.
#include <gtest/gtest.h>

#include "server/engine/tests/EngineHarness.h"

using namespace enginetest;

namespace {

// Both radios of station 1 may use an antenna in a range given this list.
const std::vector<StationRadio> kBoth = {{1, 1}, {1, 2}};

// Radio 1/1's rule covers 7000 to 7300 with OtherAntennas [4] and Antenna 9. Radio 1/2
// transmitting on antenna 4 there makes 1/1 one of 1/2's applied inhibits and gives 1/1 antenna 9
// as its alternate. ProtectSameBand is off so both radios can share 40 m.
TEST(CRadio_Runtime, AlternateRuleInhibitsTheTransmittingRadioWhileItApplies) {
    EngineHarness h(Station({Ant(3, "", {{7000, 7300, kBoth}}), Ant(4, "", {{7000, 7300, kBoth}, {14000, 14350, kBoth}}),
                             Ant(9, "", {{7000, 7300, kBoth}})},
                            {Radio(1, 1, ", \"Alternate\": [{\"LowerFrequency\": 7000, \"UpperFrequency\": 7300,"
                                         " \"OtherAntennas\": [4], \"Antenna\": 9}]"),
                             Radio(1, 2)},
                            ", \"ProtectSameBand\": false"));
    h.Freq(1, 1, 7100);
    h.Pick(1, 1, 3);
    h.Freq(1, 2, 7200);
    h.Pick(1, 2, 4);
    CRadio* r = h.R(1, 1);
    CRadio* o = h.R(1, 2);
    // The inhibits and the alternate antenna show only after CommitChanges. This first commit also
    // sets the changed flag, which the next commit clears when the list comes out the same.
    theRadios.CommitChanges();
    ASSERT_EQ(o->GetAppliedInhibits().size(), 1u);
    EXPECT_EQ(o->GetAppliedInhibits()[0], r);
    EXPECT_TRUE(o->IsInhibitListChanged());
    EXPECT_EQ(EngineHarness::Id(r->GetAltAntenna()), 9);
    EXPECT_FALSE(r->HidesAltAntenna());
    theRadios.CommitChanges();
    EXPECT_FALSE(o->IsInhibitListChanged());   // the same list again
    // Only 1/2's frequency moves. 14100 lies outside the rule's 7000 to 7300, so the next commit
    // empties the inhibits and hides the alternate antenna.
    h.Freq(1, 2, 14100);                         // 4 covers 20 m too: it stays, the rule no longer applies
    ASSERT_EQ(h.TX(1, 2), 4);
    theRadios.CommitChanges();
    EXPECT_TRUE(o->GetAppliedInhibits().empty());
    EXPECT_EQ(r->GetAltAntenna(), nullptr);
    EXPECT_TRUE(r->HidesAltAntenna());
}

// Radio 1/1 sets relay 1 on 14000 to 14350 and relay 2 on 21000 to 21450, and no relay elsewhere.
TEST(CRadio_Runtime, RelaysFollowTheFrequencyAndDriveTheSwitchesOnlyOnAChange) {
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, kBoth}})},
                            {Radio(1, 1, ", \"Relays\": [{\"LowerFrequency\": 14000, \"UpperFrequency\": 14350,"
                                         " \"Set\": [1]}, {\"LowerFrequency\": 21000, \"UpperFrequency\": 21450,"
                                         " \"Set\": [2]}]"),
                             Radio(1, 2)}));
    CRadio* r = h.R(1, 1);
    r->UpdateRelaysForFrequency(14100);
    ASSERT_NE(r->GetSetRelays(), nullptr);
    EXPECT_EQ(*r->GetSetRelays(), std::vector<int32_t>{1});
    // Clearing the counters and the changed flag means what follows counts only the move to 18100.
    h.seams.Reset();
    r->ClearRelaysChanged();
    // 18100 falls in neither range, so the set relays become null and the switches are driven
    // once.
    r->UpdateRelaysForFrequency(18100);
    EXPECT_EQ(r->GetSetRelays(), nullptr);
    EXPECT_TRUE(r->AreRelaysChanged());
    EXPECT_EQ(h.seams.applyChanges, 1);
    // 18120 also matches no range, so the relays stay the same and the switches are not driven
    // again.
    r->UpdateRelaysForFrequency(18120);
    EXPECT_EQ(h.seams.applyChanges, 1);
    // A radio without relays never drives anything.
    h.R(1, 2)->UpdateRelaysForFrequency(14100);
    h.R(1, 2)->UpdateRelaysForFrequency(21100);
    EXPECT_EQ(h.seams.applyChanges, 1);
}

// State sequence 3, 3, 2, 2, 2, 3 gives three broadcasts: the first 3, the change to 2 and the
// change back to 3. The repeated values add none, which also shows the starting state is not 3.
TEST(CRadio_Runtime, TRStateIsBroadcastOnlyWhenItChanges) {
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, kBoth}})}, Radios(1)));
    CRadio* r = h.R(1, 1);
    for (int state : {3, 3, 2, 2, 2, 3}) r->SetTRState(state);
    EXPECT_EQ(h.seams.trBroadcasts, 3);
    EXPECT_EQ(r->GetTRState(), 3);
}

TEST(CRadio_Runtime, ExtraRelaysStaySortedAndUnique) {
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, kBoth}})}, Radios(1)));
    CRadio* r = h.R(1, 1);
    // 105 is added twice but kept once, so the list holds 3, 40 and 105. Removing 40 leaves 3 and
    // 105. Removing 7, which was never added, changes nothing.
    for (int relay : {105, 3, 105, 40}) r->AddExtraRelay(relay);
    r->RemoveExtraRelay(40);
    r->RemoveExtraRelay(7);
    EXPECT_EQ(r->GetFunctionExtraRelays(), (std::vector<int32_t>{3, 105}));
    EXPECT_TRUE(r->HasExtraRelay(105));
    EXPECT_FALSE(r->HasExtraRelay(40));
}

// Antennas 2 and 3 are receive-only for the sub-receiver 1/2. Only antenna 2 has a fast transition
// with the main radio's antenna 1.
TEST(CRadio_Runtime, SubReceiverNeedsAFastTransitionUnlessItPersists) {
    struct Case {
        const char* name;
        // Extra configuration for the main radio 1/1, which names 1/2 as its sub-receiver.
        const char* mainExtra;
        int rx;   // what the sub-receiver ends on after asking for 3
    };
    const Case cases[] = {
        {"without PersistSubReceiver the fast transition is needed", ", \"SubReceiver\": 2", 2},
        {"with PersistSubReceiver a non-conflicting antenna will do", ", \"SubReceiver\": 2, \"PersistSubReceiver\": true", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h(Station({Ant(1, ", \"Fast\": [2]", {{14000, 14350, {{1, 1}}}}),
                                 Ant(2, ", \"RXOnly\": true, \"Fast\": [1]", {{14000, 14350, {{1, 2}}}}),
                                 Ant(3, ", \"RXOnly\": true", {{14000, 14350, {{1, 2}}}})},
                                {Radio(1, 1, c.mainExtra), Radio(1, 2)}));
        h.Freq(1, 1, 14100);
        h.Freq(1, 2, 14100);
        // Before any request the sub-receiver has no transmit antenna and receives on 2.
        ASSERT_EQ(h.Pair(1, 2), std::make_pair(-1, 2));
        // This command asks the sub-receiver for antenna 3, which has no fast transition with
        // antenna 1.
        h.Cmd(1, 2, {{0, 2, 3}});
        EXPECT_EQ(h.RX(1, 2), c.rx);
        EXPECT_EQ(h.TX(1, 2), -1);   // a sub-receiver never transmits
    }
}

// Radio 1/3 is 1/1's alternate receiver. It can hold an antenna only while 1/1 has it on its
// active list.
TEST(CRadio_Runtime, AlternateReceiverSelectsOnlyWhileActive) {
    const std::vector<StationRadio> alt = {{1, 3}};
    EngineHarness h(Station({Ant(1, "", {{14000, 14350, {{1, 1}}}}), Ant(2, "", {{14000, 14350, alt}})},
                            {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 3)}));
    h.Freq(1, 3, 14100);
    h.Cmd(1, 3, {{0, 2, 2}});
    EXPECT_EQ(h.RX(1, 3), -1);   // inactive: nothing can be selected
    // Activation alone gives 1/3 its receive antenna 2, before any new frequency or command.
    h.R(1, 1)->AddAltActive({h.R(1, 1)});
    EXPECT_EQ(h.Pair(1, 3), std::make_pair(-1, 2));
    h.Freq(1, 3, 14200);
    EXPECT_EQ(h.RX(1, 3), 2);
    // Deactivation takes the antenna away at once, with no new frequency.
    h.R(1, 1)->RemoveAltActive({h.R(1, 1)});
    EXPECT_EQ(h.Pair(1, 3), std::make_pair(-1, -1));
    h.Freq(1, 3, 14250);         // inactive and without antennas: only the frequency is kept
    EXPECT_EQ(h.R(1, 3)->GetFrequency(), 14250);
    EXPECT_EQ(h.RX(1, 3), -1);
}

}  // namespace

namespace {

TEST(CRadio_Runtime, OwnReceiversDoNotBlockEachOtherOnTheSameBand) {
    // Same-band protection is on: 1/1 transmits on 20 m; its sub-receiver 1/2 and its alternate
    // receiver 1/3 listen there too, while 2/1 on the same band is blocked.
    const std::vector<StationRadio> all = {{1, 1}, {1, 2}, {1, 3}, {2, 1}};
    EngineHarness h(Station({Ant(1, ", \"Fast\": [2, 3]", {{14000, 14350, all}}),
                             Ant(2, ", \"RXOnly\": true, \"Fast\": [1]", {{14000, 14350, all}}),
                             Ant(3, ", \"RXOnly\": true, \"Fast\": [1]", {{14000, 14350, all}})},
                            {Radio(1, 1, ", \"SubReceiver\": 2, \"AltReceiver\": 3"), Radio(1, 2), Radio(1, 3),
                             Radio(2, 1)}));
    h.Freq(1, 1, 14100);
    // The alternate receiver is made active before the receivers' frequencies are set, so 1/3
    // counts as active when it is placed.
    h.R(1, 1)->AddAltActive({h.R(1, 1)});
    h.Freq(1, 2, 14150);
    h.Freq(1, 3, 14200);
    h.Freq(2, 1, 14250);
    EXPECT_EQ(h.TX(1, 1), 1);
    EXPECT_FALSE(h.R(1, 2)->IsSameBandBlocked());
    EXPECT_FALSE(h.R(1, 3)->IsSameBandBlocked());
    EXPECT_NE(h.RX(1, 2), -1);
    EXPECT_NE(h.RX(1, 3), -1);
    // Radio 2/1 is not one of 1/1's own receivers, so same-band protection blocks it and leaves it
    // with no antennas.
    EXPECT_TRUE(h.R(2, 1)->IsSameBandBlocked());
    EXPECT_EQ(h.Pair(2, 1), std::make_pair(-1, -1));
}

}  // namespace

namespace {

// Radios 1/1 and 1/2 each have the other on their Always list.
TEST(CRadio_Runtime, SharedTransmitConflictMarks) {
    // 1/1 and 1/2 inhibit each other and transmit on shared antennas 6 and 7 (which conflict);
    // 1/3 is on a plain antenna.
    const std::vector<StationRadio> all = {{1, 1}, {1, 2}, {1, 3}};
    EngineHarness h(Station({Ant(6, ", \"TXOnly\": true, \"SharedTX\": true, \"Conflicts\": [7, 11], \"Fast\": [7, 10, 11]", {{14000, 14350, all}}),
                             Ant(7, ", \"TXOnly\": true, \"SharedTX\": true, \"Fast\": [6, 10, 11]", {{14000, 14350, all}}),
                             Ant(10, ", \"RXOnly\": true, \"Fast\": [6, 7]", {{14000, 14350, all}}),
                             Ant(11, ", \"RXOnly\": true, \"Fast\": [6, 7]", {{14000, 14350, all}}),
                             Ant(12, "", {{14000, 14350, all}})},
                            {Radio(1, 1, ", \"Always\": [{\"Station\": 1, \"Radio\": 2}]"),
                             Radio(1, 2, ", \"Always\": [{\"Station\": 1, \"Radio\": 1}]"), Radio(1, 3)},
                            ", \"ProtectSameBand\": false"));
    h.Freq(1, 1, 14100);
    // Going by the pair asserted below, these two entries put 1/1 on transmit antenna 6 and
    // receive antenna 10.
    h.Cmd(1, 1, {{2, 0, 6}, {0, 2, 10}});
    h.Freq(1, 2, 14200);
    h.Cmd(1, 2, {{2, 0, 7}, {0, 2, 10}});
    h.Freq(1, 3, 14300);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(6, 10));
    ASSERT_EQ(h.Pair(1, 2), std::make_pair(7, 10));
    ASSERT_EQ(h.Pair(1, 3), std::make_pair(12, 12));
    // Antenna 6 lists 7 under Conflicts, so 1/1 and 1/2, transmitting on 6 and 7, both get a
    // transmit mark. Radio 1/3 uses only antenna 12 and gets neither mark.
    theAntennas.ComputeSharedConflicts();
    EXPECT_TRUE(h.R(1, 1)->GetTXConflictMark());
    EXPECT_TRUE(h.R(1, 2)->GetTXConflictMark());
    EXPECT_FALSE(h.R(1, 3)->GetTXConflictMark());
    EXPECT_FALSE(h.R(1, 3)->GetRXConflictMark());
    EXPECT_TRUE(h.R(1, 1)->IsTXConflictMarkChanged());
    // A second pass finds the same marks, so the changed flag goes back to false.
    theAntennas.ComputeSharedConflicts();
    EXPECT_FALSE(h.R(1, 1)->IsTXConflictMarkChanged());   // the same marks again
}

}  // namespace
