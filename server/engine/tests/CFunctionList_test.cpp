// Operator function definitions: reading, numbering, the handler each name creates with its
// flags, the handlers' parameter checks, and the Configuration entry of a definition.
#include <gtest/gtest.h>

#include <string>

#include "json/JsonWriter.h"
#include "server/engine/CFunctionList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Radios 1/1, 1/2, 1/3 (1/3 the alternate receiver of 1/1), antennas 5 and 7 in system 2,
// scenarios 1, 2 and 3, and switch 2 (relays 100 to 163).
std::string Functions(const std::string& functions) {
    return R"({"Radios": [{"Station": 1, "Radio": 1, "AltReceiver": 3}, {"Station": 1, "Radio": 2},
                          {"Station": 1, "Radio": 3}],
               "Antennas": [{"ID": 5}, {"ID": 7}],
               "Systems": [{"ID": 2, "ExclusiveAntennas": [5, 7]}],
               "Scenarios": [{"ID": 1}, {"ID": 2}, {"ID": 3}],
               "Switches": [{"ID": 2, "Port": "COM4"}],
               "Functions": [)" +
           functions + "]}";
}

// A definition with a negative ID counts as having no ID. In the third case, the three definitions
// lack an ID, lack a name, and have ID -2, and each logs the same message once. Unknown keys and
// repeated IDs are reported in the second message list rather than the first.
const Case kCases[] = {
    {"a definition with every key; DisplayName and _comment are silent",
     Functions(R"({"ID": 1, "Name": "Store", "ShortName": "ST", "LongName": "Store pair",
                   "IntParams": [], "StringParams": [], "DisplayName": "x", "_comment": "y"})"),
     {}, {}, 0},
    {"unknown key", Functions(R"({"ID": 1, "Name": "Store", "Color": "red"})"), {},
     {"Function contains unknown item Color"}, 0},
    {"without an ID or a name: dropped, not counted",
     Functions(R"({"Name": "RXTX"}, {"ID": 3}, {"ID": -2, "Name": "Store"})"),
     {"Function has no name or ID", "Function has no name or ID", "Function has no name or ID"},
     {}, 0},
    {"unknown name: no handler, not counted", Functions(R"({"ID": 5, "Name": "Bogus"})"),
     {"Unknown function Bogus"}, {}, 0},
    {"an ID that stands twice is reported",
     Functions(R"({"ID": 4, "Name": "Store"}, {"ID": 4, "Name": "Recall"})"), {},
     {"Function 4 is defined more than once"}, 0},
    {"a string list with a number stops there",
     Functions(R"({"ID": 1, "Name": "Relay", "IntParams": [105], "StringParams": ["T", 3]})"),
     {"Expected String value but found Number around line 7"}, {}, 0},
};

TEST(CFunctionList, ReadsDefinitionsAndCreatesHandlers) {
    // Each case loads its own document through Functions, so no case sees the definitions of
    // another.
    for (const Case& c : kCases) configcase::Check(c);
}

// The parameter checks of the handlers: logged when the handlers are created, never counted.
const Case kParameterCases[] = {
    {"swap needs four numbers", Functions(R"({"ID": 1, "Name": "AntennaSwap", "IntParams": [1, 1]})"),
     {"Swap function requires 4 integer arguments"}, {}, 0},
    {"swap with an unknown radio",
     Functions(R"({"ID": 1, "Name": "AntennaSwap", "IntParams": [1, 1, 4, 4]})"),
     {"Swap function specifies unknown station/radio"}, {}, 0},
    {"share without numbers", Functions(R"({"ID": 1, "Name": "Share"})"),
     {"Share function requires at least one integer argument"}, {}, 0},
    {"share with an unknown system and antenna",
     Functions(R"({"ID": 1, "Name": "Share", "IntParams": [9, 5, 6]})"),
     {"Share function specifies nonexistent system 9",
      "Share function specifies nonexistent antenna 6"},
     {}, 0},
    {"relay without a number", Functions(R"({"ID": 1, "Name": "Relay"})"),
     {"Relay function requires a relay number"}, {}, 0},
    {"relay of a switch that does not exist",
     Functions(R"({"ID": 1, "Name": "Relay", "IntParams": [405]})"),
     {"Relay 405 has no corresponding switch", "Relay function specifies unknown relay"}, {}, 0},
    {"relay with a station but no radio",
     Functions(R"({"ID": 1, "Name": "Relay", "IntParams": [105, 1]})"),
     {"Relay function requires both station and radio"}, {}, 0},
    {"relay for an unknown radio",
     Functions(R"({"ID": 1, "Name": "Relay", "IntParams": [105, 7, 7, 5]})"),
     {"Relay for nonexistent station 7 radio 7"}, {}, 0},
    {"relay for an unknown antenna",
     Functions(R"({"ID": 1, "Name": "Relay", "IntParams": [105, 1, 1, 5, 8],
                   "StringParams": ["T"]})"),
     {"Relay for nonexistent antenna 8"}, {}, 0},
    {"bound relay that matches neither side",
     Functions(R"({"ID": 1, "Name": "Relay", "IntParams": [105, 1, 1, 5], "StringParams": ["S"]})"),
     {"Relay must match for transmit, receive, or both"}, {}, 0},
    {"good relays", Functions(R"({"ID": 1, "Name": "Relay", "IntParams": [105]},
                                 {"ID": 2, "Name": "Relay", "IntParams": [105, 1, 1, 7],
                                  "StringParams": ["R", "S"]})"),
     {}, {}, 0},
    {"extra with the wrong count",
     Functions(R"({"ID": 1, "Name": "Extra", "IntParams": [1, 1, 1, 2, 105],
                   "StringParams": []})"),
     {"Extra function requires 3 integer arguments"}, {}, 0},
    {"extra transfer with the wrong count",
     Functions(R"({"ID": 1, "Name": "Extra", "IntParams": [1, 1, 105],
                   "StringParams": ["Transfer"]})"),
     {"Extra function requires 5 integer arguments"}, {}, 0},
    {"extra with unknown radios and relay",
     Functions(R"({"ID": 1, "Name": "Extra", "IntParams": [9, 9, 8, 8, 300],
                   "StringParams": ["Transfer"]})"),
     {"Extra function specifies unknown station/radio",
      "Extra function Transfer specifies unknown station/radio",
      "Relay 300 has no corresponding switch", "Extra function specifies unknown relay"},
     {}, 0},
    {"inhibit needs three numbers", Functions(R"({"ID": 1, "Name": "Inhibit", "IntParams": [1]})"),
     {"Inhibit function requires 3 integer arguments"}, {}, 0},
    {"inhibit for an unknown radio",
     Functions(R"({"ID": 1, "Name": "Inhibit", "IntParams": [3, 2, 1]})"),
     {"Inhibit function specifies unknown station 3 radio 2"}, {}, 0},
    {"partner needs four numbers",
     Functions(R"({"ID": 1, "Name": "Partner", "IntParams": [1, 1, 1]})"),
     {"Partner function requires 4 integer arguments"}, {}, 0},
    {"partner with unknown radios",
     Functions(R"({"ID": 1, "Name": "Partner", "IntParams": [6, 1, 1, 6]})"),
     {"Partner function specifies unknown station 6 radio 1",
      "Partner function specifies unknown station 1 radio 6"},
     {}, 0},
    {"alternate active with too few numbers",
     Functions(R"({"ID": 1, "Name": "AltActive", "IntParams": [1, 1, 1]})"),
     {"Alternate active receiver function requires at least 4 parameters"}, {}, 0},
    {"alternate active with an odd count",
     Functions(R"({"ID": 1, "Name": "AltActive", "IntParams": [1, 1, 1, 3, 1]})"),
     {"Alternate active receiver function requires an even number of parameters"}, {}, 0},
    {"alternate active with an unknown radio",
     Functions(R"({"ID": 1, "Name": "AltActive", "IntParams": [1, 1, 1, 3, 2, 2, 1, 4]})"),
     {"Alternate active receiver function specifies unknown station 2 radio 2"}, {}, 0},
    {"scenario without scenarios", Functions(R"({"ID": 1, "Name": "Scenario"})"),
     {"Scenario function requires at least one scenario argument"}, {}, 0},
    {"scenario stops at the first unknown",
     Functions(R"({"ID": 1, "Name": "Scenario", "IntParams": [1, 8, 9]})"),
     {"Scenario function specifies non-existant scenario 8"}, {}, 0},
};

// Relay numbers are checked against the switch ranges. Here 405 lies outside switch 2's relays 100
// to 163, so it logs both the missing switch and the unknown relay, while 105 lies inside and is
// accepted. The scenario check stops at the first unknown scenario, so [1, 8, 9] reports 8 but
// never 9.
TEST(CFunctionList, HandlersReportParametersTheyCannotUse) {
    for (const Case& c : kParameterCases) configcase::Check(c);
}

TEST(CFunctionList, HostileValuesAreReportedOrIgnored) {
    // Each of these plain keys is given to the hostile-value check on its own.
    std::vector<std::string> keys = {"ID", "Name", "ShortName", "LongName", "IntParams",
                                     "StringParams", "DisplayName"};
    // Each of the eleven handler names adds two definitions to the list.
    for (const char* name : {"AntennaSwap", "RXTX", "Store", "Recall", "Share", "Relay", "Extra",
                             "Inhibit", "Partner", "AltActive", "Scenario"}) {
        // This first definition uses the "$" placeholder for both parameter lists.
        keys.push_back(std::string(R"({"ID": 1, "Name": ")") + name +
                       R"(", "IntParams": $, "StringParams": $})");
        // This second definition uses boundary integers (-1, 0 and both 32-bit limits) followed by
        // ones. It also passes every string parameter the handlers look for, plus an empty string.
        keys.push_back(std::string(R"({"ID": 2, "Name": ")") + name +
                       R"(", "IntParams": [-1, 2147483647, -2147483648, 0, 1, 1, 1, 1, 1],
                             "StringParams": ["Transfer", "T", "R", "S", ""]})");
    }
    // The extra configuration gives one antenna, system, scenario and switch, each with ID 1, so
    // the 1s in the parameter lists can name items that exist.
    configcase::CheckHostileValues(
        "Functions", keys,
        R"("Antennas": [{"ID": 1}], "Systems": [{"ID": 1}], "Scenarios": [{"ID": 1}],
           "Switches": [{"ID": 1, "Port": "COM1"}])");
}

// Each KindCase holds one definition, the handler name it must produce, and the two flags the
// handler must report.
struct KindCase {
    const char* definition;
    const char* name;        // GetName of the handler, null for none
    bool alternate, momentary;
};

// A Scenario handler's flags depend on how many scenarios it keeps. One gives neither flag, two
// give alternate, and three give momentary; so [1, 2, 9, 3] keeps two and is alternate. Names
// match case-sensitively, so "store" creates no handler.
const KindCase kKinds[] = {
    {R"({"ID": 1, "Name": "AntennaSwap", "IntParams": [1, 1, 1, 2]})", "AntennaSwap", false, true},
    {R"({"ID": 1, "Name": "RXTX"})", "RXTX", false, true},
    {R"({"ID": 1, "Name": "Store"})", "Store", false, true},
    {R"({"ID": 1, "Name": "Recall"})", "Recall", false, true},
    {R"({"ID": 1, "Name": "Share", "IntParams": [2]})", "Share", false, false},
    {R"({"ID": 1, "Name": "Relay", "IntParams": [105]})", "Relay", true, false},
    {R"({"ID": 1, "Name": "Extra", "IntParams": [1, 1, 105]})", "Extra", true, false},
    {R"({"ID": 1, "Name": "Inhibit", "IntParams": [1, 1, 3]})", "Inhibit", true, false},
    {R"({"ID": 1, "Name": "Partner", "IntParams": [1, 1, 1, 2]})", "Partner", true, false},
    {R"({"ID": 1, "Name": "AltActive", "IntParams": [1, 1, 1, 3]})", "AltActive", true, false},
    {R"({"ID": 1, "Name": "Scenario", "IntParams": [1]})", "Scenario", false, false},
    {R"({"ID": 1, "Name": "Scenario", "IntParams": [1, 2]})", "Scenario", true, false},
    {R"({"ID": 1, "Name": "Scenario", "IntParams": [1, 2, 3]})", "Scenario", false, true},
    // The scenarios before the first unknown one are kept: two of them make a toggle.
    {R"({"ID": 1, "Name": "Scenario", "IntParams": [1, 2, 9, 3]})", "Scenario", true, false},
    {R"({"ID": 1, "Name": "store"})", nullptr, false, false},
};

TEST(CFunction, NameCreatesTheHandlerWithItsFlags) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.definition);
        // Each pass loads a fresh document. The count of exactly 1 shows that the previous pass's
        // definitions are gone, and that a definition with an unknown name is still kept.
        configcase::Load(Functions(c.definition));
        ASSERT_EQ(theFunctions.GetCount(), 1);
        const CUFunc* handler = theFunctions.GetAt(0)->GetHandler();
        // A null expected name means the definition exists but has no handler.
        if (!c.name) {
            EXPECT_EQ(handler, nullptr);
            continue;
        }
        ASSERT_NE(handler, nullptr);
        EXPECT_STREQ(handler->GetName(), c.name);
        EXPECT_EQ(handler->IsAlternate(), c.alternate);
        EXPECT_EQ(handler->IsMomentary(), c.momentary);
    }
}

TEST(CFunctionList, PositionsFollowTheFileAndFindGivesTheFirst) {
    // ID 9 appears twice here, at positions 0 and 2.
    configcase::Load(Functions(R"({"ID": 9, "Name": "Store"}, {"ID": 2, "Name": "RXTX"},
                                  {"ID": 9, "Name": "Recall"})"));
    ASSERT_EQ(theFunctions.GetCount(), 3);
    // Positions are taken in file order and are not sorted by ID.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(theFunctions.GetAt(i)->GetPosition(), i);
    // Find returns the first definition with a matching ID, so ID 9 gives position 0 rather than
    // 2; an ID that is not defined gives nullptr.
    EXPECT_EQ(theFunctions.Find(9), theFunctions.GetAt(0));
    EXPECT_EQ(theFunctions.Find(3), nullptr);
}

// Write only adds members, so this helper opens and closes the object around it. The text is
// compacted so the expected strings can omit whitespace.
std::string Written(const CFunction& function) {
    JsonWriter writer;
    writer.BeginObject();
    function.Write(writer);
    writer.EndObject();
    return testsupport::CompactJson(writer.GetText());
}

TEST(CFunction, WritesItsConfigurationEntryOnlyWithAHandler) {
    configcase::Load(Functions(R"({"ID": 4, "Name": "Store"},
                                  {"ID": 6, "Name": "Relay", "ShortName": "Amp", "LongName": "Amp on",
                                   "IntParams": [105]},
                                  {"ID": 5, "Name": "Bogus", "ShortName": "B"})"));
    ASSERT_EQ(theFunctions.GetCount(), 3);
    // ShortName and LongName are written only when the definition has them, which is why Store
    // shows just its ID and flags.
    EXPECT_EQ(Written(*theFunctions.GetAt(0)),
              R"({"Function":4,"Momentary":true,"Alternate":false})");
    EXPECT_EQ(Written(*theFunctions.GetAt(1)),
              R"({"Function":6,"ShortName":"Amp","LongName":"Amp on","Momentary":false,"Alternate":true})");
    // The definition named Bogus has no handler and writes no members at all, even though it has a
    // ShortName.
    EXPECT_EQ(Written(*theFunctions.GetAt(2)), "{}");
    // State starts at -1 so the check can tell that GetState really wrote a value.
    int32_t state = -1;
    // The first argument is null here, and a definition without a handler still answers.
    theFunctions.GetAt(2)->GetState(nullptr, state);
    EXPECT_EQ(state, FUNCTION_OFF);   // a definition without a handler shows "off"
    // There is no expectation here: the test passes as long as the call returns.
    theFunctions.GetAt(2)->Execute(FUNCTION_OFF, 1, 1);   // and does nothing when pressed
}

}  // namespace
