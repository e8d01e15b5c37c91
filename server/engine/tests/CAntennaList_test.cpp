// The antenna list: sorting and numbering, shared-TX numbers, band edges, lookups, and the
// table of main/sub-receiver antenna pairs with its numbers and equivalences.
#include <gtest/gtest.h>

#include <string>

#include "server/model/CAntennaList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

std::string Station(const std::string& antennas, const std::string& more = "") {
    return std::string("{") + configcase::kOneRadio + R"(, "Antennas": [)" + antennas + "]" +
           (more.empty() ? "" : ", " + more) + "}";
}

std::vector<int32_t> IdsInIndexOrder() {
    std::vector<int32_t> ids;
    for (int i = 0; i < theAntennas.GetCount(); ++i) {
        EXPECT_EQ(theAntennas.GetAt(i)->GetIndex(), i);
        ids.push_back(theAntennas.GetAt(i)->GetID());
    }
    return ids;
}

TEST(CAntennaList, AntennasAreNumberedInIDOrder) {
    const auto r = configcase::Load(Station(R"({"ID": 30}, {"ID": 10}, {"ID": 20})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    EXPECT_EQ(IdsInIndexOrder(), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(theAntennas.FindByID(20), theAntennas.GetAt(1));
    EXPECT_EQ(theAntennas.FindByID(25), nullptr);
}

TEST(CAntennaList, RepeatedIDsKeepFileOrderAndAreReportedOnce) {
    const configcase::Case c = {
        "repeated ID",
        Station(R"({"ID": 5, "ShortName": "first"}, {"ID": 3}, {"ID": 5, "ShortName": "second"}, {"ID": 5}, {"ID": 3})"),
        {},
        {"Antenna 3 is defined more than once", "Antenna 5 is defined more than once"},
        0};
    configcase::Check(c);
    ASSERT_EQ(theAntennas.GetCount(), 5);
    EXPECT_EQ(theAntennas.FindByID(5)->GetShortName(), std::optional<std::string>("first"));
    EXPECT_EQ(theAntennas.GetAt(3)->GetShortName(), std::optional<std::string>("second"));
}

TEST(CAntennaList, SharedTransmitAntennasAreNumberedAfterTheIndices) {
    const auto r = configcase::Load(
        Station(R"({"ID": 1}, {"ID": 2, "SharedTX": true}, {"ID": 3}, {"ID": 4, "SharedTX": true}, {"ID": 5})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    std::vector<int32_t> numbers;
    for (int i = 0; i < theAntennas.GetCount(); ++i) numbers.push_back(theAntennas.GetSharedNumber(i));
    EXPECT_EQ(numbers, (std::vector<int32_t>{-1, 5, -1, 6, -1}));
    EXPECT_EQ(theAntennas.GetNextNumber(), 7);
}

TEST(CAntennaList, BandEdgesAreEveryRangeBoundOnce) {
    const auto r = configcase::Load(Station(R"(
        {"ID": 1, "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350}]},
        {"ID": 2, "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14100}, {"LowerFrequency": 7000}]})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    EXPECT_EQ(theAntennas.GetBandEdges(), (std::vector<int32_t>{7000, 14000, 14100, 14350, INT32_MAX}));
}

TEST(CAntennaList, FindsTheAntennasOfARotatorOneByOne) {
    const auto r = configcase::Load(Station(R"({"ID": 1, "Rotator": 7}, {"ID": 2}, {"ID": 3, "Rotator": 7})",
                                            R"("Rotators": [{"ID": 7, "Control": "Test"}])"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    int position = -1;
    ASSERT_EQ(theAntennas.FindNextWithRotator(0, position), theAntennas.GetAt(0));
    EXPECT_EQ(position, 0);
    ASSERT_EQ(theAntennas.FindNextWithRotator(0, position), theAntennas.GetAt(2));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(theAntennas.FindNextWithRotator(0, position), nullptr);
    EXPECT_EQ(position, 2);
}

TEST(CAntennaList, UnknownSharedIndexIsAnInternalError) {
    const auto r = configcase::Load(Station(R"({"ID": 1})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    testsupport::LogCapture log;
    EXPECT_EQ(theAntennas.GetSharedNumber(99), -1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"No shared for unknown index 99"});
}

// Radio 1/1 with its sub-receiver 1/2. Antenna 1 serves the main radio on 20 m; antennas 2, 3
// and 4 serve the sub-receiver on 20 m, 15 m and 20 m (4 transmits only); 5 conflicts with 2;
// 6 has fast transitions to 1 and 2.
std::string SubReceiverStation(bool useMainFreq, bool sharedTX) {
    return std::string(R"({"Radios": [{"Station": 1, "Radio": 1, "SubReceiver": 2, "UseMainFreq": )") +
           (useMainFreq ? "true" : "false") + R"(}, {"Station": 1, "Radio": 2}],
        "Antennas": [
          {"ID": 1, "Fast": [6], "SharedTX": )" + (sharedTX ? "true" : "false") + R"(,
           "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350, "Stations": [{"Radio": 1}]}]},
          {"ID": 2, "Conflicts": [5], "Fast": [6],
           "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350, "Stations": [{"Radio": 2}]}]},
          {"ID": 3, "Control": [{"LowerFrequency": 21000, "UpperFrequency": 21450, "Stations": [{"Radio": 2}]}]},
          {"ID": 4, "TXOnly": true, "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350, "Stations": [{"Radio": 2}]}]},
          {"ID": 5, "Conflicts": [2]},
          {"ID": 6, "Fast": [1, 2]}]})";
}

TEST(CAntennaList, PairsNeedOverlappingRangesWhenTheSubReceiverFollowsTheMainFrequency) {
    struct Case {
        bool useMainFreq;
        std::vector<std::pair<int32_t, int32_t>> pairs;   // antenna IDs
    };
    const Case cases[] = {{true, {{1, 2}}}, {false, {{1, 2}, {1, 3}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useMainFreq);
        const auto r = configcase::Load(SubReceiverStation(c.useMainFreq, false));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int i = 0; i < theAntennas.GetPairCount(); ++i)
            pairs.emplace_back(theAntennas.GetPairAt(i).GetMain()->GetID(), theAntennas.GetPairAt(i).GetSub()->GetID());
        EXPECT_EQ(pairs, c.pairs);
    }
}

TEST(CAntennaList, PairTableNumbersAndListsThePairs) {
    const auto r = configcase::Load(SubReceiverStation(true, false));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    ASSERT_EQ(theAntennas.GetPairCount(), 1);
    const CAntennaPair& pair = theAntennas.GetPairAt(0);
    EXPECT_EQ(theAntennas.FindPair(theAntennas.FindByID(1), theAntennas.FindByID(2)), &pair);
    EXPECT_EQ(theAntennas.FindPair(theAntennas.FindByID(2), theAntennas.FindByID(1)), nullptr);
    EXPECT_EQ(theAntennas.GetNextNumber(), 6);
    EXPECT_EQ(theAntennas.GetPairNumber(0, 1), 6);
    EXPECT_EQ(theAntennas.GetPairNumber(0, 2), 0) << "a key that is not stored gives 0";
    EXPECT_FALSE(pair.IsSharedTX());
    // The pair conflicts with what its antennas conflict with; antenna 5 learns the pair number.
    EXPECT_EQ(pair.GetConflicts(), std::vector<int32_t>{4});
    EXPECT_EQ(theAntennas.FindByID(5)->GetConflicts(), (std::vector<int32_t>{1, 6}));
    EXPECT_EQ(theAntennas.FindByID(3)->GetConflicts(), std::vector<int32_t>{});
    // Fast transitions common to both antennas, and the antenna on the other end learns the pair.
    EXPECT_EQ(pair.GetFast(), std::vector<int32_t>{5});
    EXPECT_EQ(theAntennas.FindByID(6)->GetFast(), (std::vector<int32_t>{0, 1, 6}));
    // Antenna 2 has exactly the pair's lists and group: the switch tables give them one slot.
    EXPECT_EQ(pair.GetUniqueIndex(), 1);
    EXPECT_EQ(theAntennas.GetSharedNumber(6), -1);
}

TEST(CAntennaList, PairOfASharedTransmitAntennaGetsItsOwnSharedNumber) {
    const auto r = configcase::Load(SubReceiverStation(true, true));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    ASSERT_EQ(theAntennas.GetPairCount(), 1);
    const CAntennaPair& pair = theAntennas.GetPairAt(0);
    EXPECT_EQ(theAntennas.FindByID(1)->GetSharedTXNumber(), 6);
    EXPECT_EQ(theAntennas.GetNextNumber(), 7);
    EXPECT_EQ(theAntennas.GetPairNumber(0, 1), 7);
    ASSERT_TRUE(pair.IsSharedTX());
    EXPECT_EQ(pair.GetSharedTXNumber(), 8);
    EXPECT_EQ(theAntennas.GetSharedNumber(7), 8);
    EXPECT_EQ(theAntennas.GetPairNumber(8, 1), 8);
    EXPECT_EQ(theAntennas.FindByID(1)->GetSharedTXNumber(), 6) << "the antenna keeps its own number";
}

TEST(CAntennaList, PairsAreFastToPairsWhoseAntennasAreAllFastToTheirs) {
    // Main antennas 1 and 2, sub-receiver antennas 3 and 4, every one fast to the other three.
    const auto r = configcase::Load(R"({
        "Radios": [{"Station": 1, "Radio": 1, "SubReceiver": 2}, {"Station": 1, "Radio": 2}],
        "Antennas": [
          {"ID": 1, "Fast": [2, 3, 4], "Control": [{"Stations": [{"Radio": 1}]}]},
          {"ID": 2, "Fast": [1, 3, 4], "Control": [{"Stations": [{"Radio": 1}]}]},
          {"ID": 3, "Fast": [1, 2, 4], "Control": [{"Stations": [{"Radio": 2}]}]},
          {"ID": 4, "Fast": [1, 2, 3], "Control": [{"Stations": [{"Radio": 2}]}]}]})");
    ASSERT_EQ(r.errors, 0) << r.Dump();
    ASSERT_EQ(theAntennas.GetPairCount(), 4);
    // Pairs (1,3) (1,4) (2,3) (2,4) are numbers 4 to 7: common fast antennas, then the pair
    // made of the two other antennas.
    const std::vector<std::vector<int32_t>> fast = {{1, 3, 7}, {1, 2, 6}, {0, 3, 5}, {0, 2, 4}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(theAntennas.GetPairAt(i).GetFast(), fast[i]);
        EXPECT_EQ(theAntennas.GetPairNumber(theAntennas.GetPairAt(i).GetMainIndex(),
                                            theAntennas.GetPairAt(i).GetSubIndex()), 4 + i);
    }
    // Each antenna learns the pairs whose common fast antennas include it.
    EXPECT_EQ(theAntennas.FindByID(1)->GetFast(), (std::vector<int32_t>{1, 2, 3, 6, 7}));
    EXPECT_EQ(theAntennas.FindByID(4)->GetFast(), (std::vector<int32_t>{0, 1, 2, 4, 6}));
}

TEST(CAntennaList, APairEquivalentToAnEarlierPairSharesItsNumber) {
    // The pairs (1,2) and (1,3) both conflict with antennas 4 and 5; no antenna has that list.
    const auto r = configcase::Load(R"({
        "Radios": [{"Station": 1, "Radio": 1, "SubReceiver": 2}, {"Station": 1, "Radio": 2}],
        "Antennas": [
          {"ID": 1, "Conflicts": [4], "Control": [{"Stations": [{"Radio": 1}]}]},
          {"ID": 2, "Conflicts": [5], "Control": [{"Stations": [{"Radio": 2}]}]},
          {"ID": 3, "Conflicts": [5], "Control": [{"Stations": [{"Radio": 2}]}]},
          {"ID": 4, "Conflicts": [1]},
          {"ID": 5, "Conflicts": [2, 3]}]})");
    ASSERT_EQ(r.errors, 0) << r.Dump();
    ASSERT_EQ(theAntennas.GetPairCount(), 2);
    EXPECT_EQ(theAntennas.GetPairAt(0).GetConflicts(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(theAntennas.GetPairAt(1).GetConflicts(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(theAntennas.FindByID(5)->GetConflicts(), (std::vector<int32_t>{1, 2, 5, 6}));
    EXPECT_EQ(theAntennas.GetPairAt(0).GetUniqueIndex(), -1);
    EXPECT_EQ(theAntennas.GetPairAt(1).GetUniqueIndex(), 5);
}

// Tables that grow with the square of the antennas or pairs are bounded: a file beyond the
// bound is refused with one line instead of exhausting memory.
TEST(CAntennaList, OversizedTablesAreRefused) {
    std::string many;
    for (int id = 1; id <= CAntennaList::kMaxAntennas + 1; ++id) many += (id > 1 ? ", " : "") + std::string("{\"ID\": ") + std::to_string(id) + "}";
    auto r = configcase::Load(Station(many));
    EXPECT_EQ(r.errors, 1);
    EXPECT_TRUE(r.Has("Too many antennas (4097, at most 4096)")) << r.lines.size();

    // 129 antennas for the main radio and 129 for its sub-receiver make 16641 pairs.
    std::string pairs;
    for (int id = 1; id <= 258; ++id)
        pairs += (id > 1 ? ", " : "") + std::string("{\"ID\": ") + std::to_string(id) +
                 ", \"Control\": [{\"Stations\": [{\"Radio\": " + (id <= 129 ? "1" : "2") + "}]}]}";
    r = configcase::Load(R"({"Radios": [{"Station": 1, "Radio": 1, "SubReceiver": 2}, {"Station": 1, "Radio": 2}],
                             "Antennas": [)" + pairs + "]}");
    EXPECT_EQ(r.errors, 1);
    EXPECT_TRUE(r.Has("Too many antenna pairs for main radios and sub-receivers (at most 16384)")) << r.lines.size();
    EXPECT_EQ(theAntennas.GetPairCount(), 0);
}

TEST(CAntennaList, WithoutSubReceiversThereAreNoPairs) {
    const auto r = configcase::Load(Station(R"({"ID": 1, "Conflicts": [2]}, {"ID": 2, "Conflicts": [1]})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    EXPECT_EQ(theAntennas.GetPairCount(), 0);
    EXPECT_EQ(theAntennas.FindByID(1)->GetConflicts(), std::vector<int32_t>{1});
}

TEST(CAntennaList, EquivalenceTakesIdsAtTheTopOfTheirRange) {
    // The lists keep an ID that names no antenna as it stands; their hash once overflowed a
    // signed sum for such an ID.
    const auto r = configcase::Load(Station(R"(
        {"ID": 5, "Fast": [2147483647], "Conflicts": [2147483647]},
        {"ID": 6, "Fast": [2147483647], "Conflicts": [2147483647]})"));
    EXPECT_EQ(theAntennas.FindByID(5)->GetUniqueIndex(), -1);
    EXPECT_EQ(theAntennas.FindByID(6)->GetUniqueIndex(), theAntennas.FindByID(5)->GetIndex()) << "same lists as antenna 5";
}

TEST(CAntennaList, EquivalentAntennasShareAnIndex) {
    const auto r = configcase::Load(SubReceiverStation(true, false));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    EXPECT_EQ(theAntennas.FindByID(1)->GetUniqueIndex(), -1);
    EXPECT_EQ(theAntennas.FindByID(3)->GetUniqueIndex(), -1) << "the first with empty lists";
    EXPECT_EQ(theAntennas.FindByID(4)->GetUniqueIndex(), 2) << "same lists as antenna 3";

    // A shared-TX antenna finds the first shared-TX antenna of its kind.
    const auto shared = configcase::Load(Station(R"(
        {"ID": 1}, {"ID": 2, "SharedTX": true}, {"ID": 3, "SharedTX": true}, {"ID": 4, "SharedTX": true, "Conflicts": [4]},
        {"ID": 5}, {"ID": 6}, {"ID": 7, "SharedTX": true})",
        R"("Systems": [{"ID": 1, "ExclusiveAntennas": [6, 7], "SharedAntennas": [6, 7]}])"));
    ASSERT_EQ(shared.errors, 0) << shared.Dump();
    struct Case {
        int32_t id;
        int32_t unique;
        int32_t sharedTX;
    };
    const Case cases[] = {
        {1, -1, -1}, {2, 0, -1}, {3, 0, 7},
        {4, -1, -1},   // its own conflict makes it different
        {5, 0, 7},     // not shared-TX itself: finds antenna 2's number
        {6, -1, -1},   // in a shared group: a kind of its own
        {7, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(theAntennas.FindByID(c.id)->GetUniqueIndex(), c.unique);
        EXPECT_EQ(theAntennas.FindByID(c.id)->GetSharedTXIndex(), c.sharedTX);
    }

    // A pair that is not in the table and matches no antenna.
    CAntennaPair stray(theAntennas.FindByID(3), theAntennas.FindByID(4));
    stray.AddConflicts({77});
    testsupport::LogCapture log;
    EXPECT_EQ(stray.GetUniqueIndex(), -1);
    EXPECT_EQ(stray.GetSharedTXIndex(), -1);
    const std::vector<std::string> expected = {"Internal error - Antenna 3 + 4 not found on list",
                                               "Internal error - SharedTX Antenna 3 + 4 not found on list"};
    EXPECT_EQ(log.Lines(), expected);
}

}  // namespace
