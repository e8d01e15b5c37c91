// Stations and radios: reading, the post-load checks and the inhibit query.
#include <gtest/gtest.h>

#include <string>

#include "server/model/CAntenna.h"
#include "server/model/CRadioList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Every configuration gets antennas 1 and 2, so alternate rules have real IDs to resolve. A
// further section is appended after a comma only when given.
std::string Radios(const std::string& radios, const std::string& more = "") {
    return R"({"Antennas": [{"ID": 1}, {"ID": 2}], "Radios": [)" + radios + "]" +
           (more.empty() ? "" : ", " + more) + "}";
}

// Unlike antennas, a radio reports _comment at its top level. A second radio 1/2 is given so the
// sub-records' references resolve and only unknown-key lines appear. A repeated station and radio
// pair is logged, both records stay and the count is 0. A sub-list that is not an array is skipped
// silently. A Radios section that is not an array logs a type error and leaves no station, which
// counts 1. An element that is not an object becomes a radio with all defaults.
const Case kReadingCases[] = {
    {"empty radio is station 1 radio 1", Radios("{}"), {}, {}, 0},
    {"_comment at the top is reported", Radios(R"({"_comment": "x"})"), {},
     {"Radio contains unknown item _comment"}, 0},
    {"unknown keys in every sub-record",
     Radios(R"({"Station": 1, "Radio": 1, "Color": 3,
                "Always": [{"Station": 1, "Radio": 2, "_comment": "a"}],
                "SameBand": [{"Station": 1, "Radio": 2, "Band": 20}],
                "Partner": [{"Station": 1, "Radio": 2, "Who": 1}],
                "AltActive": [{"Station": 1, "Radio": 2, "Active": 1}],
                "Switches": [{"Switch": 1, "Port": 1, "Cable": 1}],
                "Alternate": [{"Antenna": 1, "Note": 1}],
                "Relays": [{"Set": [], "Note": 1}]},
               {"Station": 1, "Radio": 2})"),
     {},
     {"Radio contains unknown item Color", "Radio Always contains unknown item _comment",
      "Radio SameBand contains unknown item Band", "Radio Partner contains unknown item Who",
      "AltActive contains unknown item Active", "Radio switches info contains unknown item Cable",
      "Radio alternate contains unknown item Note", "Radio relays contains unknown item Note"},
     0},
    {"a pair that stands twice is reported, both kept",
     Radios(R"({"Station": 2, "Radio": 1}, {"Station": 2, "Radio": 1})"), {},
     {"Station 2 radio 1 is defined more than once"}, 0},
    {"lists that are not arrays are ignored",
     Radios(R"({"Always": 3, "Switches": {"Switch": 1}, "Relays": "x"})"), {}, {}, 0},
    {"a section that is not an array reads nothing",
     R"({"Radios": {"Station": 1}})",
     {"Expected Array but found Object around line 1", "There are no stations in the configuration"},
     {}, 1},
    {"an element that is not an object is a radio with the defaults", Radios("7"), {}, {}, 0},
    {"a mistyped number gets the getter's message",
     Radios(R"({"Station": "one"})"),
     {"Expected Number but found String value around line 1"}, {}, 0},
};

TEST(CRadioList, ReadsRecordsAndReportsUnknownKeys) {
    for (const Case& c : kReadingCases) configcase::Check(c);
}

// Each station and radio reference is checked for existence and for naming the radio itself. The
// receiver limits depend on order: a sub- or alternate receiver checked before its main radio is
// refused inhibits and switch ports with a count of 0, while one checked after its main radio is
// not flagged. Relay ranges include both ends: ranges sharing 14350 overlap, while 14349 and 14350
// do not. A missing upper bound reads as 2147483647. Only the first failing radio is reported.
// Naming two partners fails, and so does 1 naming 2 while 2 names 3.
const Case kCheckCases[] = {
    {"no stations", R"({"Antennas": [{"ID": 1}]})",
     {"There are no stations in the configuration"}, {}, 1},
    {"Always names a missing radio", Radios(R"({"Always": [{"Station": 3, "Radio": 4}]})"),
     {"Always for station 1 radio 1 specified nonexistent station 3 radio 4"}, {}, 1},
    {"Always names itself", Radios(R"({"Always": [{"Station": 1, "Radio": 1}]})"),
     {"Station 1 Radio 1 is attempting to inhibit itself"}, {}, 1},
    {"SameBand names a missing radio and itself",
     Radios(R"({"SameBand": [{"Station": 5, "Radio": 1}, {"Station": 1, "Radio": 1}]})"),
     {"SameBand for station 1 radio 1 specified nonexistent station 5 radio 1",
      "Station 1 Radio 1 is attempting to inhibit itself"},
     {}, 1},
    {"alternate rule with unknown antennas",
     Radios(R"({"Alternate": [{"OtherAntennas": [1, 7], "ThisAntennas": [8], "Antenna": 9}]})"),
     {"Alternate for station 1 radio 1 specified nonexistent other antenna 7",
      "Alternate for station 1 radio 1 specified nonexistent this antenna 8",
      "Alternate for station 1 radio 1 specified nonexistent antenna 9"},
     {}, 1},
    {"alternate rule without an antenna",
     Radios(R"({"Alternate": [{"OtherAntennas": [1]}]})"),
     {"Alternate for station 1 radio 1 specified nonexistent antenna -1"}, {}, 1},
    {"Partner names a missing radio and itself",
     Radios(R"({"Partner": [{"Station": 2, "Radio": 2}, {"Station": 1, "Radio": 1}]})"),
     {"Partner for station 1 radio 1 specified nonexistent station 2 radio 2",
      "Station 1 Radio 1 is attempting to partner with itself"},
     {}, 1},
    {"missing sub-receiver", Radios(R"({"SubReceiver": 4})"),
     {"SubReceiver for station 1 radio 1 specified nonexistent station 1 radio 4"}, {}, 1},
    {"sub-receiver of itself", Radios(R"({"SubReceiver": 1})"),
     {"Station 1 Radio 1 is a subreceiver for itself"}, {}, 1},
    {"two radios name one sub-receiver",
     Radios(R"({"Radio": 1, "SubReceiver": 3}, {"Radio": 2, "SubReceiver": 3}, {"Radio": 3})"),
     {"Station 1 radio 3 is a sub-receiver for more than one radio"}, {}, 1},
    {"sub-receiver checked before its main radio may not have inhibits or ports",
     Radios(R"({"Radio": 2, "Always": [{"Station": 1, "Radio": 3}],
                "Switches": [{"Switch": 1, "Port": 2}]},
               {"Radio": 1, "SubReceiver": 2}, {"Radio": 3})"),
     {"Station 1 radio 2 is a sub-receiver and cannot have inhibits",
      "Station 1 radio 2 is a sub-receiver and cannot have switch ports"},
     {}, 0},
    {"sub-receiver after its main radio: its inhibits are not yet known",
     Radios(R"({"Radio": 1, "SubReceiver": 2},
               {"Radio": 2, "Always": [{"Station": 1, "Radio": 1}]})"),
     {}, {}, 0},
    {"missing alternate receiver", Radios(R"({"AltReceiver": 6})"),
     {"AltReceiver for station 1 radio 1 specified nonexistent station 1 radio 6"}, {}, 1},
    {"alternate receiver of itself", Radios(R"({"AltReceiver": 1})"),
     {"Station 1 Radio 1 is an alt receiver for itself"}, {}, 1},
    {"two radios name one alternate receiver",
     Radios(R"({"Radio": 1, "AltReceiver": 3}, {"Radio": 2, "AltReceiver": 3}, {"Radio": 3})"),
     {"Station 1 radio 3 is an alt receiver for more than one radio"}, {}, 1},
    {"alternate receiver checked first may not have inhibits or ports",
     Radios(R"({"Radio": 2, "SameBand": [{"Station": 1, "Radio": 1}],
                "Ports": [{"Switch": 1, "Radio": 2}]},
               {"Radio": 1, "AltReceiver": 2})"),
     {"Station 1 radio 2 is an alt receiver and cannot have inhibits",
      "Station 1 radio 2 is an alt receiver and cannot have switch ports"},
     {}, 0},
    {"AltActive names a missing radio and itself",
     Radios(R"({"AltActive": [{"Station": 9, "Radio": 9}, {"Station": 1, "Radio": 1}]})"),
     {"AltActive for station 1 radio 1 specified nonexistent station 9 radio 9",
      "Station 1 Radio 1 is attempting be an alternate for itself"},
     {}, 1},
    {"relays with lower not below upper",
     Radios(R"({"Relays": [{"LowerFrequency": 21000, "UpperFrequency": 14000}]})"),
     {"Relays lower frequency 21000 is not less than upper frequency 14000"}, {}, 1},
    {"relays that share a boundary overlap",
     Radios(R"({"Relays": [{"LowerFrequency": 14000, "UpperFrequency": 14350},
                           {"LowerFrequency": 14350, "UpperFrequency": 14500}]})"),
     {"Relays overlap frequencies: 14000 - 14350 and 14350 - 14500"}, {}, 1},
    {"adjacent relays do not overlap",
     Radios(R"({"Relays": [{"LowerFrequency": 14000, "UpperFrequency": 14349},
                           {"LowerFrequency": 14350, "UpperFrequency": 14500}]})"),
     {}, {}, 0},
    {"an open-ended entry overlaps everything above it",
     Radios(R"({"Relays": [{"LowerFrequency": 14000}, {"LowerFrequency": 21000,
                           "UpperFrequency": 21450}]})"),
     {"Relays overlap frequencies: 14000 - 2147483647 and 21000 - 21450"}, {}, 1},
    {"only the first failing radio is reported",
     Radios(R"({"Radio": 1, "Always": [{"Station": 1, "Radio": 1}]},
               {"Radio": 2, "Always": [{"Station": 1, "Radio": 2}]})"),
     {"Station 1 Radio 1 is attempting to inhibit itself"}, {}, 1},
    {"one-sided partner is made mutual",
     Radios(R"({"Radio": 1, "Partner": [{"Station": 1, "Radio": 2}]}, {"Radio": 2})"), {}, {},
     0},
    {"a partner that has another partner",
     Radios(R"({"Radio": 1, "Partner": [{"Station": 1, "Radio": 2}]},
               {"Radio": 2, "Partner": [{"Station": 1, "Radio": 3}]}, {"Radio": 3})"),
     {"ZEVO II only supports one partner per station"}, {}, 1},
    {"two partners", Radios(R"({"Radio": 1, "Partner": [{"Station": 1, "Radio": 2},
                                                         {"Station": 1, "Radio": 3}]},
                               {"Radio": 2}, {"Radio": 3})"),
     {"ZEVO II only supports one partner per station"}, {}, 1},
};

TEST(CRadioList, ChecksReferencesRelaysAndPartners) {
    for (const Case& c : kCheckCases) configcase::Check(c);
}

// Each key and each $ in the templates receives the hostile values; no extra sections are passed
// here.
TEST(CRadioList, HostileValuesAreReportedOrIgnored) {
    configcase::CheckHostileValues(
        "Radios",
        {"Station", "Radio", "Interrupt", "Always", "SameBand", "Alternate", "Partner",
         "SubReceiver", "UseMainFreq", "PersistSubReceiver", "AltReceiver", "AltActive", "Relays",
         "OutOfBand", "Switches", "Ports", "ReceiveDelay", "InhibitBuss", "InhibitOnlyOnTransmit",
         R"({"Always": [{"Station": $, "Radio": $}]})", R"({"Switches": [{"Switch": $, "Port": $}]})",
         R"({"Alternate": [{"Antenna": $, "OtherAntennas": $, "ThisAntennas": $,
                            "LowerFrequency": $, "UpperFrequency": $}]})",
         R"({"Relays": [{"Set": $, "Reset": $, "Extra": $, "LowerFrequency": $,
                         "UpperFrequency": $}, {"LowerFrequency": $}]})"});
}

// An empty record is station 1 radio 1 at index 0. It has no sub-receiver, no alternate receiver,
// no switch ports and a receive delay of -1.
TEST(CRadioList, EmptyRecordHasDefaults) {
    configcase::Load(Radios("{}"));
    ASSERT_EQ(theRadios.GetCount(), 1);
    const CRadio& r = *theRadios.GetAt(0);
    EXPECT_TRUE(r.Matches(1, 1));
    EXPECT_EQ(r.GetIndex(), 0);
    EXPECT_EQ(r.GetSubReceiver(), nullptr);
    EXPECT_EQ(r.GetAltReceiver(), nullptr);
    EXPECT_EQ(r.GetSwitchPortCount(), 0);
    EXPECT_EQ(r.GetReceiveDelay(), -1);
    // No relays: no frequency ever needs a lookup.
    EXPECT_EQ(r.GetRelaysWindowLower(), -1);
    EXPECT_EQ(r.GetRelaysWindowUpper(), INT32_MAX);
}

// Switches with a Radio key and Ports with a Port key both read into switch ports. The two entries
// therefore give two equal ports, switch 2 port 3, and the repeat is kept.
TEST(CRadioList, PortAndRadioKeysNameTheSamePort) {
    configcase::Load(Radios(R"({"Switches": [{"Switch": 2, "Radio": 3}],
                                "Ports": [{"Switch": 2, "Port": 3}]})"));
    const CRadio& r = *theRadios.GetAt(0);
    ASSERT_EQ(r.GetSwitchPortCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.GetSwitchAt(i), 2);
        EXPECT_EQ(r.GetSwitchPortAt(i), 3);
    }
}

// A repeated pair resolves to the earlier record; a pair with no record gives nullptr.
TEST(CRadioList, FindGivesTheFirstOfTwoEqualPairs) {
    configcase::Load(Radios(R"({"Station": 4, "Radio": 2}, {"Station": 4, "Radio": 2})"));
    ASSERT_EQ(theRadios.GetCount(), 2);
    EXPECT_EQ(theRadios.Find(4, 2), theRadios.GetAt(0));
    EXPECT_EQ(theRadios.Find(4, 3), nullptr);
}

// The link runs both ways: the main radio points at its sub-receiver and the sub-receiver back at
// it. The flags cross over. UseMainFreq set on the main record is reported by the sub-receiver.
// PersistSubReceiver set on the sub-receiver is reported by the main radio. Unrelated radio 3
// reports neither.
TEST(CRadioList, SubReceiverSharesFrequencyFlagsWithItsMainRadio) {
    configcase::Load(Radios(R"({"Radio": 1, "SubReceiver": 2, "UseMainFreq": true},
                               {"Radio": 2, "PersistSubReceiver": true}, {"Radio": 3})"));
    const CRadio* main = theRadios.Find(1, 1);
    const CRadio* sub = theRadios.Find(1, 2);
    EXPECT_EQ(main->GetSubReceiver(), sub);
    EXPECT_EQ(sub->GetMainRadio(), main);
    EXPECT_TRUE(sub->IsSubReceiver());
    EXPECT_TRUE(sub->UsesMainFrequency());
    EXPECT_TRUE(main->PersistsSubReceiver());
    EXPECT_FALSE(theRadios.Find(1, 3)->UsesMainFrequency());
}

// The alternate receiver is linked both ways too, but the main radio's UseMainFreq does not reach
// it.
TEST(CRadioList, AlternateReceiverDoesNotShareFrequencyFlags) {
    configcase::Load(Radios(R"({"Radio": 1, "AltReceiver": 2, "UseMainFreq": true},
                               {"Radio": 2})"));
    const CRadio* alt = theRadios.Find(1, 2);
    EXPECT_EQ(theRadios.Find(1, 1)->GetAltReceiver(), alt);
    EXPECT_EQ(alt->GetAltMainRadio(), theRadios.Find(1, 1));
    EXPECT_FALSE(alt->UsesMainFrequency());
}

// Only radio 1 names a partner, yet radio 2 ends up with radio 1 as its one partner.
TEST(CRadioList, PartnershipBecomesMutual) {
    configcase::Load(Radios(R"({"Radio": 1, "Partner": [{"Station": 1, "Radio": 2}]},
                               {"Radio": 2})"));
    const CRadio* b = theRadios.Find(1, 2);
    ASSERT_EQ(b->GetPartnerCount(), 1);
    EXPECT_EQ(b->GetPartnerAt(0), theRadios.Find(1, 1));
}

// An entry with only LowerFrequency covers from 14000 up to INT32_MAX inclusive. With relays
// present the window's lower end lies above its upper end. No frequency can fall inside such an
// empty window, so every frequency change calls for a lookup.
TEST(CRadioList, RelaysEntriesAskForALookupOnEveryChange) {
    configcase::Load(Radios(R"({"Relays": [{"LowerFrequency": 14000}]})"));
    const CRadio& r = *theRadios.GetAt(0);
    ASSERT_EQ(r.GetRelaysCount(), 1);
    EXPECT_TRUE(r.GetRelaysAt(0).Covers(14000));
    EXPECT_TRUE(r.GetRelaysAt(0).Covers(INT32_MAX));
    EXPECT_FALSE(r.GetRelaysAt(0).Covers(13999));
    EXPECT_GT(r.GetRelaysWindowLower(), r.GetRelaysWindowUpper());
}

// OtherAntennas stays a list of IDs rather than indices, while Antenna is resolved to the record
// with ID 2.
TEST(CRadioList, AlternateRuleKeepsIDsAndResolvesItsAntenna) {
    configcase::Load(Radios(R"({"Alternate": [{"OtherAntennas": [2], "Antenna": 2}]})"));
    const CRadioAlternate& rule = theRadios.GetAt(0)->GetAlternateRuleAt(0);
    EXPECT_EQ(rule.GetOtherAntennas(), std::vector<int32_t>{2});
    ASSERT_NE(rule.GetAntenna(), nullptr);
    EXPECT_EQ(rule.GetAntenna()->GetID(), 2);
}

// The inhibit query between radio 1/1 (R) and 1/2 (O).
struct InhibitCase {
    const char* name;
    const char* radios;
    int32_t otherTXLower, otherTXUpper;   // O's transmit serving range (0, 0: none)
    int32_t ownTXLower, ownTXUpper;       // R's
    // A frequency of 0 makes the query use R's own frequency; an ownFrequency of 0 means R's
    // frequency is unknown.
    int32_t ownFrequency, frequency;
    bool inhibited;
};

// Always inhibits from either side whatever the frequency. SameBand, named by either radio,
// inhibits only when O's transmit range holds R's frequency. For example, 14100 lies in
// 14000-14350 but not in 7000-7300, and R's own range never counts. A nonzero frequency argument
// replaces R's frequency, so 7100 falls in O's 7000-7300. With R's frequency at 0 nothing is
// inhibited. Radios that share any inhibit buss number are inhibited, whatever the order of their
// lists.
const InhibitCase kInhibitCases[] = {
    {"unrelated radios", R"({"Radio": 1}, {"Radio": 2})", 14000, 14350, 0, 0, 14100, 0, false},
    {"always, named by R", R"({"Radio": 1, "Always": [{"Station": 1, "Radio": 2}]}, {"Radio": 2})",
     0, 0, 0, 0, 0, 0, true},
    {"always, named by O", R"({"Radio": 1}, {"Radio": 2, "Always": [{"Station": 1, "Radio": 1}]})",
     0, 0, 0, 0, 0, 0, true},
    {"same band, O transmits on a range holding R's frequency",
     R"({"Radio": 1, "SameBand": [{"Station": 1, "Radio": 2}]}, {"Radio": 2})", 14000, 14350, 0,
     0, 14100, 0, true},
    {"same band, O's range does not hold the frequency",
     R"({"Radio": 1, "SameBand": [{"Station": 1, "Radio": 2}]}, {"Radio": 2})", 7000, 7300, 0, 0,
     14100, 0, false},
    {"same band, O has no transmit antenna",
     R"({"Radio": 1, "SameBand": [{"Station": 1, "Radio": 2}]}, {"Radio": 2})", 0, 0, 14000,
     14350, 14100, 0, false},
    {"same band, a given frequency replaces R's own",
     R"({"Radio": 1, "SameBand": [{"Station": 1, "Radio": 2}]}, {"Radio": 2})", 7000, 7300, 0, 0,
     14100, 7100, true},
    {"same band named by O tests O's range",
     R"({"Radio": 1}, {"Radio": 2, "SameBand": [{"Station": 1, "Radio": 1}]})", 14000, 14350,
     7000, 7300, 14100, 0, true},
    {"same band, R's frequency unknown", R"({"Radio": 1, "SameBand": [{"Station": 1, "Radio": 2}]},
     {"Radio": 2})", 14000, 14350, 0, 0, 0, 0, false},
    {"inhibit busses in any order", R"({"Radio": 1, "InhibitBuss": [3, 1]},
     {"Radio": 2, "InhibitBuss": [1]})", 0, 0, 0, 0, 0, 0, true},
    {"different inhibit busses", R"({"Radio": 1, "InhibitBuss": [3]},
     {"Radio": 2, "InhibitBuss": [1]})", 0, 0, 0, 0, 0, 0, false},
};

// Each case reloads the configuration, then sets R's frequency and both transmit ranges before the
// query.
TEST(CRadio, InhibitQueryFollowsAlwaysSameBandAndBusses) {
    for (const InhibitCase& c : kInhibitCases) {
        SCOPED_TRACE(c.name);
        const testsupport::LoadResult r = configcase::Load(Radios(c.radios));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        CRadio* own = theRadios.Find(1, 1);
        CRadio* other = theRadios.Find(1, 2);
        own->SetFrequency(c.ownFrequency);
        own->SetTXRange(c.ownTXLower, c.ownTXUpper);
        other->SetTXRange(c.otherTXLower, c.otherTXUpper);
        EXPECT_EQ(own->IsInhibitedWith(*other, c.frequency), c.inhibited);
    }
}

}  // namespace
