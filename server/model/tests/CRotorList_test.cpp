// Rotators: reading, numbering and the post-load check of each kind.
#include <gtest/gtest.h>

#include <string>

#include "server/model/CAntennaSystem.h"
#include "server/model/CRotorList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// `more` adds whole sections (antennas, systems) after "Rotators". It is written without its
// leading comma, because the builder adds one only when `more` is non-empty.
std::string Rotators(const std::string& rotators, const std::string& more = "") {
    return std::string("{") + configcase::kOneRadio + R"(, "Rotators": [)" + rotators + "]" +
           (more.empty() ? "" : ", " + more) + "}";
}

// A missing ID and ID -3 are both reported as "no ID" and dropped without raising the count. A
// repeated ID is only information. Control is matched with exact case, so "serial" fails. Two bad
// rotators log two errors but leave the count at 1. An unused electrical rotator logs at the error
// level with count 0. Electrical rotators are accepted only when all of their antennas lie in one
// antenna system.
const Case kCases[] = {
    {"serial rotator", Rotators(R"({"ID": 1, "Control": "Serial", "Model": "Yaesu",
                                    "CommPort": "COM3", "Communications": 1, "_comment": "x"})"),
     {}, {}, 0},
    {"unknown key", Rotators(R"({"ID": 1, "Control": "Test", "Brake": true})"), {},
     {"Rotator contains unknown item Brake"}, 0},
    {"no ID: dropped, not counted", Rotators(R"({"Control": "Test"}, {"ID": -3})"),
     {"Rotator has no ID", "Rotator has no ID"}, {}, 0},
    {"an ID that stands twice is reported",
     Rotators(R"({"ID": 4, "Control": "Test"}, {"ID": 4, "Control": "Test"})"), {},
     {"Rotator 4 is defined more than once"}, 0},
    {"no control", Rotators(R"({"ID": 2})"), {"Rotator 2 has no control information"}, {}, 1},
    {"control compared exactly", Rotators(R"({"ID": 2, "Control": "serial"})"),
     {"Rotor 2 has unknown control type serial"}, {}, 1},
    {"unknown model", Rotators(R"({"ID": 3, "Control": "Serial", "Model": "Hygain",
                                   "CommPort": "COM1"})"),
     {"Rotator model Hygain is unknown"}, {}, 1},
    {"serial without port and model",
     Rotators(R"({"ID": 3, "Control": "Serial"})"),
     {"Comm port must be specified for TCP rotator",
      "Rotator model must be specified for TCP rotator"},
     {}, 1},
    {"every rotator is checked, one error counted",
     Rotators(R"({"ID": 1}, {"ID": 2, "Control": "Other"})"),
     {"Rotator 1 has no control information", "Rotor 2 has unknown control type Other"}, {}, 1},
    {"electrical rotator nobody uses: reported, not counted",
     Rotators(R"({"ID": 5, "Control": "Electrical"})"),
     {"Electrical Rotator 5 is not used by any antennas"}, {}, 0},
    {"electrical rotator on antennas of one system",
     Rotators(R"({"ID": 5, "Control": "Electrical"})",
              R"("Antennas": [{"ID": 1, "Rotator": 5, "Offset": 0},
                              {"ID": 2, "Rotator": 5, "Offset": 90}],
                 "Systems": [{"ID": 1, "ExclusiveAntennas": [1, 2]}])"),
     {}, {}, 0},
    {"electrical rotator on an antenna without a system",
     Rotators(R"({"ID": 5, "Control": "Electrical"})",
              R"("Antennas": [{"ID": 8, "Rotator": 5}])"),
     {"Antenna 8 uses electrical rotator 5 but is not part of an antenna system"}, {}, 1},
    {"electrical rotator across two systems",
     Rotators(R"({"ID": 5, "Control": "Electrical"})",
              R"("Antennas": [{"ID": 1, "Rotator": 5}, {"ID": 2, "Rotator": 5},
                              {"ID": 3, "Rotator": 5}],
                 "Systems": [{"ID": 1, "ExclusiveAntennas": [1, 2]},
                             {"ID": 2, "ExclusiveAntennas": [3]}])"),
     {"Not all antennas using electrical rotator 5 are part of the same antenna system"}, {}, 1},
};

// Each case is loaded twice through Check, comparing error lines, information lines and the count.
TEST(CRotorList, ReadsAndChecksRotators) {
    for (const Case& c : kCases) configcase::Check(c);
}

// The section named in `more` gives electrical rotator 2 two antennas, one with "InUse", so the
// electrical pattern reaches the antenna checks. The Serial pattern puts each hostile value into
// Model, CommPort and Address at once.
TEST(CRotorList, HostileValuesAreReportedOrIgnored) {
    configcase::CheckHostileValues(
        "Rotators",
        {"ID", "ShortName", "LongName", "Invisible", "HasStop", "CCWLimit", "Rotation", "Control",
         "Address", "CommPort", "Model", "Poll", "Communications",
         R"({"ID": 1, "Control": "Test", "Rotation": $, "CCWLimit": $})",
         R"({"ID": 1, "Control": "Serial", "Model": $, "CommPort": $, "Address": $})",
         R"({"ID": 2, "Control": "Electrical"})"},
        R"("Antennas": [{"ID": 1, "Rotator": 2}, {"ID": 3, "Rotator": 2, "InUse": [1]}])");
}

// index is the value GetModelIndex must return for the model name.
struct ModelCase {
    const char* model;
    int32_t index;
};

// The names are written in mixed case on purpose, and each must still map to its index. "None"
// maps to index 0.
const ModelCase kModels[] = {
    {"None", 0},      {"dcu1", 1},        {"ROTOREZ", 2},     {"RT21", 3},
    {"yaesu", 4},     {"AlfaSpid", 5},    {"alfaspid rot2", 6}, {"Orion", 7},
    {"RC2800P-A", 8}, {"rc2800p-x", 9},   {"Prosistel", 10},  {"Prosistel C", 11},
    {"Prosistel D", 12},
};

// A serial rotator needs both a CommPort and a Model to load with no errors, so every case
// supplies COM2.
TEST(CRotor, ModelsAreFoundWithoutRegardToCase) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.model);
        const testsupport::LoadResult r = configcase::Load(Rotators(
            std::string(R"({"ID": 1, "Control": "Serial", "CommPort": "COM2", "Model": ")") +
            c.model + R"("})"));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        EXPECT_EQ(theRotors.GetAt(0)->GetModelIndex(), c.index);
    }
}

TEST(CRotor, SerialRotatorGetsTheLocalAddressWhenNoneIsGiven) {
    configcase::Load(Rotators(R"({"ID": 1, "Control": "Serial", "CommPort": "COM2",
                                  "Model": "Yaesu"},
                                 {"ID": 2, "Control": "Serial", "CommPort": "COM3",
                                  "Model": "Yaesu", "Address": "10.0.0.5"})"));
    EXPECT_EQ(theRotors.Find(1)->GetAddress(), std::optional<std::string>("127.0.0.1"));
    EXPECT_EQ(theRotors.Find(2)->GetAddress(), std::optional<std::string>("10.0.0.5"));
    EXPECT_TRUE(theRotors.Find(1)->IsMotorDriven());
    EXPECT_EQ(theRotors.Find(1)->GetPosition(), CRotor::kUnknownPosition);
}

// position is the expected starting value of both the position and the target.
struct TestStartCase {
    const char* name;
    const char* keys;
    int32_t position;
};

// The start is CCWLimit plus half of Rotation, rounded down to a multiple of 10. With 360 and no
// limit, that is 0 + 180 = 180. With 355 it is 177, which becomes 170. With a limit of 180 it is
// 180 + 180 = 360. With both values at INT32_MAX, the sum stays at 2147483647.
const TestStartCase kTestStarts[] = {
    {"full turn from north", R"("Rotation": 360)", 180},
    {"355 degrees", R"("Rotation": 355)", 170},
    {"stop at 180", R"("Rotation": 360, "CCWLimit": 180)", 360},
    {"huge values saturate instead of wrapping",
     R"("Rotation": 2147483647, "CCWLimit": 2147483647)", 2147483647},
};

// The position and the target are equal, so a test rotator begins at rest.
TEST(CRotor, TestRotatorStartsHalfWayOnATenDegreeStep) {
    for (const TestStartCase& c : kTestStarts) {
        SCOPED_TRACE(c.name);
        const testsupport::LoadResult r = configcase::Load(
            Rotators(std::string(R"({"ID": 1, "Control": "Test", )") + c.keys + "}"));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        const CRotor& rotor = *theRotors.GetAt(0);
        EXPECT_EQ(rotor.GetPosition(), c.position);
        EXPECT_EQ(rotor.GetTarget(), c.position);
    }
}

// Both records with ID 9 are kept, so the count is 3 and the indices 0..2 follow file order. Find
// returns the first match and nullptr for an ID that is absent.
TEST(CRotorList, NumbersInFileOrderAndFindsTheFirstID) {
    configcase::Load(Rotators(R"({"ID": 9, "Control": "Test"}, {"ID": 3, "Control": "Test"},
                                 {"ID": 9, "Control": "Test"})"));
    ASSERT_EQ(theRotors.GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(theRotors.GetAt(i)->GetIndex(), i);
    EXPECT_EQ(theRotors.Find(9), theRotors.GetAt(0));
    EXPECT_EQ(theRotors.Find(3), theRotors.GetAt(1));
    EXPECT_EQ(theRotors.Find(4), nullptr);
}

// The electrical rotator has no system of its own. It takes system 7 because both of its antennas,
// 1 and 2, belong to it, and it is not motor driven.
TEST(CRotorList, ElectricalRotatorTakesTheSystemOfItsAntennas) {
    const testsupport::LoadResult r = configcase::Load(Rotators(
        R"({"ID": 1, "Control": "Test"}, {"ID": 5, "Control": "Electrical"})",
        R"("Antennas": [{"ID": 2, "Rotator": 5}, {"ID": 1, "Rotator": 5}],
           "Systems": [{"ID": 7, "ExclusiveAntennas": [1, 2]}])"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CRotor& rotor = *theRotors.Find(5);
    EXPECT_FALSE(rotor.IsMotorDriven());
    ASSERT_NE(rotor.GetSystem(), nullptr);
    EXPECT_EQ(rotor.GetSystem()->GetID(), 7);
}

// Only the JSON literal true enables the setting; the string "true" and the number 1 both give
// false. When the key is absent, the result is true, which is the default that Load restores
// through ResetModel before every load.
TEST(CRotorList, StartZEVORotatorIsOnlyTheLiteralTrue) {
    struct {
        const char* value;
        bool start;
    } const cases[] = {{"true", true}, {"false", false}, {"\"true\"", false}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        configcase::Load(std::string("{") + configcase::kOneRadio + R"(, "StartZEVORotator": )" +
                         c.value + "}");
        EXPECT_EQ(theRotors.GetStartZEVORotator(), c.start);
    }
    configcase::Load(std::string("{") + configcase::kOneRadio + "}");
    EXPECT_TRUE(theRotors.GetStartZEVORotator());
}

}  // namespace
