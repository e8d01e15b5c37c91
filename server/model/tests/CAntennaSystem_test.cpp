// Antenna systems: reading, the post-load check, the numbering of shared systems, and which
// antennas a selection in a system excludes.
#include <gtest/gtest.h>

#include <string>

#include "server/model/CAntennaList.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Antennas 1 to 9 (antenna 2 disabled) and the given systems.
std::string Systems(const std::string& systems, const std::string& antennas = "") {
    // The default antennas are IDs 1 to 9 with antenna 2 disabled, which lets the shared-system
    // rules be tested against a disabled member.
    const std::string ants = antennas.empty()
        ? R"({"ID": 1}, {"ID": 2, "Enabled": false}, {"ID": 3}, {"ID": 4}, {"ID": 5}, {"ID": 6}, {"ID": 7}, {"ID": 8}, {"ID": 9})"
        : antennas;
    // Together with the single radio from configcase::kOneRadio, this makes a whole configuration.
    return std::string("{") + configcase::kOneRadio + R"(, "Antennas": [)" + ants + R"(], "Systems": [)" + systems + "]}";
}

// Each case gives a name, the configuration, two lists of expected log lines and an expected error
// count. In "no ID is dropped but not counted" messages appear while the count stays 0. In
// "unknown part system" two messages give a count of 1.
const Case kCases[] = {
    {"comment is an unknown item", Systems(R"({"ID": 1, "_comment": "the stack"})"), {},
     {"Antenna System contains unknown item _comment"}, 0},
    {"display name is silent", Systems(R"({"ID": 1, "DisplayName": "Stack"})"), {}, {}, 0},
    {"no ID is dropped but not counted", Systems(R"({"ExclusiveAntennas": [1]}, {"ID": -1})"),
     {"Antenna system has no ID", "Antenna system has no ID"}, {}, 0},
    {"unknown part system", Systems(R"({"ID": 1, "ExclusiveSystems": [9], "AdditiveSystems": [8]})"),
     {"Antenna system 1 references nonexistent system 9", "Antenna system 1 references nonexistent system 8"}, {}, 1},
    {"unknown member antenna", Systems(R"({"ID": 1, "ExclusiveAntennas": [1, 77], "AdditiveAntennas": [78]})"),
     {"System 1 references nonexistent antenna 77", "System 1 references nonexistent antenna 78"}, {}, 1},
    {"unknown shared antenna", Systems(R"({"ID": 1, "ExclusiveAntennas": [1], "SharedAntennas": [1, 79]})"),
     {"System 1 references nonexistent shared antenna 79"}, {}, 1},
    {"every system is checked, one error in all",
     Systems(R"({"ID": 1, "ExclusiveSystems": [9]}, {"ID": 2, "ExclusiveAntennas": [77]})"),
     {"Antenna system 1 references nonexistent system 9", "System 2 references nonexistent antenna 77"}, {}, 1},
    {"shared system with an enabled plain member", Systems(R"({"ID": 4, "Shared": true, "ExclusiveAntennas": [2, 3]})"),
     {"Non-shared antennas in shared system 4 must be disabled"}, {}, 1},
    {"shared system whose enabled member is shared", Systems(R"({"ID": 4, "Shared": true, "ExclusiveAntennas": [2, 3], "SharedAntennas": [3]})"),
     {}, {}, 0},
    {"non-shared system with a disabled shared member",
     Systems(R"({"ID": 4, "ExclusiveAntennas": [1, 2], "SharedAntennas": [2]})"),
     {"Shared antennas in non-shared system 4 must be disabled"}, {}, 1},
    {"non-shared system with enabled shared members",
     Systems(R"({"ID": 4, "ExclusiveAntennas": [1, 3], "SharedAntennas": [3]})"), {}, {}, 0},
    {"a repeated ID is a warning", Systems(R"({"ID": 4}, {"ID": 5}, {"ID": 4}, {"ID": 4})"), {},
     {"Antenna system 4 is defined more than once"}, 0},
    {"the antenna check uses the IDs, before the systems are checked",
     Systems(R"({"ID": 4, "AdditiveAntennas": [3], "ExclusiveSystems": [99]})"),
     {"Antenna system 4 references nonexistent system 99"}, {}, 1},
};

TEST(CAntennaSystem, ChecksReportEveryFault) {
    for (const Case& c : kCases) configcase::Check(c);
}

TEST(CAntennaSystem, MembersAreSplitAndListsBecomeIndices) {
    // System 1 lists antenna 5 twice and antenna 4 both as additive and as shared, to show how
    // repeats and overlaps are stored.
    const auto r = configcase::Load(Systems(R"(
        {"ID": 1, "ExclusiveAntennas": [5, 3, 5], "AdditiveAntennas": [4], "SharedAntennas": [4, 9]},
        {"ID": 2, "ExclusiveAntennas": [3, 6]})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CAntennaSystem* s1 = theSystems.Find(1);
    ASSERT_NE(s1, nullptr);
    // The lists hold antenna indices, not IDs. With antennas 1 to 9 in file order, IDs 5, 3, 5
    // become the sorted, repeat-free {2, 4}, and shared IDs 4, 9 become {3, 8}.
    EXPECT_EQ(s1->GetExclusiveAntennas(), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(s1->GetAdditiveAntennas(), (std::vector<int32_t>{3}));
    EXPECT_EQ(s1->GetSharedAntennas(), (std::vector<int32_t>{3, 8}));
    // The member list keeps file order and repeats. A member also named in SharedAntennas counts
    // as shared, so 5, 3, 5 are plain and 4 is the one shared member, while 9, named only as
    // shared, is no member.
    ASSERT_EQ(s1->GetPlainAntennaCount(), 3) << "an antenna listed twice is a member twice";
    EXPECT_EQ(s1->GetPlainAntennaAt(0)->GetID(), 5);
    ASSERT_EQ(s1->GetSharedAntennaCount(), 1);
    EXPECT_EQ(s1->GetSharedAntennaAt(0)->GetID(), 4);
    // Only system 1 has shared antennas, so only it gets a shared number, counting from 1; system
    // 2 keeps 0.
    EXPECT_EQ(s1->GetSharedNumber(), 1);
    EXPECT_EQ(theSystems.Find(2)->GetSharedNumber(), 0);

    // The antenna belongs to the first system that lists it; 9 is only a shared antenna.
    EXPECT_EQ(theAntennas.FindByID(3)->GetSystem(), s1);
    EXPECT_EQ(theAntennas.FindByID(6)->GetSystem(), theSystems.Find(2));
    EXPECT_TRUE(theAntennas.FindByID(4)->IsAdditive());
    EXPECT_FALSE(theAntennas.FindByID(3)->IsAdditive());
    EXPECT_TRUE(theAntennas.FindByID(4)->IsInSharedSystem());
    EXPECT_FALSE(theAntennas.FindByID(5)->IsInSharedSystem());
    EXPECT_FALSE(theAntennas.FindByID(9)->IsInSharedSystem());
    EXPECT_EQ(theAntennas.FindByID(9)->GetSystem(), s1);
}

// 63 shared systems are accepted. A 64th logs "Too many shared antenna systems" as one error and
// keeps shared number 0, while system 63 is numbered 63 in both runs.
TEST(CAntennaSystem, AtMostSixtyThreeSharedSystems) {
    struct Case {
        int systems;
        bool refused;
    };
    for (const Case c : {Case{63, false}, Case{64, true}}) {
        SCOPED_TRACE(c.systems);
        std::string systems;
        for (int i = 1; i <= c.systems; ++i)
            systems += (i > 1 ? ", " : "") + std::string(R"({"ID": )") + std::to_string(i) + R"(, "SharedAntennas": [1]})";
        const auto r = configcase::Load(Systems(systems));
        EXPECT_EQ(r.errors, c.refused ? 1 : 0) << r.Dump();
        EXPECT_EQ(r.Has("Too many shared antenna systems"), c.refused);
        EXPECT_EQ(theSystems.Find(63)->GetSharedNumber(), 63);
        if (c.refused) {
            EXPECT_EQ(theSystems.Find(64)->GetSharedNumber(), 0);
        }
    }
}

// Which antenna IDs stay in a selection of all antennas after selecting one of the given ID.
std::vector<int32_t> Remaining(int32_t selectedID) {
    // Starts from every antenna index, lets RemoveExcludedBy drop those the selected antenna
    // excludes, then maps the survivors back to IDs in list order.
    std::vector<int32_t> indices;
    for (int i = 0; i < theAntennas.GetCount(); ++i) indices.push_back(i);
    theSystems.RemoveExcludedBy(*theAntennas.FindByID(selectedID), indices);
    std::vector<int32_t> ids;
    for (int32_t i : indices) ids.push_back(theAntennas.GetAt(i)->GetID());
    return ids;
}

TEST(CAntennaSystem, SelectionExcludesDownwardsAndUpToAnAdditivePart) {
    // Three groups: 10 with exclusive parts 11 and 12; 20 with additive part 21; and 30 and 31,
    // which name each other as parts to form a cycle. The antennas are redefined here, so antenna
    // 2 is enabled and in no system.
    const auto r = configcase::Load(Systems(R"(
        {"ID": 10, "ExclusiveAntennas": [1], "ExclusiveSystems": [11, 12]},
        {"ID": 11, "ExclusiveAntennas": [3, 4]},
        {"ID": 12, "ExclusiveAntennas": [5]},
        {"ID": 20, "ExclusiveAntennas": [6], "AdditiveSystems": [21]},
        {"ID": 21, "ExclusiveAntennas": [7], "AdditiveAntennas": [8]},
        {"ID": 30, "ExclusiveSystems": [31]},
        {"ID": 31, "ExclusiveSystems": [30], "ExclusiveAntennas": [9]})",
        R"({"ID": 1}, {"ID": 2}, {"ID": 3}, {"ID": 4}, {"ID": 5}, {"ID": 6}, {"ID": 7}, {"ID": 8}, {"ID": 9})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    struct Case {
        int32_t selected;
        std::vector<int32_t> remaining;
    };
    // Each case lists the IDs that stay; in every case shown, the selected antenna itself is
    // removed.
    const Case cases[] = {
        {3, {2, 6, 7, 8, 9}},          // 11, up to 10, and 10's other part 12
        {1, {2, 6, 7, 8, 9}},          // 10 and both parts below it
        {7, {1, 2, 3, 4, 5, 6, 9}},    // 21 is an additive part: 20 is kept
        {6, {1, 2, 3, 4, 5, 7, 8, 9}}, // 20 only: its additive part 21 may stay combined
        {2, {}},                       // no system: everything goes
        {9, {1, 2, 3, 4, 5, 6, 7, 8}}, // a cycle of parts ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(Remaining(c.selected), c.remaining);
    }
}

}  // namespace
