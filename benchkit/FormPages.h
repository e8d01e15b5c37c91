// The nine pages of Benchkit's form view and the cells of its table grids, apart from any
// window: which table a page shows, its captions and scroll size, which cells exist (the
// triangles of the conflict and fast tables), and the All, None and Identity fills. No wx here.
#pragma once

#include "benchkit/SwitchTables.h"

#include <cstdint>
#include <string>

namespace benchkit {

enum FormPage {
    kAntennasPage = 0,
    kConflictsPage,
    kInhibitsPage,
    kFastPage,
    kRelaysPage,
    kStationsPage,
    kSetOnTransmitPage,
    kResetOnTransmitPage,
    kAlternatesPage,
    kPageCount
};

struct PageInfo {
    int menuId;                  // the View menu item (resource number less 20000)
    const char* menuLabel;
    const char* statusText;      // "" for none
    const char* title;
    const char* stationCaption;
    const char* rowCaption;
    const char* columnCaption;
    int rows, cols;              // 0 on the pages without a grid
    bool triangle;               // row r has the columns 0 to r
    bool rightLabels;            // a second column of row labels right of the grid
    bool identity;               // the Identity button is shown
    int scrollWidth, scrollHeight;   // 0: the scroll size stays as it was
};

extern const PageInfo kPageInfo[kPageCount];

/// Grid geometry of the form view, in the view's coordinates (pixels).
struct GridGeometry {
    static constexpr int kCellLeft = 70, kCellWidth = 50, kBoxWidth = 40;
    static constexpr int kCellTop = 110, kCellHeight = 30, kBoxHeight = 15;
    static constexpr int kLeftLabelX = 20, kRightLabelX = 3290;
};

/// The cells of one grid page over a document's tables. The Relays page shows the relays of
/// the given station (0 to 5).
class GridCells {
public:
    GridCells(SwitchTables& tables, int page, int relayStation = 0)
        : m_t(tables), m_page(page), m_station(relayStation) {}
    int Rows() const { return kPageInfo[m_page].rows; }
    int Cols() const { return kPageInfo[m_page].cols; }
    bool Exists(int r, int c) const;
    /// The cell's byte; null for a cell that does not exist.
    uint8_t* Cell(int r, int c) const;
    bool Get(int r, int c) const;
    void Set(int r, int c, bool on) const;
    void Toggle(int r, int c) const;
    void FillAll(bool on) const;
    /// Conflicts and Fast pages: below the diagonal cleared, the diagonal set ([63][63] only
    /// on the Fast page).
    void Identity() const;

private:
    SwitchTables& m_t;
    int m_page;
    int m_station;
};

/// A delay typed into an edit: at most its first 9 characters, as a number (digits only; it
/// stops at anything else).
long DelayFromText(const std::string& text);

}  // namespace benchkit
