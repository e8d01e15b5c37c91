// Scenarios at run time: which scenarios a frequency change meets and enables (conflicts,
// priority, last changed radios), and radios moved off antennas that only an enabled scenario
// makes usable.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "server/engine/tests/FunctionHarness.h"
#include "server/testsupport/EngineInvariant.h"

namespace {

using namespace functest;

// Both radios of station 1; by default each antenna here may serve either of them.
const std::vector<StationRadio> kBoth = {{1, 1}, {1, 2}};
// The condition lists 1/1 and 1/2 together. As TheChangingRadioIsJudgedAtItsNewFrequency traces,
// it is met when each radio's frequency lies in the other's transmit range. kDifferentBand lists
// the same pair for the opposite test.
const std::string kSameBand =
    R"({"SameBand": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]})";
const std::string kDifferentBand =
    R"({"DifferentBand": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]})";

std::string Scenario(int id, const std::string& members) {
    // The members are joined with a leading comma only when they are non-empty, so Scenario(1, "")
    // gives {"ID": 1}.
    return "{\"ID\": " + std::to_string(id) + (members.empty() ? "" : ", " + members) + "}";
}

// Antenna 3 on 20 m and 12 on 40 m for both radios, with the scenarios given.
std::string TwoBands(const std::vector<std::string>& scenarios, const std::string& antennas = "") {
    std::string list;
    // A separator goes before every scenario but the first.
    for (size_t i = 0; i < scenarios.size(); ++i) list += (i ? ", " : "") + scenarios[i];
    // By default antenna 3 covers 14000 to 14350 and antenna 12 covers 7000 to 7300, both for both
    // radios. A caller's antenna text replaces both.
    const std::string ants = antennas.empty() ? Ant(3, "", {{14000, 14350, kBoth}}) + ", " +
                                                    Ant(12, "", {{7000, 7300, kBoth}})
                                              : antennas;
    return Station({ants}, Radios(2), ", \"ProtectSameBand\": false, \"Scenarios\": [" + list + "]");
}

// The IDs of every enabled scenario. A set makes the comparison with the expected IDs independent
// of order.
std::set<int> Enabled() {
    std::set<int> ids;
    for (int i = 0; i < theScenarios.GetCount(); ++i)
        if (theScenarios.GetAt(i)->IsEnabled()) ids.insert(theScenarios.GetAt(i)->GetID());
    return ids;
}

struct EnableCase {
    const char* name;
    std::vector<std::string> scenarios;
    std::set<int> enabled;       // after 1/1 and then 1/2 tune to 20 m
    std::set<int> alsoLogged{};  // enabled on the way and no longer
};

// Each case tunes 1/1 to 14100 and then 1/2 to 14200. A SameBand condition becomes met only at the
// second change, and that change makes 1/2 the radio that LastChanged compares with. Of two
// conflicting met scenarios, one wins: by priority, or by naming the last changed radio, or else
// by the lower ID.
TEST(CScenarioRun, MetScenariosAreEnabledByConflictAndPriority) {
    const std::string same = "\"Conditions\": [" + kSameBand + "]";
    const std::string one = R"("LastChanged": [{"Station": 1, "Radio": 1}])";
    const std::string two = R"("LastChanged": [{"Station": 1, "Radio": 2}])";
    const EnableCase cases[] = {
        {"conflicting, no priority: the first by ID",
         {Scenario(2, "\"Conflicts\": [1], " + same), Scenario(1, "\"Conflicts\": [2], " + same)},
         {1}},
        {"conflicting, the second has priority",
         {Scenario(1, "\"Conflicts\": [2], " + same), Scenario(2, "\"Conflicts\": [1], \"HasPriority\": true, " + same)},
         {2}},
        {"the second names the radio that changed last",
         {Scenario(1, "\"Conflicts\": [2], " + same), Scenario(2, "\"Conflicts\": [1], " + two + ", " + same)},
         {2}},
        {"the second names a radio that did not change",
         {Scenario(1, "\"Conflicts\": [2], " + same), Scenario(2, "\"Conflicts\": [1], " + one + ", " + same)},
         {1}},
        {"both have priority: the first by ID",
         {Scenario(1, "\"Conflicts\": [2], \"HasPriority\": true, " + same),
          Scenario(2, "\"Conflicts\": [1], \"HasPriority\": true, " + same)},
         {1}},
        {"without conflicts both", {Scenario(1, same), Scenario(2, same)}, {1, 2}},
        {"second condition holds", {Scenario(1, "\"Conditions\": [" + kDifferentBand + ", " + kSameBand + "]")}, {1}},
        {"different band: met while 1/2 had no band", {Scenario(1, "\"Conditions\": [" + kDifferentBand + "]")}, {}, {1}},
        {"no conditions", {Scenario(1, "\"Conflicts\": []")}, {}},
    };
    // Each case builds a fresh harness, so no enabled scenario or log line carries over from the
    // previous case.
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionHarness h(TwoBands(c.scenarios));
        h.Freq(1, 1, 14100);
        h.Freq(1, 2, 14200);
        EXPECT_EQ(Enabled(), c.enabled) << h.Snapshot();
        for (int id = 1; id <= 2; ++id)
            EXPECT_EQ(CountLines(h, "Enabled scenario " + std::to_string(id)), c.enabled.count(id) + c.alsoLogged.count(id) ? 1 : 0)
                << id;
    }
}

TEST(CScenarioRun, TheChangingRadioIsJudgedAtItsNewFrequency) {
    FunctionHarness h(TwoBands({Scenario(1, "\"Conditions\": [" + kSameBand + "]")}));
    h.Freq(1, 1, 14100);
    EXPECT_FALSE(h.S(1)->IsMet()) << "1/2 has no transmit range yet";
    // 7100 lies outside the 20 m range of 1/1, so the condition still fails.
    h.Freq(1, 2, 7100);
    EXPECT_FALSE(h.S(1)->IsMet());
    // Met at this point, and enabled because it has no rival.
    h.Freq(1, 2, 14200);   // inside 1/1's transmit range
    EXPECT_TRUE(h.S(1)->IsEnabled());
    h.Freq(1, 1, 7050);    // now 1/2's range must hold 1/1's new frequency
    EXPECT_FALSE(h.S(1)->IsMet());
    EXPECT_FALSE(h.S(1)->IsEnabled()) << "a scenario no longer met is no longer in force";
    h.Freq(1, 1, 14050);
    EXPECT_TRUE(h.S(1)->IsEnabled());
    // One line for the enable at 14200 and one for 14050. Dropping out at 7050 adds no enable
    // line.
    EXPECT_EQ(CountLines(h, "Enabled scenario 1"), 2);
}

TEST(CScenarioRun, ALaterChangeDoesNotOverturnAnEnabledConflict) {
    FunctionHarness h(TwoBands({Scenario(1, "\"Conflicts\": [2], \"Conditions\": [" + kSameBand + "]"),
                                Scenario(2, "\"Conflicts\": [1], \"HasPriority\": true, \"Conditions\": [" +
                                                kSameBand + "]")}));
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14200);
    // Scenario 2 wins the conflict by its priority.
    ASSERT_EQ(Enabled(), std::set<int>{2});
    h.Freq(1, 2, 14300);   // covered by the same antenna: nothing is evaluated
    // No evaluation runs, so the earlier outcome stands and nothing is logged again.
    EXPECT_EQ(Enabled(), std::set<int>{2});
}

struct MoveCase {
    const char* name;
    std::string antenna10;   // members of antenna 10, which only scenario 5 makes usable
};

// Antenna 10 is usable only while scenario 5 is enabled. The cases differ only in whether it names
// 11 as its alternate.
TEST(CScenarioRun, RadiosLeaveAntennasThatTheScenariosNoLongerAllow) {
    const MoveCase cases[] = {
        {"to the equivalent alternate", ", \"Scenarios\": [5], \"Alternate\": [11]"},
        {"reselected at its frequency", ", \"Scenarios\": [5]"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Antennas 10 and 11 serve 1/1 on 20 m, 12 serves 1/2 on 40 m, and 13 serves 1/2 on 20 m.
        const std::string antennas = Ant(10, c.antenna10, {{14000, 14350, {{1, 1}}}}) + ", " +
                                     Ant(11, "", {{14000, 14350, {{1, 1}}}}) + ", " +
                                     Ant(12, "", {{7000, 7300, {{1, 2}}}}) + ", " +
                                     Ant(13, "", {{14000, 14350, {{1, 2}}}});
        FunctionHarness h(TwoBands({Scenario(5, "\"Conditions\": [" + kDifferentBand + "]")}, antennas));
        // 1/1 on 20 m and 1/2 on 40 m meet DifferentBand, so scenario 5 turns on before 1/1 picks
        // 10.
        h.Freq(1, 1, 14100);
        h.Freq(1, 2, 7100);
        h.Pick(1, 1, 10);
        ASSERT_TRUE(h.S(5)->IsEnabled());
        ASSERT_EQ(h.Pair(1, 1), std::make_pair(10, 10)) << h.Snapshot();

        h.Freq(1, 2, 14200);   // both on 20 m: scenario 5 ends
        EXPECT_FALSE(h.S(5)->IsEnabled());
        EXPECT_FALSE(theAntennas.FindByID(10)->IsEnabled());
        // In both cases 1/1 lands on 11. It is the named alternate in the first case and the only
        // other 20 m antenna for 1/1 in the second.
        EXPECT_EQ(h.Pair(1, 1), std::make_pair(11, 11)) << h.Snapshot();
        // 11 covers 14100, so the move leaves the radio in band.
        EXPECT_FALSE(h.R(1, 1)->IsOutOfBand());

        h.Freq(1, 2, 7150);    // and back
        EXPECT_TRUE(h.S(5)->IsEnabled());
        EXPECT_TRUE(theAntennas.FindByID(10)->IsEnabled());
        h.Pick(1, 1, 10);
        // Once the scenario is back, antenna 10 can be picked again.
        EXPECT_EQ(h.Pair(1, 1), std::make_pair(10, 10));
    }
}

TEST(CScenarioRun, ScenarioFunctionMovesRadiosOffAntennasOfTheScenarioItTurnsOff) {
    // Antenna 10 belongs to scenario 1 and antenna 11 to scenario 2; 13 gives 1/2 somewhere to
    // stand on 20 m.
    const std::string antennas = Ant(10, ", \"Scenarios\": [1]", {{14000, 14350, {{1, 1}}}}) + ", " +
                                 Ant(11, ", \"Scenarios\": [2]", {{14000, 14350, {{1, 1}}}}) + ", " +
                                 Ant(13, "", {{14000, 14350, {{1, 2}}}});
    const std::string same = "\"Conditions\": [" + kSameBand + "]";
    // The two scenarios conflict with no priority, and function 1 switches between them.
    FunctionHarness g(Station({antennas}, Radios(2),
                              ", \"ProtectSameBand\": false, \"Scenarios\": [" +
                                  Scenario(1, "\"Conflicts\": [2], " + same) + ", " +
                                  Scenario(2, "\"Conflicts\": [1], " + same) + "]" +
                                  Functions({Fn(1, "Scenario", {1, 2})})));
    g.Freq(1, 2, 14200);
    // Both are met only at this second change. Neither has priority, so the lower ID, 1, is
    // enabled.
    g.Freq(1, 1, 14100);
    ASSERT_EQ(Enabled(), std::set<int>{1});
    g.Pick(1, 1, 10);
    ASSERT_EQ(g.Pair(1, 1), std::make_pair(10, 10)) << g.Snapshot();
    // The counter is cleared so the next check sees only switch work caused by the press.
    g.switches.applyChanges = 0;
    g.Press(1, 2);
    EXPECT_EQ(Enabled(), std::set<int>{2});
    // rfind with start 0 tests that the last log line begins with the text.
    EXPECT_EQ(g.Lines().back().rfind("Enabled scenario 2", 0), 0u);
    // Turning scenario 1 off disables antenna 10, so 1/1 moves to 11, which scenario 2 now allows.
    EXPECT_EQ(g.Pair(1, 1), std::make_pair(11, 11)) << g.Snapshot();
    EXPECT_GE(g.switches.applyChanges, 1);
}

}  // namespace

namespace {

// A scenario moves a radio with the out-of-band radios left out: one of them on an antenna that
// conflicts with where the radio went chooses again.
TEST(CScenarioRun, AnOutOfBandRadioYieldsToARadioAScenarioMoved) {
    // 5 serves 1/1 while scenario 1 is on; 6, its equivalent, always. Scenarios 1 and 2 (1/1 and
    // 1/2 on one band) exclude each other; function 1 switches between them. 6 conflicts with
    // 7, the only antenna of 1/3; 8 serves 1/2.
    const std::vector<StationRadio> one = {{1, 1}}, two = {{1, 2}}, three = {{1, 3}};
    const std::string same = "\"Conditions\": [" + kSameBand + "]";
    FunctionHarness h(Station(
        {Ant(5, ", \"Scenarios\": [1], \"Alternate\": [6]", {{14000, 14350, one}}),
         Ant(6, ", \"Conflicts\": [6, 7]", {{14000, 14350, one}}),
         Ant(7, ", \"Conflicts\": [6, 7]", {{7000, 7300, three}}),
         Ant(8, "", {{14000, 14350, two}})},
        Radios(3), ", \"ProtectSameBand\": false, \"Scenarios\": [" + Scenario(1, "\"Conflicts\": [2], " + same) +
                       ", " + Scenario(2, "\"Conflicts\": [1], " + same) +
                       "], \"Functions\": [{\"ID\": 1, \"Name\": \"Scenario\", \"IntParams\": [1, 2]}]"));
    // 1/2 tunes first, so the scenarios become met at 1/1's change. Scenario 1 wins by the lower
    // ID, and 1/1 goes to 5.
    h.Freq(1, 2, 14100);
    h.Freq(1, 1, 14200);
    ASSERT_EQ(h.Pair(1, 1), std::make_pair(5, 5));
    // 10100 lies outside antenna 7's 7000 to 7300, yet 7 is 1/3's only antenna, so 1/3 stays on it
    // out of band.
    h.Freq(1, 3, 10100);
    ASSERT_EQ(h.Pair(1, 3), std::make_pair(7, 7));
    ASSERT_TRUE(h.R(1, 3)->IsOutOfBand());
    h.Press(1, 1, 1, 1);   // scenario 2 on, 1 off: 1/1 moves to 6
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(6, 6));
    // 6 conflicts with 7, so the out-of-band 1/3 gives up 7 and is left without any antenna,
    // rather than 1/1 being refused 6.
    EXPECT_EQ(h.Pair(1, 3), std::make_pair(-1, -1));
    // No two radios are left on conflicting antennas.
    EXPECT_EQ(testsupport::FindConflict(), "");
}

}  // namespace
