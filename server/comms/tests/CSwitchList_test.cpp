// Switch records: reading and validation, the relay check, the antenna slots and tables, the
// port bindings and the demo-mode report.
#include <gtest/gtest.h>

#include <string>

#include "server/comms/CSwitchList.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRadioList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Builds a whole configuration from configcase::kOneRadio, a "Switches" array holding the given
// records, and optional further top-level items. A comma is added before `more` only when it is
// non-empty, so the JSON stays well-formed either way.
std::string Switches(const std::string& switches, const std::string& more = "") {
    return std::string("{") + configcase::kOneRadio + R"(, "Switches": [)" + switches + "]" +
           (more.empty() ? "" : ", " + more) + "}";
}

// Switch 1 and the given radios.
std::string PortsOf(const std::string& radios) {
    // Switch 1 already has a valid COM port, so the only thing these cases vary is the radios'
    // port bindings and the errors they raise.
    return R"({"Switches": [{"ID": 1, "Port": "COM1"}], "Radios": [)" + radios + "]}";
}

// Each case holds a name, the configuration text, two lists of expected log lines and an expected
// count. Cases with a non-empty first list expect a count of 1, even the "two bad records" case
// that names two lines. A repeated switch ID appears in the second list and leaves the count at 0.
const Case kReadCases[] = {
    {"serial switch, _comment silent", Switches(R"({"ID": 2, "Port": "COM4", "_comment": "x"})"),
     {}, {}, 0},
    {"unknown key", Switches(R"({"ID": 2, "Port": "COM4", "Baud": 9600})"), {},
     {"Switch contains unknown item Baud"}, 0},
    {"TCP switch without an address", Switches(R"({"ID": 1, "Transport": "TCP", "TCPPort": 28050})"),
     {}, {}, 0},
    {"unsupported type", Switches(R"({"ID": 1, "Type": "RCS8", "Port": "COM1"})"),
     {"Switch type RCS8 is unsupported"}, {}, 1},
    {"unsupported transport", Switches(R"({"ID": 1, "Transport": "UDP", "Port": "COM1"})"),
     {"Communications method UDP is unsupported"}, {}, 1},
    {"TCP without a port", Switches(R"({"ID": 1, "Transport": "TCP", "Address": "10.1.1.1"})"),
     {"ZEVO switch must have a TCP port"}, {}, 1},
    {"serial without a port", Switches(R"({"ID": 1, "Transport": "Serial"})"),
     {"ZEVO switch must have a COM port"}, {}, 1},
    {"no ID", Switches(R"({"Port": "COM1"})"), {"Switches must have an ID"}, {}, 1},
    {"ID above 99", Switches(R"({"ID": 100, "Port": "COM1"})"),
     {"ZEVO Switch IDs must be in the range 1-99"}, {}, 1},
    {"ID 0", Switches(R"({"ID": 0, "Port": "COM1"})"),
     {"ZEVO Switch IDs must be in the range 1-99"}, {}, 1},
    {"the first failing rule wins", Switches(R"({"ID": 300, "Type": "X"})"),
     {"Switch type X is unsupported"}, {}, 1},
    {"two bad records count once", Switches(R"({"ID": 1}, {"Port": "COM2"})"),
     {"ZEVO switch must have a COM port", "Switches must have an ID"}, {}, 1},
    {"relays of antennas are checked",
     Switches(R"({"ID": 1, "Port": "COM1"})",
              R"("Antennas": [{"ID": 1, "Control": [{"Stations": [{"Relays": [5, 64]}]}]}])"),
     {"Relay 64 is beyond the maximum 64 relays per ZEVO switch"}, {}, 1},
    {"an ID used again is named once and the first record stands",
     Switches(R"({"ID": 4, "Port": "COM1"}, {"ID": 4, "Transport": "TCP", "Address": "10.1.1.1",
             "TCPPort": 28050}, {"ID": 4, "Port": "COM3"}, {"ID": 5, "Port": "COM5"})"),
     {}, {"Switch 4 is defined more than once"}, 0},
    {"port without a number",
     PortsOf(R"({"Station": 1, "Radio": 1, "Switches": [{"Switch": 1}]})"),
     {"Station 1 Radio 1 specifies switch 1 which has no port"}, {}, 1},
    {"port out of range",
     PortsOf(R"({"Station": 1, "Radio": 1, "Switches": [{"Switch": 1, "Port": 7}]})"),
     {"Station 1 Radio 1 specifies switch 1 port 7 which is out of range"}, {}, 1},
    {"port used twice",
     PortsOf(R"({"Station": 1, "Radio": 1, "Switches": [{"Switch": 1, "Port": 2}]},
            {"Station": 2, "Radio": 1, "Ports": [{"Port": 2}]})"),
     {"Switch 1 port 2 is used by station 2 radio 1 and station 1 radio 1"}, {}, 1},
    {"ports of another switch are not this one's",
     PortsOf(R"({"Station": 1, "Radio": 1, "Switches": [{"Switch": 3, "Port": 9}]})"),
     {}, {}, 0},
};

// configcase::Check loads each case afresh, so no case depends on the state left by the one before
// it.
TEST(CSwitchList, ReadsValidatesAndChecksPorts) {
    for (const Case& c : kReadCases) configcase::Check(c);
}

TEST(CSwitchList, HostileValuesAreReportedOrIgnored) {
    // Each listed key, and the `$` in the template record, is filled with hostile values by
    // configcase::CheckHostileValues. The extra antennas bring relays -1 and 99999, which lie
    // below and above every switch.
    configcase::CheckHostileValues(
        "Switches",
        {"ID", "Type", "Transport", "Address", "Port", "TCPPort", "Echo", "InhibitTime",
         "InterruptModeDelay", "IndicateTR",
         R"({"ID": $, "Port": "COM1"}, {"ID": 2, "Transport": "TCP", "TCPPort": $})"},
        R"("Antennas": [{"ID": 1, "Control": [{"Stations": [{"Relays": [-1, 5, 99999]}]}]}])");
}

TEST(CSwitchList, RecordWithIDAndPortHasTheDefaults) {
    // With only ID and Port given, every other setting takes its default: serial transport, Echo
    // -1, InhibitTime 20, InterruptModeDelay 0 and no TR indication.
    configcase::Load(Switches(R"({"ID": 2, "Port": "COM4"})"));
    ASSERT_EQ(theSwitches.GetCount(), 1);
    const CSwitch& s = *theSwitches.GetAt(0);
    EXPECT_FALSE(s.IsTCP());
    EXPECT_EQ(s.GetEcho(), -1);
    EXPECT_EQ(s.GetInhibitTime(), 20);
    EXPECT_EQ(s.GetInterruptModeDelay(), 0);
    EXPECT_FALSE(s.IndicatesTR());
}

TEST(CSwitchList, OnlyTheFirstRecordOfAnIDIsKept) {
    // The second record reuses ID 4 with TCP settings. It is dropped rather than merged, so switch
    // 4 stays serial.
    configcase::Load(Switches(R"({"ID": 4, "Port": "COM1"}, {"ID": 4, "Transport": "TCP",
        "Address": "10.1.1.1", "TCPPort": 28050}, {"ID": 5, "Port": "COM5"})"));
    ASSERT_EQ(theSwitches.GetCount(), 2);   // one link each for switches 4 and 5
    EXPECT_EQ(theSwitches.GetAt(0)->GetID(), 4);
    EXPECT_FALSE(theSwitches.GetAt(0)->IsTCP());
    EXPECT_EQ(theSwitches.GetAt(1)->GetID(), 5);
}

// One call to CheckRelay: the relay number, the result expected from it, and the single
// error-level line it must log.
struct RelayStep {
    int32_t relay;
    bool accepted;
    const char* line;   // the line it logs, or null
};

// Switches 1, 3 and 99 exist; the steps run in order on one loaded list.
const RelayStep kRelaySteps[] = {
    {5, true, nullptr},
    {63, true, nullptr},
    {64, false, "Relay 64 is beyond the maximum 64 relays per ZEVO switch"},
    {212, true, nullptr},
    {9863, true, nullptr},
    {9905, false, "Relay 9905 is beyond the maximum 99 switches"},
    {2147483647, false, "Relay 2147483647 is beyond the maximum 99 switches"},
    {105, false, "Relay 105 has no corresponding switch"},
    {110, true, nullptr},   // the missing switch is reported once
    {-5, false, "Relay -5 is not a valid relay number"},
    {-2147483647 - 1, false, "Relay -2147483648 is not a valid relay number"},
};

// The steps show how a relay number is read: (switch − 1) × 100 + relay on that switch, where the
// relay runs from 0 to 63. So 212 is relay 12 of switch 3 and 9863 is relay 63 of switch 99. 64 is
// past the relays of a switch, and 9905 would need switch 100. 105 would need switch 2, which is
// not loaded.
TEST(CSwitchList, CheckRelayRefusesNumbersOutsideTheSwitches) {
    const testsupport::LoadResult r = configcase::Load(Switches(
        R"({"ID": 1, "Port": "COM1"}, {"ID": 3, "Port": "COM3"}, {"ID": 99, "Port": "COM9"})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    // The steps share one loaded list, so their order matters: 110 passes only because 105 has
    // already reported the missing switch 2.
    for (const RelayStep& step : kRelaySteps) {
        SCOPED_TRACE(step.relay);
        // Capturing error-level lines only, and afresh for each step, lets the comparison be
        // exact: a step with no expected line must log nothing at that level.
        testsupport::LogCapture capture(CLog::kError);
        EXPECT_EQ(theSwitches.CheckRelay(step.relay), step.accepted);
        const std::vector<std::string> expected =
            step.line ? std::vector<std::string>{step.line} : std::vector<std::string>{};
        EXPECT_EQ(capture.Lines(), expected);
    }
}

TEST(CSwitchList, WithoutSwitchesEveryRelayPassesAndDemoModeIsReported) {
    // The antennas name relays 9999 and 5000, but with no switch configured the load still reports
    // no errors.
    const testsupport::LoadResult r = configcase::Load(
        std::string("{") + configcase::kOneRadio +
        R"(, "Antennas": [{"ID": 1, "Control": [{"Stations": [{"Relays": [9999, 5000]}]}]}]})");
    EXPECT_EQ(r.errors, 0) << r.Dump();
    const int at = r.IndexOf("No switches configured");
    ASSERT_GE(at, 0) << r.Dump();
    // Confirms the banner's three following lines exist before they are indexed.
    ASSERT_LT(size_t(at + 3), r.lines.size());
    EXPECT_EQ(r.lines[at + 1], "");
    EXPECT_EQ(r.lines[at + 2], "* * *    D E M O   M O D E   * * *");
    EXPECT_EQ(r.lines[at + 3], "");
    // Without switches, CheckRelay accepts even a negative number and one past every switch.
    EXPECT_TRUE(theSwitches.CheckRelay(-1));
    EXPECT_TRUE(theSwitches.CheckRelay(123456));

    // A single switch, whatever its port text, is enough to drop the demo-mode report.
    const testsupport::LoadResult withSwitch = configcase::Load(Switches(R"({"ID": 1, "Port": "C"})"));
    EXPECT_FALSE(withSwitch.Has("No switches configured"));
}

TEST(CSwitch, PortsBindRadiosAndAnUnnamedSwitchMeansEverySwitch) {
    // Radio 1/1 names no switch, so its port 1 binding applies to both switches. Radio 2/1 binds
    // port 6 of switch 2 only.
    const testsupport::LoadResult r = configcase::Load(
        R"({"Radios": [{"Station": 1, "Radio": 1, "Switches": [{"Port": 1}]},
                       {"Station": 2, "Radio": 1, "Switches": [{"Switch": 2, "Port": 6}]}],
            "Switches": [{"ID": 1, "Port": "COM1"}, {"ID": 2, "Port": "COM2"}]})");
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CSwitch& one = *theSwitches.GetAt(0);
    const CSwitch& two = *theSwitches.GetAt(1);
    EXPECT_EQ(one.GetPortRadio(1), theRadios.Find(1, 1));
    EXPECT_EQ(two.GetPortRadio(1), theRadios.Find(1, 1));
    EXPECT_EQ(two.GetPortRadio(6), theRadios.Find(2, 1));
    // Port 6 of switch 1 is unbound. Ports 0 and 7 lie outside the range the "port out of range"
    // case rejects, so both give null.
    EXPECT_EQ(one.GetPortRadio(6), nullptr);
    EXPECT_EQ(one.GetPortRadio(0), nullptr);
    EXPECT_EQ(one.GetPortRadio(7), nullptr);
}

TEST(CSwitchList, CarriesAMainAndSubReceiverPairOnlyWhereItsTableHasOne) {
    // The sub-receivers listen with their main radio's frequency: 1 (160 m) and 2 (15 m) make no
    // pair. 2/1 is on port 1, 3/1 on no port.
    const testsupport::LoadResult r = configcase::Load(R"({
        "Antennas": [
          {"ID": 1, "Control": [{"LowerFrequency": 1800, "UpperFrequency": 2000,
            "Stations": [{"Station": 2, "Radio": 1}, {"Station": 3, "Radio": 1}]}]},
          {"ID": 2, "Control": [{"LowerFrequency": 21000, "UpperFrequency": 21450,
            "Stations": [{"Station": 2, "Radio": 1}, {"Station": 2, "Radio": 2},
                         {"Station": 3, "Radio": 1}, {"Station": 3, "Radio": 2}]}]}],
        "Radios": [
          {"Station": 2, "Radio": 1, "SubReceiver": 2, "UseMainFreq": true, "Ports": [{"Switch": 1, "Port": 1}]},
          {"Station": 2, "Radio": 2},
          {"Station": 3, "Radio": 1, "SubReceiver": 2, "UseMainFreq": true},
          {"Station": 3, "Radio": 2}],
        "Switches": [{"ID": 1, "Port": "COM1"}]})");
    ASSERT_EQ(r.errors, 0) << r.Dump();
    // The first CarriesPair argument is the radio, followed by two antennas. Only the radio bound
    // to the switch's port needs the 15 m pair in the switch table; radio 3/1 has no port, so no
    // table is asked.
    const CAntenna* const top = theAntennas.FindByID(1);
    const CAntenna* const fifteen = theAntennas.FindByID(2);
    const CRadio& onPort = *theRadios.Find(2, 1);
    const CRadio& elsewhere = *theRadios.Find(3, 1);
    EXPECT_TRUE(theSwitches.CarriesPair(onPort, fifteen, fifteen));
    EXPECT_FALSE(theSwitches.CarriesPair(onPort, top, fifteen));
    EXPECT_TRUE(theSwitches.CarriesPair(elsewhere, top, fifteen)) << "no switch sends its antennas";
}

// n antennas, each conflicting with itself only, so that no two are equivalent.
std::string DistinctAntennas(int n) {
    // For n = 2 this yields `"Antennas": [{"ID": 1, "Conflicts": [1]}, {"ID": 2, "Conflicts":
    // [2]}]`. The self-conflict keeps every antenna in its own slot.
    std::string antennas;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) antennas += ", ";
        antennas += R"({"ID": )" + std::to_string(i) + R"(, "Conflicts": [)" + std::to_string(i) +
                    "]}";
    }
    return R"("Antennas": [)" + antennas + "]";
}

TEST(CSwitchList, SixtyTwoDistinctAntennasFitAndTheSixtyThirdDoesNot) {
    const testsupport::LoadResult fits =
        configcase::Load(Switches(R"({"ID": 1, "Port": "COM1"})", DistinctAntennas(62)));
    EXPECT_EQ(fits.errors, 0) << fits.Dump();
    EXPECT_EQ(theSwitches.GetAt(0)->GetSlotCount(), 62);
    // An antenna that conflicts with itself gets its diagonal bit.
    EXPECT_TRUE(theSwitches.GetAt(0)->IsConflict(61, 61));
    EXPECT_FALSE(theSwitches.GetAt(0)->IsConflict(60, 61));

    // The 63rd distinct antenna overflows every switch, and each switch logs its own line.
    const Case tooMany = {
        "63 distinct antennas on two switches",
        Switches(R"({"ID": 1, "Port": "COM1"}, {"ID": 4, "Port": "COM4"})", DistinctAntennas(63)),
        {"Too many unique antennas assigned to ZEVO switch 1",
         "Too many unique antennas assigned to ZEVO switch 4"},
        {},
        1};
    configcase::Check(tooMany);
}

TEST(CSwitch, EquivalentAntennasShareASlotAndConflictsSetBothBits) {
    // Antennas 1 and 2 conflict with each other; 3 and 4 have fast transitions with each
    // other; 5 and 6 have nothing and so share one slot.
    const testsupport::LoadResult r = configcase::Load(Switches(
        R"({"ID": 1, "Port": "COM1"})",
        R"("Antennas": [{"ID": 1, "Conflicts": [2]}, {"ID": 2, "Conflicts": [1]},
                        {"ID": 3, "Fast": [4]}, {"ID": 4, "Fast": [3]}, {"ID": 5}, {"ID": 6}])"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CSwitch& s = *theSwitches.GetAt(0);
    // Maps an antenna ID to its index in the antenna list, then to the slot that index occupies on
    // this switch.
    auto slot = [&](int id) { return s.GetSlot(theAntennas.FindByID(id)->GetIndex()); };
    EXPECT_NE(slot(1), slot(2));
    EXPECT_NE(slot(3), slot(4));
    EXPECT_EQ(slot(5), slot(6));
    EXPECT_EQ(s.GetSlotCount(), 5);
    EXPECT_TRUE(s.IsConflict(slot(1), slot(2)));
    EXPECT_TRUE(s.IsConflict(slot(2), slot(1)));
    EXPECT_FALSE(s.IsConflict(slot(1), slot(1)));
    EXPECT_TRUE(s.IsFast(slot(3), slot(4)));
    EXPECT_TRUE(s.IsFast(slot(4), slot(3)));
    EXPECT_FALSE(s.IsFast(slot(1), slot(2)));
    // An index that no antenna has yields slot -1.
    EXPECT_EQ(s.GetSlot(999), -1);
}

TEST(CSwitch, SharedSystemMembersCarryTheSystemNumberAsGroup) {
    // Antenna 2 is both exclusive and shared in the system with ID 2. Antenna 1 is only exclusive,
    // and antenna 3 is disabled.
    const testsupport::LoadResult r = configcase::Load(Switches(
        R"({"ID": 1, "Port": "COM1"})",
        R"("Antennas": [{"ID": 1}, {"ID": 2}, {"ID": 3, "Enabled": false}],
           "Systems": [{"ID": 1, "ExclusiveAntennas": [1]},
                       {"ID": 2, "ExclusiveAntennas": [2, 3], "SharedAntennas": [2]}])"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CSwitch& s = *theSwitches.GetAt(0);
    const int shared = s.GetSlot(theAntennas.FindByID(2)->GetIndex());
    const int plain = s.GetSlot(theAntennas.FindByID(1)->GetIndex());
    EXPECT_NE(shared, plain);   // different groups never share a slot
    // The shared member's slot carries group 1 and the plain one group 0.
    EXPECT_EQ(s.GetSlotGroup(shared), 1);
    EXPECT_EQ(s.GetSlotGroup(plain), 0);
}

TEST(CSwitch, SharedTransmitAntennaGetsASecondEntry) {
    // SharedTX gives antenna 1 a second entry, GetSharedTXNumber, besides its own index.
    const testsupport::LoadResult r = configcase::Load(Switches(
        R"({"ID": 1, "Port": "COM1"})",
        R"("Antennas": [{"ID": 1, "SharedTX": true, "Conflicts": [2]},
                        {"ID": 2, "Conflicts": [1]}])"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CSwitch& s = *theSwitches.GetAt(0);
    const CAntenna& a = *theAntennas.FindByID(1);
    const int own = s.GetSlot(a.GetIndex());
    const int sharedTX = s.GetSlot(a.GetSharedTXNumber());
    const int other = s.GetSlot(theAntennas.FindByID(2)->GetIndex());
    // The second entry has a slot apart from the antenna's own. It repeats the antenna's conflict
    // with antenna 2 in the table.
    ASSERT_NE(sharedTX, -1);
    EXPECT_NE(sharedTX, own);
    EXPECT_TRUE(s.IsConflict(own, other));
    EXPECT_TRUE(s.IsConflict(sharedTX, other));
}

TEST(CSwitch, DigitsFollowTheSwitchAlphabet) {
    // The 64 digit symbols, in order: digits, upper case, lower case, then '{' and '}'. Index 63
    // is '}'.
    const std::string alphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}";
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(CSwitch::DecodeDigit(alphabet[i]), i);
        EXPECT_EQ(CSwitch::EncodeDigit(i), alphabet[i]);
    }
    // The explicit length of 6 keeps the trailing NUL, which the literal alone would cut off. Each
    // of these characters decodes to -1.
    for (char c : std::string("!;|~ \0", 6)) EXPECT_EQ(CSwitch::DecodeDigit(c), -1);
    // Values outside 0 to 63 encode as '}', the last symbol.
    EXPECT_EQ(CSwitch::EncodeDigit(64), '}');
    EXPECT_EQ(CSwitch::EncodeDigit(-1), '}');
}

}  // namespace
