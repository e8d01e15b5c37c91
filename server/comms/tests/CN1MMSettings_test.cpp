// The "N1MMLogger" section: address-to-station mappings.
#include <gtest/gtest.h>

#include <string>

#include "server/comms/CN1MMSettings.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Wraps the given mapping objects in the "N1MMLogger" array, next to the one-radio section every
// case shares, so each case varies only the mappings.
std::string Mappings(const std::string& mappings) {
    return std::string("{") + configcase::kOneRadio + R"(, "N1MMLogger": [)" + mappings + "]}";
}

// In the third case each of the four entries is dropped with its own error: an address alone, a
// station alone, an empty object and the bare number 7. In the fourth case a mistyped address
// yields the parse error and then the same drop.
const Case kCases[] = {
    {"valid mapping, _comment silent",
     Mappings(R"({"Address": "192.168.1.20", "Station": 2, "_comment": "op 2"})"), {}, {}, 0},
    {"unknown key", Mappings(R"({"Address": "192.168.1.20", "Station": 2, "Port": 12060})"), {},
     {"N1MM Logger mapping contains unknown item Port"}, 0},
    {"without address or station: dropped, never counted",
     Mappings(R"({"Address": "192.168.1.20"}, {"Station": 3}, {}, 7)"),
     {"N1MM Logger mapping has no address or station",
      "N1MM Logger mapping has no address or station",
      "N1MM Logger mapping has no address or station",
      "N1MM Logger mapping has no address or station"},
     {}, 0},
    {"an address of the wrong type",
     Mappings(R"({"Address": 19216812, "Station": 3})"),
     {"Expected String value but found Number around line 1",
      "N1MM Logger mapping has no address or station"},
     {}, 0},
};

TEST(CN1MMSettings, ReadsMappings) {
    for (const Case& c : kCases) configcase::Check(c);
}

TEST(CN1MMSettings, HostileValuesAreReportedOrIgnored) {
    configcase::CheckHostileValues("N1MMLogger", {"Address", "Station",
                                                  R"({"Address": $, "Station": 1})"});
}

TEST(CN1MMSettings, TheFirstMappingOfAnAddressWins) {
    configcase::Load(Mappings(R"({"Address": "10.0.0.1", "Station": 1},
                                 {"Address": "10.0.0.2", "Station": 2},
                                 {"Address": "10.0.0.1", "Station": 3})"));
    // The duplicate address still counts, so three mappings are kept, but lookups stop at the
    // first, giving station 1 rather than 3.
    ASSERT_EQ(theN1MMSettings.GetCount(), 3);
    EXPECT_EQ(theN1MMSettings.FindStation("10.0.0.1"), 1);
    EXPECT_EQ(theN1MMSettings.FindStation("10.0.0.2"), 2);
    // Addresses compare as text, exactly.
    EXPECT_EQ(theN1MMSettings.FindStation("10.0.0.01"), -1);
    // An empty address matches no mapping and gives -1, just like an unknown one.
    EXPECT_EQ(theN1MMSettings.FindStation(""), -1);
    EXPECT_EQ(theN1MMSettings.Find("10.0.0.3"), nullptr);
}

TEST(CN1MMMapping, KeepsTheLastNonNegativeLoggerAntenna) {
    configcase::Load(Mappings(R"({"Address": "10.0.0.1", "Station": 1})"));
    CN1MMMapping* mapping = theN1MMSettings.Find("10.0.0.1");
    ASSERT_NE(mapping, nullptr);
    // A fresh mapping reports -1 until an antenna is set.
    EXPECT_EQ(mapping->GetLoggerAntenna(), -1);
    mapping->SetLoggerAntenna(3);
    // Setting -1 is ignored, so 3 stays; 0 counts as non-negative and replaces it.
    mapping->SetLoggerAntenna(-1);
    EXPECT_EQ(mapping->GetLoggerAntenna(), 3);
    mapping->SetLoggerAntenna(0);
    EXPECT_EQ(mapping->GetLoggerAntenna(), 0);
}

}  // namespace
