// Antenna templates: reading, the nameless template, and the choice of the range for a
// frequency.
#include <gtest/gtest.h>

#include <string>

#include "server/model/CAntennaList.h"
#include "server/model/CAntennaTemplateList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Builds a configuration with one radio and the given templates; the Antennas section is added
// only when antennas are passed.
std::string Templates(const std::string& templates, const std::string& antennas = "") {
    return std::string("{") + configcase::kOneRadio + R"(, "Templates": [)" + templates + "]" +
           (antennas.empty() ? "" : R"(, "Antennas": [)" + antennas + "]") + "}";
}

// A template without a name logs its message but does not raise the error count; only an antenna
// that then finds no template counts as an error. A top-level _comment is silent, but the same key
// inside an Info range is reported as an unknown item.
const Case kCases[] = {
    {"comment at the top is silent", Templates(R"({"Name": "A", "_comment": "the big one"})"), {}, {}, 0},
    {"unknown key", Templates(R"({"Name": "A", "Gain": 7})"), {}, {"Antenna Template contains unknown item Gain"}, 0},
    {"comment inside a range is reported",
     Templates(R"({"Name": "A", "Info": [{"LowerFrequency": 1, "_comment": "40 m"}]})"), {},
     {"Antenna Template info contains unknown item _comment"}, 0},
    {"no name is dropped but not counted", Templates(R"({"Model": "X"})"), {"Antenna template has no name"}, {}, 0},
    {"a name that is not a string", Templates(R"({"Name": 5})"),
     {"Expected String value but found Number around line 1", "Antenna template has no name"}, {}, 0},
    {"antennas do not find a dropped template", Templates(R"({"Model": "X"})", R"({"ID": 1, "Template": "X"})"),
     {"Antenna template has no name", "No template found for antenna X"}, {}, 1},
    {"the section must be an array", R"({"Radios": [{}], "Templates": {"Name": "A"}})",
     {"Expected Array but found Object around line 1"}, {}, 0},
};

TEST(CAntennaTemplate, ReadingAndNamelessTemplates) {
    for (const Case& c : kCases) configcase::Check(c);
}

TEST(CAntennaTemplate, FindsTheRangeThatCoversOrIsNearest) {
    // Yagi's Info holds an empty object and a bare number between its two ranges; both are
    // skipped, so only two ranges are read. Unbounded's first range has no frequencies at all.
    const auto r = configcase::Load(Templates(R"(
        {"Name": "Yagi", "Info": [{"LowerFrequency": 14000, "UpperFrequency": 14350},
                                  {}, 7,
                                  {"LowerFrequency": 21000, "UpperFrequency": 21450}]},
        {"Name": "Bare"},
        {"Name": "Unbounded", "Info": [{"Elements": 2}, {"LowerFrequency": 3500, "UpperFrequency": 3800}]})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    const CAntennaTemplate* yagi = theTemplates.FindByName("Yagi");
    ASSERT_NE(yagi, nullptr);
    EXPECT_EQ(yagi->GetInfoCount(), 2) << "elements without members are skipped";
    struct Case {
        const CAntennaTemplate* t;
        int32_t frequency;
        int range;
    };
    // A frequency inside a range, edges included, picks that range. Otherwise the nearest edge
    // wins, a tie goes to the earlier range, and a template without ranges gives -1. Example:
    // 18000 is 3650 above 14350 and 3000 below 21000, so range 1 is chosen.
    const Case cases[] = {
        {yagi, 14100, 0}, {yagi, 14350, 0}, {yagi, 21000, 1},
        {yagi, 18000, 1},    // 3650 from 14350, 3000 from 21000
        {yagi, 17675, 0},    // 3325 from both: the earlier range
        {yagi, 0, 0},
        {theTemplates.FindByName("Bare"), 14000, -1},
        {theTemplates.FindByName("Unbounded"), 100, 0},    // its edges at -1 are nearest
        {theTemplates.FindByName("Unbounded"), 3600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        ASSERT_NE(c.t, nullptr);
        EXPECT_EQ(c.t->FindInfo(c.frequency), c.range);
    }
}

// Two templates share the name A. Lookup returns the first in file order and matches the name
// exactly, so a change of case or a trailing space finds nothing.
TEST(CAntennaTemplate, TheFirstOfTwoTemplatesWithOneNameIsFound) {
    const auto r = configcase::Load(Templates(R"({"Name": "A", "Model": "first"}, {"Name": "A", "Model": "second"})"));
    ASSERT_EQ(r.errors, 0) << r.Dump();
    ASSERT_NE(theTemplates.FindByName("A"), nullptr);
    EXPECT_EQ(theTemplates.FindByName("A")->GetModel(), std::optional<std::string>("first"));
    EXPECT_EQ(theTemplates.FindByName("a"), nullptr);
    EXPECT_EQ(theTemplates.FindByName("A "), nullptr);
}

}  // namespace
