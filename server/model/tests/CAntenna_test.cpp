// Antenna records: reading, the post-load check and resolution, alternate propagation, the
// symmetry of conflicts and fast transitions, and the Configuration-message writers.
#include <gtest/gtest.h>

#include <string>

#include "json/JsonWriter.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// A configuration with the given antennas, one radio and optional further sections.
std::string Antennas(const std::string& antennas, const std::string& more = "") {
    // Splices the antenna records after configcase::kOneRadio and adds the further sections after
    // a comma only when `more` is non-empty, so an empty `more` still gives one valid JSON object.
    // Example: Antennas(R"({"ID": 1})") gives {<kOneRadio>, "Antennas": [{"ID": 1}]}.
    return std::string("{") + configcase::kOneRadio + R"(, "Antennas": [)" + antennas + "]" +
           (more.empty() ? "" : ", " + more) + "}";
}

// Each Case holds a name, a configuration, two lists of expected log lines and an expected count.
// The count is not a line count: the two "has no ID" lines still leave it at 0. A _comment key is
// silent only at the top of an antenna record and is reported inside control ranges and station
// entries. In the wrong-type case reading stops at "x", so 5 is never read or reported as unknown.
// The conflict with 3 is kept and reported as one-sided because antenna 3 lists no conflicts.
const Case kReadingCases[] = {
    {"comment at the top is silent", Antennas(R"({"ID": 1, "_comment": "the tower"})"), {}, {}, 0},
    {"display name is silent", Antennas(R"({"ID": 1, "DisplayName": "Tower"})"), {}, {}, 0},
    {"unknown key", Antennas(R"({"ID": 1, "Colour": "red"})"), {}, {"Antenna contains unknown item Colour"}, 0},
    {"comment in a control range", Antennas(R"({"ID": 1, "Control": [{"_comment": "x", "LowerFrequency": 1}]})"),
     {}, {"Antenna control contains unknown item _comment"}, 0},
    {"comment in a station entry",
     Antennas(R"({"ID": 1, "Control": [{"Stations": [{"Station": 1, "_comment": "x"}]}]})"), {},
     {"Antenna station contains unknown item _comment"}, 0},
    {"no ID is dropped but not counted", Antennas(R"({"ShortName": "A"}, {"ID": -4})"),
     {"Antenna has no ID", "Antenna has no ID"}, {}, 0},
    {"a wrong type in a list stops it",
     Antennas(R"({"ID": 3}, {"ID": 1, "Conflicts": [3, "x", 5]})"),
     {"Expected Number but found String value around line 1",
      "Antenna 1 conflicts with 3 but the reverse is not true"},
     {}, 0},
    {"a list that is not an array", Antennas(R"({"ID": 1, "Conflicts": 3})"),
     {"Expected Array but found Number around line 1"}, {}, 0},
};

TEST(CAntenna, ReadingLogsUnknownItemsByRecordKind) {
    for (const Case& c : kReadingCases) configcase::Check(c);
}

// When an antenna fails, its faults are all logged and the count is 1, but only the lowest failing
// ID is reported: antenna 4 wins over 9 although 9 is listed first. Relay numbers are checked
// against the switch list, where 64 is already out of range and 205 matches no switch. A combined
// antenna's rotator is cleared without an unknown-rotator fault, and a station entry naming a
// missing radio is no fault. Template names must match in case.
const Case kCheckCases[] = {
    {"alternate for itself", Antennas(R"({"ID": 5, "Alternate": [5]})"),
     {"Antenna 5 cannot be an alternate for itself"}, {}, 1},
    {"unknown alternate", Antennas(R"({"ID": 1, "Alternate": [7]})"),
     {"Antenna 1 specifies unknown antenna 7 as an alternate"}, {}, 1},
    {"unknown conflict", Antennas(R"({"ID": 1, "Conflicts": [7]})"),
     {"Antenna 1 conflicts with unknown antenna 7"}, {}, 1},
    {"unknown override", Antennas(R"({"ID": 1, "Overrides": [7]})"),
     {"Antenna 1 overrides unknown antenna 7"}, {}, 1},
    {"unknown fast transition", Antennas(R"({"ID": 1, "Fast": [7]})"),
     {"Antenna 1 has fast transition with unknown antenna 7"}, {}, 1},
    {"unknown component", Antennas(R"({"ID": 1, "InUse": [7]})"),
     {"Antenna 1 specifies unknown antenna 7 as in use"}, {}, 1},
    {"unknown scenario", Antennas(R"({"ID": 1, "Scenarios": [7]})"),
     {"Antenna 1 uses nonexistant scenario 7"}, {}, 1},
    {"unknown rotator", Antennas(R"({"ID": 1, "Rotator": 7})"),
     {"Antenna 1 specifies unknown rotator 7"}, {}, 1},
    {"template name differs in case",
     Antennas(R"({"ID": 1, "Template": "yagi"})", R"("Templates": [{"Name": "Yagi"}])"),
     {"No template found for antenna yagi"}, {}, 1},
    {"radio RX port, once per entry",
     Antennas(R"({"ID": 1, "Control": [{"Stations": [{"RadioRXAntenna": true}, {"Radio": 2, "RadioRXAntenna": true}]}]})"),
     {"Antenna 1 uses the radio RX port but is not RX only", "Antenna 1 uses the radio RX port but is not RX only"},
     {}, 1},
    {"RX only and TX only", Antennas(R"({"ID": 1, "RXOnly": true, "TXOnly": true})"),
     {"Antenna 1 is RX only and TX only"}, {}, 1},
    {"every fault of one antenna, counted once",
     Antennas(R"({"ID": 1, "RXOnly": true, "SharedTX": true, "Rotator": 3})"),
     {"Antenna 1 specifies unknown rotator 3", "Antenna 1 is RX only and shared for TX"}, {}, 1},
    {"only the lowest faulty antenna is reported",
     Antennas(R"({"ID": 9, "Conflicts": [99]}, {"ID": 4, "Fast": [98]})"),
     {"Antenna 4 has fast transition with unknown antenna 98"}, {}, 1},
    {"relays are checked by the switch list",
     Antennas(R"({"ID": 1, "Control": [{"Stations": [{"Relays": [5], "RXRelays": [64], "PersistentRelays": [205, 206]}]}]})",
              R"("Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": 28050}])"),
     {"Relay 64 is beyond the maximum 64 relays per ZEVO switch", "Relay 205 has no corresponding switch"}, {}, 1},
    {"a combined antenna drops its rotator",
     Antennas(R"({"ID": 4}, {"ID": 9}, {"ID": 10, "InUse": [4, 9, 10], "Rotator": 2})"), {}, {}, 0},
    {"a station entry for a radio that does not exist",
     Antennas(R"({"ID": 1, "Control": [{"Stations": [{"Station": 3, "Radio": 2}]}]})"), {}, {}, 0},
};

TEST(CAntenna, CheckReportsEveryFaultOfTheFirstFaultyAntenna) {
    for (const Case& c : kCheckCases) configcase::Check(c);
}

// Collects an antenna's index list through a pointer-to-member accessor, calling (a.*at)(i) for i
// from 0 to count - 1, so a count of 0 gives an empty vector.
std::vector<int32_t> Indices(int count, int32_t (CAntenna::*at)(int) const, const CAntenna& a) {
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i) out.push_back((a.*at)(i));
    return out;
}

// IDs 3, 4, 6, 7 and 9 become indices 0 to 4. Antenna 7's conflicts [9, 3, 9] become {0, 4}: each
// ID is turned into its index, the repeated 9 is dropped and the result is sorted. Its InUse [4,
// 6, 7] becomes {1, 2}, which leaves out the antenna itself. Antenna 3 does not list 7, so that
// conflict is one-sided, which does not raise the error count (see the one-sided test).
TEST(CAntenna, ListsBecomeSortedUniqueIndices) {
    const auto r = configcase::Load(Antennas(
        R"({"ID": 3, "Conflicts": [9]}, {"ID": 4}, {"ID": 6}, {"ID": 7, "InUse": [4, 6, 7], "Conflicts": [9, 3, 9]},
           {"ID": 9, "Conflicts": [3, 7]})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CAntenna& a7 = *theAntennas.FindByID(7);
    EXPECT_EQ(a7.GetConflicts(), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(Indices(a7.GetInUseCount(), &CAntenna::GetInUseAt, a7), (std::vector<int32_t>{1, 2}));
    // No rotator is configured for 7, and -1 is the value for none.
    EXPECT_EQ(a7.GetRotator(), -1);
}

// Rotator 2 is given with no Rotators section at all, yet errors stays 0: an antenna with
// components has its rotator cleared, and no unknown-rotator fault is logged.
TEST(CAntenna, CombinedAntennaLosesItsRotator) {
    const auto r = configcase::Load(
        Antennas(R"({"ID": 4}, {"ID": 9}, {"ID": 10, "InUse": [4, 9], "Rotator": 2})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    EXPECT_EQ(theAntennas.FindByID(10)->GetRotator(), -1);
}

// Antenna 1 names 2 and 3 as alternates. Afterwards each of the three lists the other two as
// alternates. A name or component list that an alternate lacks is copied from antenna 1, while a
// value the alternate has of its own, such as 2's LongName, is kept.
TEST(CAntenna, AlternatesBecomeMutualAndInheritWhatTheyLack) {
    const auto r = configcase::Load(
        Antennas(R"({"ID": 1, "Alternate": [2, 3], "ShortName": "Beam", "LongName": "Big beam", "InUse": [4, 5]},
                    {"ID": 2, "LongName": "Own name"}, {"ID": 3}, {"ID": 4}, {"ID": 5})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CAntenna& a2 = *theAntennas.FindByID(2);
    const CAntenna& a3 = *theAntennas.FindByID(3);
    EXPECT_EQ(a2.GetShortName(), std::optional<std::string>("Beam"));
    EXPECT_EQ(a2.GetLongName(), std::optional<std::string>("Own name"));
    EXPECT_EQ(a3.GetShortName(), std::optional<std::string>("Beam"));
    EXPECT_EQ(a3.GetLongName(), std::optional<std::string>("Big beam"));
    EXPECT_EQ(Indices(a2.GetAlternateCount(), &CAntenna::GetAlternateAt, a2), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Indices(a3.GetAlternateCount(), &CAntenna::GetAlternateAt, a3), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Indices(a3.GetInUseCount(), &CAntenna::GetInUseAt, a3), (std::vector<int32_t>{3, 4}));
}

// Antenna 1's conflict with 2 and antenna 2's fast transition with 3 are one-sided. Both are
// logged, the count stays 0 and both pairs are made mutual. Antennas 1 and 3 list each other as
// fast, so nothing is logged for them. The queries take list indices, here the ID minus one.
TEST(CAntenna, OneSidedConflictsAndFastTransitionsAreReportedAndMadeMutual) {
    const Case c = {"one-sided lists",
                    Antennas(R"({"ID": 1, "Conflicts": [2], "Fast": [3]}, {"ID": 2, "Fast": [3]}, {"ID": 3, "Fast": [1]})"),
                    {"Antenna 1 conflicts with 2 but the reverse is not true",
                     "Antenna 2 has fast transition with 3 but the reverse is not true"},
                    {},
                    0};
    configcase::Check(c);
    EXPECT_TRUE(theAntennas.ConflictsWith(0, 1));
    EXPECT_TRUE(theAntennas.ConflictsWith(1, 0));
    EXPECT_FALSE(theAntennas.ConflictsWith(0, 2));
    EXPECT_TRUE(theAntennas.IsFast(2, 0));
    EXPECT_TRUE(theAntennas.IsFast(2, 1));
    EXPECT_FALSE(theAntennas.IsFast(0, 1));
    // A negative index answers false.
    EXPECT_FALSE(theAntennas.ConflictsWith(-1, 0));
}

// Radio records 1/1 and 2/1 sit at indices 0 and 1, and binding holds the index of the record an
// entry names. {"Station": 2} binds to 1. {"Radio": 1} binds to 0, with the station taken as 1. A
// binding of -1 marks an entry that matches no record, and this is not an error. Four entries go
// in and three are kept.
TEST(CAntenna, StationEntriesAreBoundToRadioRecords) {
    const auto r = configcase::Load(R"({
        "Radios": [{"Station": 1, "Radio": 1}, {"Station": 2, "Radio": 1}],
        "Antennas": [{"ID": 1, "Control": [{"Stations": [{"Station": 2}, {"Radio": 1}, {}, {"Station": 3, "Radio": 2}]}]}]})");
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CAntennaControl& range = theAntennas.FindByID(1)->GetControl(0);
    ASSERT_EQ(range.stations.size(), 3u);
    EXPECT_EQ(range.stations[0].binding, 1);
    EXPECT_EQ(range.stations[1].binding, 0);
    EXPECT_EQ(range.stations[2].binding, -1);
}

TEST(CAntenna, AnAntennaThatIsNotOnTheListHasNoSwitchTableIndex) {
    const auto r = configcase::Load(Antennas(R"({"ID": 1}, {"ID": 2})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    // Built without being added to theAntennas, so both index lookups below fail.
    const CAntenna stray(nullptr);
    // Capture starts here, so the log lines from the load above are not in it.
    testsupport::LogCapture log;
    EXPECT_EQ(stray.GetUniqueIndex(), -1);
    EXPECT_EQ(stray.GetSharedTXIndex(), -1);
    const std::vector<std::string> expected = {"Internal error - Antenna -1 not found on list",
                                               "Internal error - Shared TX Antenna -1 not found on list"};
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(theAntennas.FindByID(2)->GetUniqueIndex(), 0) << "antennas on the list answer silently";
    EXPECT_EQ(log.Lines().size(), 2u);
}

// --- Configuration message writers ---

std::string Entry(int32_t id, int32_t frequency) {
    // The object is opened and closed around WriteConfiguration to make the entry a whole object.
    // The text is then compacted so the expected strings carry no whitespace.
    JsonWriter w;
    w.BeginObject();
    theAntennas.FindByID(id)->WriteConfiguration(w, frequency);
    w.EndObject();
    return testsupport::CompactJson(w.GetText());
}

struct WriterCase {
    const char* name;
    std::string config;
    int32_t id;
    int32_t frequency;
    std::string entry;
};

// Yagi has two data ranges: the first with beam width and lobes, the second without them. Wire has
// no data at all.
const char kTemplates[] = R"("Templates": [{"Name": "Yagi", "Manufacturer": "Acme", "Model": "Y5", "Type": "Yagi",
    "Info": [{"LowerFrequency": 14000, "UpperFrequency": 14350, "Elements": 5, "3dBWidth": 60, "Lobes": 1},
             {"LowerFrequency": 21000, "UpperFrequency": 21450, "Elements": 4}]},
    {"Name": "Wire"}])";

// Without a rotator the description holds Direction, taken from Offset, or 0 when there is no
// Offset. At 18000 no Yagi range covers the frequency, so the nearest edge decides: 21000 is 3000
// away and 14350 is 3650 away, so the second range with Elements 4 is written. A Test-controlled
// rotator writes Offset as given, and -1 leaves it out. An Electrical one writes Offset 0, and an
// ExclusiveAntennas system adds Group, Antennas and Additive false. The combined antenna describes
// its components in index order, 4 before 9, not in its InUse order.
const WriterCase kWriterCases[] = {
    {"only an ID", Antennas(R"({"ID": 7})"), 7, 14000, R"({"Antenna":7,"Description":[{"Direction":0}]})"},
    {"names and a fixed direction", Antennas(R"({"ID": 7, "ShortName": "SE", "LongName": "Dipole SE", "Offset": 135})"),
     7, 14000, R"({"Antenna":7,"ShortName":"SE","LongName":"Dipole SE","Description":[{"Direction":135}]})"},
    {"template range that covers the frequency", Antennas(R"({"ID": 1, "Template": "Yagi"})", kTemplates), 1, 14100,
     R"({"Antenna":1,"Description":[{"Manufacturer":"Acme","Model":"Y5","Type":"Yagi","Elements":5,"3dBWidth":60,"Lobes":1,"Direction":0}]})"},
    {"nearest template range", Antennas(R"({"ID": 1, "Template": "Yagi"})", kTemplates), 1, 18000,
     R"({"Antenna":1,"Description":[{"Manufacturer":"Acme","Model":"Y5","Type":"Yagi","Elements":4,"Direction":0}]})"},
    {"template without data", Antennas(R"({"ID": 1, "Template": "Wire"})", kTemplates), 1, 18000,
     R"({"Antenna":1,"Description":[{"Direction":0}]})"},
    {"motor rotator keeps the offset", Antennas(R"({"ID": 1, "Rotator": 4, "Offset": 45})", R"("Rotators": [{"ID": 4, "Control": "Test"}])"),
     1, 7000, R"({"Antenna":1,"Description":[{"Rotator":4,"Offset":45}]})"},
    {"offset -1 is left out", Antennas(R"({"ID": 1, "Rotator": 4, "Offset": -1})", R"("Rotators": [{"ID": 4, "Control": "Test"}])"),
     1, 7000, R"({"Antenna":1,"Description":[{"Rotator":4}]})"},
    {"electrical rotator writes offset 0",
     Antennas(R"({"ID": 1, "Rotator": 4, "Offset": 90}, {"ID": 2, "Rotator": 4, "Offset": 270})",
              R"("Rotators": [{"ID": 4, "Control": "Electrical"}], "Systems": [{"ID": 8, "ExclusiveAntennas": [1, 2], "Antennas": 2}])"),
     1, 7000, R"({"Antenna":1,"Description":[{"Rotator":4,"Offset":0}],"Group":8,"Antennas":2,"Additive":false})"},
    {"combined antenna describes its components",
     Antennas(R"({"ID": 4, "Template": "Yagi", "Rotator": 1, "Offset": 10}, {"ID": 9, "Offset": 200},
                 {"ID": 10, "ShortName": "Stack", "InUse": [9, 4]})",
              std::string(kTemplates) + R"(, "Rotators": [{"ID": 1, "Control": "Test"}])"),
     10, 21200,
     R"({"Antenna":10,"ShortName":"Stack","Description":[{"Manufacturer":"Acme","Model":"Y5","Type":"Yagi","Elements":4,"Rotator":1,"Offset":10},{"Direction":200}]})"},
    {"additive member without an Antennas number",
     Antennas(R"({"ID": 3})", R"("Systems": [{"ID": 2, "AdditiveAntennas": [3]}])"), 3, 7000,
     R"({"Antenna":3,"Description":[{"Direction":0}],"Group":2,"Additive":true})"},
};

TEST(CAntenna, WritesItsConfigurationEntry) {
    for (const WriterCase& c : kWriterCases) {
        SCOPED_TRACE(c.name);
        const auto r = configcase::Load(c.config);
        ASSERT_EQ(r.errors, 0) << r.Dump();
        EXPECT_EQ(Entry(c.id, c.frequency), c.entry);
    }
}

// WriteDescription produces a complete object without the wrapping that Entry adds. For a combined
// antenna it writes its components' indices as InUse: 0 then 1, although 9 is listed before 4.
TEST(CAntenna, ComponentListAppearsInTheCombinedAntennasOwnDescription) {
    const auto r = configcase::Load(Antennas(R"({"ID": 4}, {"ID": 9}, {"ID": 10, "InUse": [9, 4]})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    JsonWriter w;
    theAntennas.FindByID(10)->WriteDescription(w, 7000);
    EXPECT_EQ(testsupport::CompactJson(w.GetText()), R"({"InUse":[0,1],"Direction":0})");
}

}  // namespace
