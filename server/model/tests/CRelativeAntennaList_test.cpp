// Relative antennas: reading, validity, resolution to antenna indices, range choice and the
// record a radio finds.
#include <gtest/gtest.h>

#include <string>

#include "server/model/CRadioList.h"
#include "server/model/CRelativeAntennaList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Antennas 10, 20, 30 (indices 0, 1, 2) and radios 1/1 and 1/2.
std::string Relative(const std::string& records) {
    // The antennas are listed with ID 30 first, yet the index test below expects ID 10 at index 0,
    // 20 at 1 and 30 at 2. Resolution therefore follows that order, not the position in the
    // "Antennas" array. The two radios give the wildcard test a 1/1 and a 1/2 radio to check.
    return R"({"Antennas": [{"ID": 30}, {"ID": 10}, {"ID": 20}],
               "Radios": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}],
               "RelativeAntennas": [)" +
           records + "]}";
}

// Each case gives the name, the text, the error-level lines, the information lines and the final
// error count. A range with lower 7300 above upper 7000 is dropped, which leaves the record
// without IDs, yet the count stays 0. Unknown IDs are reported one by one (99 and 98) but count
// once. With two failing records, only the first record's 99 appears, because reading stops there.
const Case kCases[] = {
    {"valid record", Relative(R"({"Station": 1, "Radio": 1, "Antennas": [{"IDs": [10, 20]}]})"),
     {}, {}, 0},
    {"unknown keys; _comment counts as one",
     Relative(R"({"_comment": "x", "Antennas": [{"IDs": [10], "Band": 20}]})"), {},
     {"Relative antennas contains unknown item _comment",
      "Relative antenna antennas contains unknown item Band"},
     0},
    {"range with lower above upper is dropped, not counted",
     Relative(R"({"Antennas": [{"LowerFrequency": 7300, "UpperFrequency": 7000, "IDs": [10]}]})"),
     {"Relative antenna has lower frequency greater than 7300 upper 7000",
      "Relative Antenna has no IDs"},
     {}, 0},
    {"different numbers of TX and RX antennas",
     Relative(R"({"Antennas": [{"IDs": [10, 20, 30], "RXIDs": [10, 20]}]})"),
     {"Relative antenna has different number of TX and RX antennas",
      "Relative Antenna has no IDs"},
     {}, 0},
    {"unknown antennas fail the load, every one reported",
     Relative(R"({"Antennas": [{"IDs": [99, 10], "RXIDs": [98, 20]}]})"),
     {"Relative antenna references nonexistent antenna 99",
      "Relative antenna references nonexistent antenna 98"},
     {}, 1},
    {"the list stops at the first failing record",
     Relative(R"({"Antennas": [{"IDs": [99]}]}, {"Antennas": [{"IDs": [98]}]})"),
     {"Relative antenna references nonexistent antenna 99"}, {}, 1},
};

// Check loads every case twice, once at the error level and once at the information level.
TEST(CRelativeAntennaList, ReadsChecksAndResolves) {
    for (const Case& c : kCases) configcase::Check(c);
}

// The patterns put each hostile value into a range's frequencies and ID lists. The second pattern
// pairs valid IDs [1] with hostile RXIDs and adds a range holding only a hostile LowerFrequency.
// The extra "Antennas" section defines ID 1 so that these patterns can resolve.
TEST(CRelativeAntennaList, HostileValuesAreReportedOrIgnored) {
    configcase::CheckHostileValues(
        "RelativeAntennas",
        {"Station", "Radio", "Antennas",
         R"({"Antennas": [{"LowerFrequency": $, "UpperFrequency": $, "IDs": $, "RXIDs": $}]})",
         R"({"Antennas": [{"IDs": [1], "RXIDs": $}, {"LowerFrequency": $}]})"},
        R"("Antennas": [{"ID": 1}])");
}

// IDs [30, 10] become indices [2, 0], and RXIDs [20, 20] become [1, 1].
TEST(CRelativeAntennaList, IDsBecomeAntennaIndices) {
    configcase::Load(Relative(R"({"Antennas": [{"IDs": [30, 10], "RXIDs": [20, 20]}]})"));
    ASSERT_EQ(theRelativeAntennas.GetCount(), 1);
    const CRelativeAntenna& r = *theRelativeAntennas.GetAt(0);
    EXPECT_EQ(r.GetAntennaCount(0), 2);
    EXPECT_EQ(r.GetAntennaAt(0, 0), 2);
    EXPECT_EQ(r.GetAntennaAt(0, 1), 0);
    // After loading, RXIDs() holds antenna indices rather than the IDs written in the file.
    EXPECT_EQ(r.GetRangeAt(0).RXIDs(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(r.GetAntennaAt(0, 2), -1);   // past the end
    EXPECT_EQ(r.GetAntennaAt(5, 0), -1);   // no such range
}

// Records are searched in file order and the first match wins. The wildcard record (no Station or
// Radio) at position 1 therefore hides the 1/1 record at position 2.
TEST(CRelativeAntennaList, SpecificRecordMustStandBeforeTheWildcard) {
    configcase::Load(Relative(R"({"Station": 1, "Radio": 2, "Antennas": [{"IDs": [10]}]},
                                 {"Antennas": [{"IDs": [20]}]},
                                 {"Station": 1, "Radio": 1, "Antennas": [{"IDs": [30]}]})"));
    ASSERT_EQ(theRelativeAntennas.GetCount(), 3);
    EXPECT_EQ(theRelativeAntennas.FindForRadio(1, 2), theRelativeAntennas.GetAt(0));
    EXPECT_EQ(theRelativeAntennas.FindForRadio(1, 1), theRelativeAntennas.GetAt(1));
    // A station and radio that appear nowhere (7/7) still get the wildcard.
    EXPECT_EQ(theRelativeAntennas.FindForRadio(7, 7), theRelativeAntennas.GetAt(1));
    // Each radio keeps the record it found when it was checked.
    EXPECT_EQ(theRadios.Find(1, 2)->GetRelativeAntenna(), theRelativeAntennas.GetAt(0));
    // Radio 1/1 holds the wildcard record, not the third record written for it.
    EXPECT_EQ(theRadios.Find(1, 1)->GetRelativeAntenna(), theRelativeAntennas.GetAt(1));
}

// expected is the index of the range FindRange must return, or -1 when the record has no ranges.
struct RangeCase {
    const char* name;
    const char* ranges;
    int32_t frequency;
    int expected;
};

// Nearest-edge traces: at 2500, the first range's upper edge 2000 is 500 away and the second's
// lower edge 3500 is 1000 away, so index 0 wins. At 3000 the distances are 1000 and 500, so index
// 1 wins. At 2500 between 2000 and 3000 both are 500, and the earlier range is kept. From
// -2147483647, the distance to 1 is 2147483648, which is beyond int32_t, and the nearer first
// range is still expected.
const RangeCase kRangeCases[] = {
    {"no ranges", "", 14000, -1},
    {"inside the second", R"({"LowerFrequency": 1800, "UpperFrequency": 2000, "IDs": [10]},
                             {"LowerFrequency": 3500, "UpperFrequency": 4000, "IDs": [10]})",
     3600, 1},
    {"both edges count", R"({"LowerFrequency": 1800, "UpperFrequency": 2000, "IDs": [10]})", 2000,
     0},
    {"nearest edge: 500 below beats 1000 above",
     R"({"LowerFrequency": 1800, "UpperFrequency": 2000, "IDs": [10]},
        {"LowerFrequency": 3500, "UpperFrequency": 4000, "IDs": [10]})",
     2500, 0},
    {"nearest edge: the lower edge of the second",
     R"({"LowerFrequency": 1800, "UpperFrequency": 2000, "IDs": [10]},
        {"LowerFrequency": 3500, "UpperFrequency": 4000, "IDs": [10]})",
     3000, 1},
    {"equal distances keep the earlier", R"({"LowerFrequency": 1000, "UpperFrequency": 2000},
                                           {"LowerFrequency": 3000, "UpperFrequency": 4000})",
     2500, 0},
    {"a range without frequencies covers all and wins when first",
     R"({"IDs": [10]}, {"LowerFrequency": 14000, "UpperFrequency": 14350, "IDs": [20]})", 14100,
     0},
    {"a covering range before the catch-all wins",
     R"({"LowerFrequency": 14000, "UpperFrequency": 14350}, {"IDs": [20]})", 14100, 0},
    {"the catch-all serves frequencies outside the others",
     R"({"LowerFrequency": 14000, "UpperFrequency": 14350}, {"IDs": [20]})", 7000, 1},
    {"far-away frequency does not overflow",
     R"({"LowerFrequency": 1, "UpperFrequency": 2}, {"LowerFrequency": 2147483600,
        "UpperFrequency": 2147483647})", -2147483647, 0},
};

// Each case wraps its ranges in a single record with no Station or Radio.
TEST(CRelativeAntenna, FindRangeTakesTheCoveringOrNearestRange) {
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        const testsupport::LoadResult r =
            configcase::Load(Relative(std::string(R"({"Antennas": [)") + c.ranges + "]}"));
        // The record must survive loading, or FindRange would run on a record that does not exist.
        // The dump shows why it was dropped.
        ASSERT_EQ(theRelativeAntennas.GetCount(), 1) << r.Dump();
        EXPECT_EQ(theRelativeAntennas.GetAt(0)->FindRange(c.frequency), c.expected);
    }
}

}  // namespace
