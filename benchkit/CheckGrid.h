// One table page's grid of check boxes, drawn as one window instead of thousands of native
// check boxes: cell (r, c) has its box at x 50c+70 and y 30r+10 of the grid (the form places
// the grid at y 100), labelled c+1; row labels r+1 at x 20 and, on the wide pages, at x 3290.
// A click on a box or Space on the focused cell toggles it; the arrow keys, Home and End move
// the focus. The cells are the document's table bytes (GridCells), read at every paint.
//
// Threads: user-interface thread only.
#pragma once

#include "benchkit/FormPages.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>

class CheckGrid : public wxWindow {
public:
    /// cells gives the current document's cells of the page; changed is called after every
    /// change made here.
    CheckGrid(wxWindow* parent, const wxPoint& pos, int page,
              std::function<benchkit::GridCells()> cells, std::function<void()> changed);

    /// The grid's size for its page.
    static wxSize SizeFor(int page);
    /// The cell whose box holds the grid point; false between boxes.
    bool CellAt(const wxPoint& p, int& r, int& c) const;
    /// What a click at p does (the mouse handler calls it).
    bool ClickAt(const wxPoint& p);
    /// What a key does (the key handler calls it); false for keys the grid does not use.
    bool HandleKey(int keyCode);
    int FocusRow() const { return m_row; }
    int FocusCol() const { return m_col; }
    /// Paints the cells, labels and focus that lie in area (grid coordinates).
    void PaintArea(wxDC& dc, const wxRect& area);

private:
    void OnPaint(wxPaintEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnKeyDown(wxKeyEvent&);
    void OnFocus(wxFocusEvent&);
    void RefreshCell(int r, int c);
    void ShowFocus();
    wxRect BoxRect(int r, int c) const;

    /// The check box of one state, drawn once by the renderer and then copied for every cell.
    const wxBitmap& BoxImage(bool checked);

    int m_page;
    wxBitmap m_boxImages[2];
    std::function<benchkit::GridCells()> m_cells;
    std::function<void()> m_changed;
    int m_row = 0, m_col = 0;
};
