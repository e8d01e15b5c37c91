// The grid pages over the document's tables: which cells exist, where they land, the fills, and
// the delay texts.
#include "benchkit/FormPages.h"

#include <gtest/gtest.h>

namespace benchkit {
namespace {

// Each grid page, given station index 2, must point at its own table; the relays page picks
// m_relays[2], and Toggle must flip the cell it points at.
TEST(FormPages, EachGridPageReachesItsOwnTable) {
    struct Case { int page; int r, c; uint8_t* (*where)(SwitchTables&); };
    const Case cases[] = {
        {kConflictsPage, 5, 2, [](SwitchTables& t) { return &t.m_conflicts[5][2]; }},
        {kInhibitsPage, 5, 0, [](SwitchTables& t) { return &t.m_inhibits[5][0]; }},
        {kFastPage, 63, 63, [](SwitchTables& t) { return &t.m_fast[63][63]; }},
        {kRelaysPage, 10, 40, [](SwitchTables& t) { return &t.m_relays[2][10][40]; }},
        {kSetOnTransmitPage, 5, 63, [](SwitchTables& t) { return &t.m_setOnTransmit[5][63]; }},
        {kResetOnTransmitPage, 0, 1, [](SwitchTables& t) { return &t.m_resetOnTransmit[0][1]; }},
        {kAlternatesPage, 2, 3, [](SwitchTables& t) { return &t.m_alternates[2][3]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kPageInfo[c.page].title);
        SwitchTables t;
        GridCells cells(t, c.page, 2);
        EXPECT_EQ(cells.Cell(c.r, c.c), c.where(t));
        const bool before = cells.Get(c.r, c.c);
        cells.Toggle(c.r, c.c);
        EXPECT_EQ(*c.where(t), before ? 0 : 1);
    }
}

// Cells off the page are null: the conflicts upper triangle (column above row), row 6 on the
// six-station pages, a negative row, and any cell of the antennas page, which has no grid; Set on
// such a cell writes nothing.
TEST(FormPages, CellsOutsideThePageDoNotExist) {
    SwitchTables t;
    EXPECT_EQ(GridCells(t, kConflictsPage).Cell(2, 3), nullptr);   // upper triangle
    EXPECT_EQ(GridCells(t, kInhibitsPage).Cell(6, 0), nullptr);
    EXPECT_EQ(GridCells(t, kSetOnTransmitPage).Cell(6, 0), nullptr);
    EXPECT_EQ(GridCells(t, kRelaysPage).Cell(-1, 0), nullptr);
    EXPECT_EQ(GridCells(t, kAntennasPage).Cell(0, 0), nullptr);
    GridCells(t, kConflictsPage).Set(2, 3, true);   // ignored
    EXPECT_EQ(t.m_conflicts[2][3], 0);
}

// On the conflicts page FillAll reaches only the lower triangle, and Identity clears it except for
// the diagonal, yet leaves [63][63] at 0 while the fast page's Identity sets it; the relays page
// fills only its own station.
TEST(FormPages, AllNoneAndIdentityFillTheShownCellsOnly) {
    SwitchTables t;
    GridCells conflicts(t, kConflictsPage);
    conflicts.FillAll(true);
    EXPECT_EQ(t.m_conflicts[63][0], 1);
    EXPECT_EQ(t.m_conflicts[0][63], 0);   // the upper triangle is never touched
    conflicts.Identity();
    EXPECT_EQ(t.m_conflicts[63][0], 0);
    EXPECT_EQ(t.m_conflicts[62][62], 1);
    EXPECT_EQ(t.m_conflicts[63][63], 0);
    GridCells fast(t, kFastPage);
    fast.FillAll(false);
    fast.Identity();
    EXPECT_EQ(t.m_fast[63][63], 1);
    EXPECT_EQ(t.m_fast[1][0], 0);
    GridCells relays(t, kRelaysPage, 3);
    relays.FillAll(true);
    EXPECT_EQ(t.m_relays[3][63][63], 1);
    EXPECT_EQ(t.m_relays[2][0][0], 0);
}

// Reading stops at the first non-digit and keeps at most nine digits: "12x4" gives 12, fourteen
// nines give 999999999, and "" gives 0.
TEST(FormPages, DelayTextReadsAtMostNineDigits) {
    EXPECT_EQ(DelayFromText(""), 0);
    EXPECT_EQ(DelayFromText("150"), 150);
    EXPECT_EQ(DelayFromText("12345"), 12345);
    EXPECT_EQ(DelayFromText("99999999999999"), 999999999);
    EXPECT_EQ(DelayFromText("12x4"), 12);
}

}  // namespace
}  // namespace benchkit
