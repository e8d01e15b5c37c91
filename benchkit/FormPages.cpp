/*
 * Describes each form page and works the cells of its grid over SwitchTables. Every GridCells read
 * and write goes through Cell, which refuses cells out of range and, on triangle pages, above the
 * diagonal, so FillAll and Identity never touch a cell that does not exist.
 */
#include "benchkit/FormPages.h"

namespace benchkit {

// Indexed by FormPage, so the rows follow the enum's order.
const PageInfo kPageInfo[kPageCount] = {
    {12784, "&Antennas", "Show the antennas", "Antennas", "", "", "", 0, 0, false, false, false, 0, 0},
    {12782, "&Conflicts", "Show the conflicts table", "Conflicts", "", "Antenna", "Conflicting Antennas",
     64, 64, true, true, true, 3400, 2040},
    {12780, "&Inhibits", "Show the inhibits table", "Inhibits", "", "Station", "Inhibited Stations",
     6, 6, false, false, false, 380, 300},
    {12783, "&Fast", "Show the fast switching table", "Fast", "", "Antenna", "Fast switch Antennas",
     64, 64, true, true, true, 3400, 2040},
    {12781, "&Relays", "Show the relays table", "Relays", "Station", "Antenna", "Relays",
     64, 64, false, true, false, 3400, 2040},
    {12791, "St&ations", "Show the Station Setup", "Stations", "", "RX Delay", "", 0, 0, false, false,
     false, 0, 0},
    {12795, "Set &on Transmit", "", "Set on Transmit", "", "Station", "Relays", 6, 64, false, true,
     false, 3400, 300},
    {12796, "Reset o&n Transmit", "", "Reset on Transmit", "", "Station", "Relays", 6, 64, false, true,
     false, 3400, 300},
    {12797, "Alternates", "", "Alternates", "", "Station", "Stations which will use their alternate antenna",
     6, 6, false, false, false, 380, 300},
};

bool GridCells::Exists(int r, int c) const {
    if (r < 0 || c < 0 || r >= Rows() || c >= Cols()) return false;
    // Example on the Conflicts page: (3, 2) exists, (2, 3) does not.
    return !kPageInfo[m_page].triangle || c <= r;
}

uint8_t* GridCells::Cell(int r, int c) const {
    if (!Exists(r, c)) return nullptr;
    switch (m_page) {
    case kConflictsPage: return &m_t.m_conflicts[r][c];
    case kInhibitsPage: return &m_t.m_inhibits[r][c];
    case kFastPage: return &m_t.m_fast[r][c];
    // On the Relays page rows are antennas and columns are relays of the chosen station.
    case kRelaysPage: return &m_t.m_relays[m_station][r][c];
    case kSetOnTransmitPage: return &m_t.m_setOnTransmit[r][c];
    case kResetOnTransmitPage: return &m_t.m_resetOnTransmit[r][c];
    case kAlternatesPage: return &m_t.m_alternates[r][c];
    default: return nullptr;
    }
}

bool GridCells::Get(int r, int c) const {
    const uint8_t* p = Cell(r, c);
    // Only a byte of exactly 1 reads as on.
    return p && *p == 1;
}

void GridCells::Set(int r, int c, bool on) const {
    if (uint8_t* p = Cell(r, c)) *p = on ? 1 : 0;
}

void GridCells::Toggle(int r, int c) const { Set(r, c, !Get(r, c)); }

void GridCells::FillAll(bool on) const {
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c) Set(r, c, on);
}

void GridCells::Identity() const {
    if (!kPageInfo[m_page].identity) return;
    // Example: Conflicts sets [0][0] to [62][62] and clears [63][63]; Fast sets all 64 diagonal
    // cells. Cells below the diagonal are cleared on both.
    const int lastDiagonal = m_page == kConflictsPage ? kAntennas - 2 : kAntennas - 1;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c <= r; ++c) Set(r, c, c == r && r <= lastDiagonal);
}

long DelayFromText(const std::string& text) {
    long value = 0;
    // At most 9 digits, so the value stays under 10^9: "12a4" gives 12, "abc" gives 0.
    for (size_t i = 0; i < text.size() && i < 9; ++i) {
        if (text[i] < '0' || text[i] > '9') break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace benchkit
