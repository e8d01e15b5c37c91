// Scenarios: reading, the stable sort and numbering, and the post-load resolution and checks.
#include <gtest/gtest.h>

#include <string>

#include "server/engine/CScenarioList.h"
#include "server/model/CRadioList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Radios 1/1 and 2/1.
std::string Scenarios(const std::string& scenarios) {
    // The caller's text is spliced between the brackets of the Scenarios array, so several
    // scenarios are passed as one comma-separated string. Radios 1/1 and 2/1 exist, so pairs that
    // name them resolve and any other pair is reported.
    return R"({"Radios": [{"Station": 1, "Radio": 1}, {"Station": 2, "Radio": 1}],
               "Scenarios": [)" +
           scenarios + "]}";
}

// Each case gives a name, a configuration and two lists of expected report lines. Unknown keys and
// a duplicate ID land in the second list. Missing IDs, unknown references and one-sided conflicts
// land in the first. The final number is 1 exactly where the first list holds lines from resolving
// references or from the conflict check. It is 0 where an ID is missing, where only second-list
// lines appear, or where nothing is reported.
const Case kCases[] = {
    {"full scenario, _comment silent at its own level",
     Scenarios(R"({"ID": 1, "_comment": "two on one band", "HasPriority": true,
                   "Conditions": [{"SameBand": [{"Station": 1, "Radio": 1},
                                                {"Station": 2, "Radio": 1}]},
                                  {"DifferentBand": [{"Station": 1, "Radio": 1}]}],
                   "LastChanged": [{"Station": 2, "Radio": 1}]})"),
     {}, {}, 0},
    {"unknown keys at every level",
     Scenarios(R"({"ID": 1, "Name": "x",
                   "Conditions": [{"_comment": "c",
                                   "SameBand": [{"Station": 1, "Radio": 1, "Band": 20}],
                                   "DifferentBand": [{"Station": 2, "Radio": 1, "_comment": 1}]}],
                   "LastChanged": [{"Station": 1, "Radio": 1, "When": 0}]})"),
     {},
     {"Scenario contains unknown item Name", "Scenario Conditions contains unknown item _comment",
      "Scenario SameBand contains unknown item Band",
      "Scenario DifferentBand contains unknown item _comment",
      "Scenario LastChanged contains unknown item When"},
     0},
    {"values that are not arrays are ignored silently",
     Scenarios(R"({"ID": 1, "Conditions": 5, "LastChanged": {"Station": 1}})"), {}, {}, 0},
    {"without an ID: dropped, not counted", Scenarios(R"({"HasPriority": true}, {"ID": -1})"),
     {"Scenario has no ID", "Scenario has no ID"}, {}, 0},
    {"an ID that stands twice is reported",
     Scenarios(R"({"ID": 3}, {"ID": 1}, {"ID": 3})"), {}, {"Scenario 3 is defined more than once"},
     0},
    {"conflict with an unknown scenario and with itself",
     Scenarios(R"({"ID": 4, "Conflicts": [9, 4]})"),
     {"Scenario 4 conflicts with unknown scenario 9",
      "Scenario 4 cannot be in conflict with itself"},
     {}, 1},
    {"unknown station/radios in conditions and LastChanged",
     Scenarios(R"({"ID": 2, "Conditions": [{"SameBand": [{"Station": 3, "Radio": 1}],
                                            "DifferentBand": [{"Station": 4, "Radio": 2}]}],
                   "LastChanged": [{"Station": 5, "Radio": 5}]})"),
     {"SameBand for scenario 2 specified nonexistent station 3 radio 1",
      "DifferentBand for scenario 2 specified nonexistent station 4 radio 2",
      "LastChanged for scenario 2 specified nonexistent station 5 radio 5"},
     {}, 1},
    {"a pair left without numbers names station -1 radio -1",
     Scenarios(R"({"ID": 2, "Conditions": [{"SameBand": [{"Radio": 1}]}]})"),
     {"SameBand for scenario 2 specified nonexistent station -1 radio 1"}, {}, 1},
    {"one-sided conflict", Scenarios(R"({"ID": 4, "Conflicts": [3]}, {"ID": 3})"),
     {"Scenario 4 conflicts with 3 but the reverse is not true"}, {}, 1},
    {"mutual conflicts", Scenarios(R"({"ID": 4, "Conflicts": [3]}, {"ID": 3, "Conflicts": [4]})"),
     {}, {}, 0},
    {"resolution stops at the first failing scenario in ID order",
     Scenarios(R"({"ID": 8, "Conflicts": [8]}, {"ID": 6, "Conflicts": [77]})"),
     {"Scenario 6 conflicts with unknown scenario 77"}, {}, 1},
    {"the conflict check reports every missing reverse of one scenario",
     Scenarios(R"({"ID": 1, "Conflicts": [2, 3]}, {"ID": 2}, {"ID": 3})"),
     {"Scenario 1 conflicts with 2 but the reverse is not true",
      "Scenario 1 conflicts with 3 but the reverse is not true"},
     {}, 1},
};

// Scenarios are sorted before they are resolved. In the case where resolution stops, 6 therefore
// comes before 8: 6's unknown scenario 77 is the only line, and 8's conflict with itself is never
// reached.
TEST(CScenarioList, ReadsResolvesAndChecksScenarios) {
    for (const Case& c : kCases) configcase::Check(c);
}

TEST(CScenarioList, HostileValuesAreReportedOrIgnored) {
    // The helper gets the section name, the top-level keys, and templates whose $ marks are the
    // places it fills. The templates reach the nested SameBand, DifferentBand and LastChanged
    // entries and the Conflicts of a second scenario, so every level meets the same values.
    configcase::CheckHostileValues(
        "Scenarios",
        {"ID", "Conflicts", "HasPriority", "Conditions", "LastChanged",
         R"({"ID": 1, "Conditions": [{"SameBand": $, "DifferentBand": $}],
             "LastChanged": [{"Station": $, "Radio": $}]})",
         R"({"ID": 1, "Conditions": [{"SameBand": [{"Station": $, "Radio": $}]}],
             "Conflicts": [1, 1]}, {"ID": $, "Conflicts": $})"});
}

TEST(CScenarioList, SortsStablyByIDAndNumbers) {
    // Two scenarios with ID 5: the first in the file stays first and is the one found.
    configcase::Load(Scenarios(R"({"ID": 5, "HasPriority": true}, {"ID": 2}, {"ID": 5},
                                  {"ID": 0})"));
    // None of the four is dropped; ID 0 is kept, unlike the -1 that the reading cases report as
    // having no ID.
    ASSERT_EQ(theScenarios.GetCount(), 4);
    // The file's IDs 5, 2, 5, 0 in ascending order, the two 5s side by side.
    const int32_t ids[] = {0, 2, 5, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(theScenarios.GetAt(i)->GetID(), ids[i]);
        // The position is the index after the sort, so it runs 0 to 3 in step with the loop.
        EXPECT_EQ(theScenarios.GetAt(i)->GetPosition(), i);
    }
    // Index 2 must be the first ID 5 in the file, the only one with HasPriority. This shows that
    // equal IDs kept their file order through the sort.
    EXPECT_TRUE(theScenarios.GetAt(2)->HasPriority());
    EXPECT_FALSE(theScenarios.GetAt(3)->HasPriority());
    // Find returns the first of the equal IDs in sorted order, not the later one.
    EXPECT_EQ(theScenarios.Find(5), theScenarios.GetAt(2));
    // An ID that no scenario has gives nullptr rather than a neighbouring entry.
    EXPECT_EQ(theScenarios.Find(7), nullptr);
}

TEST(CScenarioList, ManyEqualIDsKeepTheirFileOrder) {
    // 60 scenarios with the IDs 9, 8, ... 0 six times over; only the first of each ID has
    // priority. After the sort the first of every run of equal IDs must be that one.
    std::string scenarios;
    // Rounds are outer and IDs inner and descending, so the file order is 9..0, 9..0 and so on.
    // Every ID is far from its sorted place, and an unstable sort would be likely to mix the
    // copies.
    for (int round = 0; round < 6; ++round) {
        for (int id = 9; id >= 0; --id) {
            // The separator goes before every fragment but the first, so the text is a valid JSON
            // list.
            if (!scenarios.empty()) scenarios += ", ";
            // Only round 0 writes true, so exactly one copy of each ID carries priority, and it is
            // the earliest in the file.
            scenarios += R"({"ID": )" + std::to_string(id) + R"(, "HasPriority": )" +
                         (round == 0 ? "true" : "false") + "}";
        }
    }
    configcase::Load(Scenarios(scenarios));
    // 10 IDs times 6 rounds.
    ASSERT_EQ(theScenarios.GetCount(), 60);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        // ID k fills indexes 6k to 6k+5. For example, ID 3 sits at 18 through 23, so i / 6 gives
        // the ID.
        EXPECT_EQ(theScenarios.GetAt(i)->GetID(), i / 6);
        // The first index of each run, such as 18 for ID 3, must be the round-0 copy; the other
        // five must not have priority.
        EXPECT_EQ(theScenarios.GetAt(i)->HasPriority(), i % 6 == 0);
    }
}

TEST(CScenarioList, ConflictsBecomeSortedUniquePositions) {
    // The conflicts are declared both ways so the reverse check passes. 10 names 30 twice and
    // lists it before 20.
    configcase::Load(Scenarios(R"({"ID": 30, "Conflicts": [10]},
                                  {"ID": 10, "Conflicts": [30, 20, 30]},
                                  {"ID": 20, "Conflicts": [10]})"));
    const CScenario& s = *theScenarios.Find(10);
    // The duplicate 30 is dropped, which leaves two entries.
    ASSERT_EQ(s.GetConflictCount(), 2);
    // Conflicts hold sorted positions, not IDs. IDs 10, 20, 30 sort to positions 0, 1, 2, so 10's
    // list [30, 20, 30] becomes [1, 2].
    EXPECT_EQ(s.GetConflictAt(0), 1);   // scenario 20
    EXPECT_EQ(s.GetConflictAt(1), 2);   // scenario 30
}

TEST(CScenarioList, ConditionPairsResolveToRadiosInOrder) {
    // SameBand lists 2/1 before 1/1 on purpose, to show the file order is kept.
    configcase::Load(Scenarios(R"({"ID": 1, "Conditions": [
        {"SameBand": [{"Station": 2, "Radio": 1}, {"Station": 1, "Radio": 1}]},
        {"DifferentBand": [{"Station": 1, "Radio": 1}]}],
        "LastChanged": [{"Station": 2, "Radio": 1}]})"));
    const CScenario& s = *theScenarios.Find(1);
    ASSERT_EQ(s.GetConditionCount(), 2);
    // The resolved pointers come in file order, 2/1 then 1/1, not sorted by station.
    const std::vector<CRadio*> sameBand = {theRadios.Find(2, 1), theRadios.Find(1, 1)};
    EXPECT_EQ(s.GetConditionAt(0).GetSameBandRadios(), sameBand);
    // The second condition's DifferentBand list resolves on its own, independent of the first
    // condition.
    EXPECT_EQ(s.GetConditionAt(1).GetDifferentBandRadios(),
              std::vector<CRadio*>{theRadios.Find(1, 1)});
    EXPECT_EQ(s.GetLastChangedRadios(), std::vector<CRadio*>{theRadios.Find(2, 1)});
    // Nothing is tuned after the load, so no condition can hold, and the scenario is neither met
    // nor enabled.
    EXPECT_FALSE(s.IsMet());
    EXPECT_FALSE(s.IsEnabled());
}

TEST(CScenarioList, AntennasNameScenariosByPosition) {
    // Antennas name scenarios by ID. ID 5 matches no scenario and is reported; ID 9 resolves.
    const testsupport::LoadResult r = configcase::Load(
        R"({"Radios": [{"Station": 1, "Radio": 1}], "Scenarios": [{"ID": 9}, {"ID": 4}],
            "Antennas": [{"ID": 1, "Scenarios": [9]}, {"ID": 2, "Scenarios": [5]}]})");
    EXPECT_TRUE(r.Has("Antenna 2 uses nonexistant scenario 5")) << r.Dump();
    // 9 sorts after 4, so its position is 1 even though it stands first in the file.
    EXPECT_EQ(theScenarios.Find(9)->GetPosition(), 1);
}

}  // namespace
