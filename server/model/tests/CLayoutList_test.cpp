// Client layouts: reading, the read-time and post-load checks, the sharing of common buttons,
// the matrix for a frequency and the best layout for a client grid.
#include <gtest/gtest.h>

#include <string>

#include "server/model/CLayoutList.h"
#include "server/model/CRadioList.h"
#include "server/model/tests/ConfigCase.h"

namespace {

using configcase::Case;

// Antennas 5 and 7 (indices 0, 1), function 3 (position 1), radios 1/1 and 2/1.
std::string Layouts(const std::string& layouts) {
    // Antenna indices follow ID order rather than listed order, while function positions follow
    // listed order.
    return R"({"Antennas": [{"ID": 7}, {"ID": 5}],
               "Functions": [{"ID": 8, "Name": "Store"}, {"ID": 3, "Name": "RXTX"}],
               "Radios": [{"Station": 1, "Radio": 1}, {"Station": 2, "Radio": 1}],
               "Layout": [)" +
           layouts + "]}";
}

// One 2 x 3 layout whose only matrix holds the given buttons.
std::string Buttons(const std::string& buttons) {
    // Rows 2 and Columns 3 make the valid cells rows 0-1 and columns 0-2.
    return Layouts(R"({"Rows": 2, "Columns": 3, "Matrix": [{"Buttons": [)" + buttons + "]}]}");
}

// A button fits only when 0 <= Row < Rows and 0 <= Column < Columns. If Rows and Columns are left
// out, not even row 0 column 0 fits. A matrix's bounds are compared only when both are given. The
// count is not a line count: faults in several layouts give 1, whether they are found while
// reading or after loading. A button in a matrix without bounds is checked again in each matrix
// that receives it, so antenna 6 is reported twice.
const Case kCases[] = {
    {"antenna and function buttons",
     Buttons(R"({"Row": 0, "Column": 0, "Type": "Antenna", "ID": 5},
                {"Row": 1, "Column": 2, "Type": "Function", "ID": 3, "_comment": "ok"})"),
     {}, {}, 0},
    {"unknown keys; _comment only silent in buttons",
     Layouts(R"({"Rows": 1, "Columns": 1, "_comment": "a", "Matrix": [{"_comment": "b",
                 "Buttons": [{"Type": "Antenna", "ID": 5, "Colour": 1}]}]})"),
     {},
     {"Layout contains unknown item _comment", "Layout matrix contains unknown item _comment",
      "Layout buttons contains unknown item Colour"},
     0},
    {"button outside the grid",
     Buttons(R"({"Row": 2, "Column": 0, "Type": "Antenna", "ID": 5},
                {"Row": 0, "Column": 3, "Type": "Antenna", "ID": 5})"),
     {"Button at row 2 column 0 does not fit in layout",
      "Button at row 0 column 3 does not fit in layout"},
     {}, 1},
    {"negative row or column does not fit either",
     Buttons(R"({"Row": -1, "Column": 0, "Type": "Antenna", "ID": 5},
                {"Row": 0, "Column": -2, "Type": "Antenna", "ID": 5})"),
     {"Button at row -1 column 0 does not fit in layout",
      "Button at row 0 column -2 does not fit in layout"},
     {}, 1},
    {"without Rows and Columns no button fits",
     Layouts(R"({"Matrix": [{"Buttons": [{"Type": "Antenna", "ID": 5}]}]})"),
     {"Button at row 0 column 0 does not fit in layout"}, {}, 1},
    {"button without ID and without type",
     Buttons(R"({"Row": 1, "Column": 1})"),
     {"Button at row 1 column 1 does not have an ID",
      "Button at row 1 column 1 does not have a name"},
     {}, 1},
    {"a matrix with one bound is not checked against the other",
     Layouts(R"({"Rows": 1, "Columns": 1, "Matrix": [{"LowerFrequency": 7000},
                                                     {"UpperFrequency": 3000}]})"),
     {}, {}, 0},
    {"matrix with upper below lower",
     Layouts(R"({"Rows": 1, "Columns": 1,
                 "Matrix": [{"LowerFrequency": 14350, "UpperFrequency": 14000}]})"),
     {"Layout upper frequency 14000 is less than lower frequency 14350"}, {}, 1},
    {"several invalid layouts count once",
     Layouts(R"({"Matrix": [{"Buttons": [{"Type": "Antenna", "ID": 5}]}]},
                {"Matrix": [{"Buttons": [{"Type": "Antenna", "ID": 7}]}]})"),
     {"Button at row 0 column 0 does not fit in layout",
      "Button at row 0 column 0 does not fit in layout"},
     {}, 1},
    {"unknown antenna and function",
     Buttons(R"({"Row": 0, "Column": 0, "Type": "Antenna", "ID": 6},
                {"Row": 0, "Column": 1, "Type": "Function", "ID": 4})"),
     {"Layout contains unused antenna 6", "Layout contains unused function 4"}, {}, 1},
    {"the type is compared exactly",
     Buttons(R"({"Row": 0, "Column": 0, "Type": "antenna", "ID": 5})"),
     {"Layout button must be Function or Antenna"}, {}, 1},
    {"a bad common button is reported for every matrix that holds it",
     Layouts(R"({"Rows": 1, "Columns": 2, "Matrix": [
                   {"Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 6}]},
                   {"LowerFrequency": 1800, "UpperFrequency": 2000}]})"),
     {"Layout contains unused antenna 6", "Layout contains unused antenna 6"}, {}, 1},
    {"post-load faults in two layouts count once",
     Layouts(R"({"Rows": 1, "Columns": 1, "Matrix": [{"Buttons": [{"Type": "Antenna", "ID": 6}]}]},
                {"Rows": 1, "Columns": 1, "Matrix": [{"Buttons": [{"Type": "Function", "ID": 6}]}]})"),
     {"Layout contains unused antenna 6", "Layout contains unused function 6"}, {}, 1},
};

TEST(CLayoutList, ReadsAndChecksLayouts) {
    for (const Case& c : kCases) configcase::Check(c);
}

// Each listed key and each $ in the two templates is a place where CheckHostileValues puts its
// values. The last argument supplies antenna 1 and function 1 so that buttons have something to
// refer to.
TEST(CLayoutList, HostileValuesAreReportedOrIgnored) {
    configcase::CheckHostileValues(
        "Layout",
        {"Rows", "Columns", "Station", "Radio", "Matrix",
         R"({"Rows": 1, "Columns": 1, "Matrix": [{"LowerFrequency": $, "UpperFrequency": $,
                                                   "Buttons": $}]})",
         R"({"Rows": 9, "Columns": 9, "Matrix": [{"Buttons": [{"Row": $, "Column": $, "ID": $,
                                                               "Type": $}]}, {}]})"},
        R"("Antennas": [{"ID": 1}], "Functions": [{"ID": 1, "Name": "Store"}])");
}

// Antenna ID 7 resolves to antenna index 1, and function ID 3 resolves to its list position 1.
// GetTarget holds these resolved values, while GetID keeps the configured ID.
TEST(CLayoutList, ButtonsResolveToAntennaIndexAndFunctionPosition) {
    configcase::Load(Buttons(R"({"Row": 0, "Column": 0, "Type": "Antenna", "ID": 7},
                                {"Row": 0, "Column": 1, "Type": "Function", "ID": 3})"));
    ASSERT_EQ(theLayouts.GetCount(), 1);
    const CLayout& layout = *theLayouts.GetAt(0);
    EXPECT_EQ(layout.GetIndex(), 0);
    const auto& buttons = layout.GetMatrixAt(0).Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].GetKind(), CLayoutButton::kAntenna);
    EXPECT_EQ(buttons[0].GetTarget(), 1);
    EXPECT_EQ(buttons[1].GetKind(), CLayoutButton::kFunction);
    EXPECT_EQ(buttons[1].GetTarget(), 1);
}

// A matrix without bounds gives its buttons to every matrix that has both bounds. They are
// appended after that matrix's own buttons, in listing order, so matrix 0 ends as 7 then 8, 5. A
// giving matrix such as 1 keeps only its own button.
TEST(CLayoutList, CommonButtonsGoToEveryMatrixWithBothBounds) {
    configcase::Load(Layouts(R"({"Rows": 2, "Columns": 2, "Matrix": [
        {"LowerFrequency": 1800, "UpperFrequency": 2000,
         "Buttons": [{"Row": 1, "Column": 1, "Type": "Antenna", "ID": 7}]},
        {"Buttons": [{"Row": 0, "Column": 0, "Type": "Function", "ID": 8}]},
        {"LowerFrequency": 3500, "UpperFrequency": 3800},
        {"LowerFrequency": 7000},
        {"Buttons": [{"Row": 0, "Column": 1, "Type": "Antenna", "ID": 5}]}]})"));
    ASSERT_EQ(theLayouts.GetCount(), 1);
    const CLayout& layout = *theLayouts.GetAt(0);
    auto ids = [&](int m) {
        std::vector<int32_t> v;
        for (const CLayoutButton& b : layout.GetMatrixAt(m).Buttons()) v.push_back(b.GetID());
        return v;
    };
    EXPECT_EQ(ids(0), (std::vector<int32_t>{7, 8, 5}));
    EXPECT_EQ(ids(2), (std::vector<int32_t>{8, 5}));
    EXPECT_EQ(ids(3), std::vector<int32_t>{});   // only one bound: gives and gets nothing
    EXPECT_EQ(ids(1), std::vector<int32_t>{8});
}

// hint is a matrix index to try first, or -1 for none; expected is the index SelectMatrix returns.
struct MatrixCase {
    const char* name;
    int32_t frequency;
    int hint;
    int expected;
};

// Matrices 0: 1800-2000, 1: 3500-4000, 2: 3500-3800.
const MatrixCase kMatrixCases[] = {
    {"covering matrix", 1900, -1, 0},
    {"first covering one without a hint", 3600, -1, 1},
    {"a hint that still covers wins", 3600, 2, 2},
    {"a hint that no longer covers is dropped", 1900, 2, 0},
    {"a hint past the end is ignored", 1900, 9, 0},
    {"nearest edge below", 2600, -1, 0},
    {"nearest edge above", 3000, -1, 1},
    {"far above: the upper edge of the second", 10000, -1, 1},
};

// Without a hint the first covering matrix wins, so 3600 picks 1 over 2. Outside every range the
// nearest edge decides. 2600 is 600 above 2000 and 900 below 3500, giving 0. 3000 is 500 below
// 3500, giving 1, the first matrix with that edge. 10000 is 6000 above 4000 and 6200 above 3800,
// giving 1. A hint counts only while it covers the frequency and lies inside the list.
TEST(CLayout, SelectMatrixUsesHintCoverAndNearestEdge) {
    configcase::Load(Layouts(R"({"Rows": 1, "Columns": 1, "Matrix": [
        {"LowerFrequency": 1800, "UpperFrequency": 2000},
        {"LowerFrequency": 3500, "UpperFrequency": 4000},
        {"LowerFrequency": 3500, "UpperFrequency": 3800}]},
        {"Rows": 1, "Columns": 1})"));
    ASSERT_EQ(theLayouts.GetCount(), 2);
    for (const MatrixCase& c : kMatrixCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(theLayouts.GetAt(0)->SelectMatrix(c.frequency, c.hint), c.expected);
    }
    // A layout without matrices gives -1.
    EXPECT_EQ(theLayouts.GetAt(1)->SelectMatrix(14000, -1), -1);
}

// rows and columns describe the client grid passed to FindBest.
struct BestCase {
    const char* name;
    const char* layouts;   // rows x columns, station, radio
    int32_t rows, columns;
    int expected;          // index of the chosen layout, -1 for none
};

// For a 5 x 3 grid, a layout fits when neither dimension exceeds the grid. A fitting choice is
// never replaced by one that does not fit. A non-fitting choice gives way to any fitting one, or
// to a smaller non-fitting one. Among fitting ones, an exact match wins and a later exact match
// replaces an earlier one. A later layout matching the rows or the columns replaced an earlier
// fitting one in both orders shown. Without a match the larger is kept. Layouts for another
// station or radio are skipped.
const BestCase kBestCases[] = {
    {"rows match beats a smaller first",
     R"({"Rows": 4, "Columns": 3}, {"Rows": 5, "Columns": 2}, {"Rows": 6, "Columns": 3})", 5, 3,
     1},
    {"nothing fits: the first stays unless a later one is smaller",
     R"({"Rows": 6, "Columns": 3}, {"Rows": 7, "Columns": 4})", 5, 3, 0},
    {"nothing fits: a smaller one replaces",
     R"({"Rows": 7, "Columns": 4}, {"Rows": 6, "Columns": 3})", 5, 3, 1},
    {"a fitting one replaces one that does not fit",
     R"({"Rows": 9, "Columns": 9}, {"Rows": 1, "Columns": 1})", 5, 3, 1},
    {"exact match wins", R"({"Rows": 5, "Columns": 2}, {"Rows": 5, "Columns": 3})", 5, 3, 1},
    {"columns match when rows do not",
     R"({"Rows": 2, "Columns": 2}, {"Rows": 1, "Columns": 3})", 5, 3, 1},
    {"otherwise the larger", R"({"Rows": 1, "Columns": 1}, {"Rows": 2, "Columns": 2})", 5, 3, 1},
    {"matching columns replace a row match",
     R"({"Rows": 5, "Columns": 1}, {"Rows": 4, "Columns": 3})", 5, 3, 1},
    {"one that does not fit never replaces a fitting one",
     R"({"Rows": 5, "Columns": 3}, {"Rows": 9, "Columns": 9})", 5, 3, 0},
    {"a later exact match replaces an earlier one",
     R"({"Rows": 5, "Columns": 3}, {"Rows": 5, "Columns": 3, "Station": 1})", 5, 3, 1},
    {"a smaller one does not replace a fitting one",
     R"({"Rows": 2, "Columns": 2}, {"Rows": 1, "Columns": 1})", 5, 3, 0},
    {"other stations and radios are skipped",
     R"({"Rows": 1, "Columns": 1, "Station": 2}, {"Rows": 1, "Columns": 1, "Radio": 2},
        {"Rows": 1, "Columns": 1, "Station": 1, "Radio": 1})",
     5, 3, 2},
    {"no candidate", R"({"Rows": 1, "Columns": 1, "Station": 2})", 5, 3, -1},
};

TEST(CLayoutList, FindBestPrefersFittingMatchingAndLargerLayouts) {
    for (const BestCase& c : kBestCases) {
        SCOPED_TRACE(c.name);
        const testsupport::LoadResult r = configcase::Load(Layouts(c.layouts));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        // The first argument is a radio position; 0 is the first radio record, station 1 radio 1.
        const CLayout* best = theLayouts.FindBest(0, c.rows, c.columns);
        EXPECT_EQ(best, c.expected < 0 ? nullptr : theLayouts.GetAt(c.expected));
    }
    EXPECT_EQ(theLayouts.FindBest(7, 5, 3), nullptr);   // no such radio position
}

}  // namespace
