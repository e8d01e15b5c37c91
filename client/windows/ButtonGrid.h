// Public. A grid of owner-drawn buttons in one window: each cell shows the faces of a Button of
// one style (ButtonFaces: normal, rollover, pressed, kept per state pair), at a place the owner
// lays out with spacers (AddCell) in the window's sizer. Changed cells are shown on their own
// (RepaintChanged), the rest of the window untouched; the window follows the pointer over the
// cells (rollover under it, pressed while the left button that went down on a cell is held
// over it) and tells which cell is at a point. A cell with an empty label is blank and takes no
// presses. The owner binds the mouse events it needs on the window and finds their cell with
// CellAt; the window takes no focus. One window instead of a button window per cell: the
// toolkit's paint, idle and event passes then visit one window, however many cells there are.
// User-interface thread only.
#pragma once

#include <wx/sizer.h>
#include <wx/window.h>

#include <vector>

#include "client/windows/Button.h"

class ButtonGrid : public wxWindow {
public:
    /// `cells` cells, blank, in the style's starting states (0 where the style has an
    /// "Unavailable" role, else 1). The style is the owner's and must outlive the window.
    ButtonGrid(wxWindow* parent, const ButtonStyle& style, int cells);

    /// The most changed cells drawn at once rather than repainted (each is a picture sent to
    /// the display on its own; a repaint sends one picture of the box around them all, after
    /// the toolkit's pass over its windows, which costs about as much as a dozen or two cells).
    static constexpr size_t kMostDrawnAtOnce = 16;

    int Count() const { return static_cast<int>(m_cells.size()); }
    /// Adds the place of a cell to a sizer of the window's own: a spacer of the style's size.
    void AddCell(wxSizer* sizer, int index);

    /// Shows a cell's label and states. Its images are redrawn only when its look changed; its
    /// rectangle is repainted at the next RepaintChanged.
    void SetCell(int index, const wxString& label, int tx, int rx);
    /// Shows the cells changed since the last call. A few cells on a window that is shown and
    /// not frozen are drawn at once, straight onto it, without a repaint of the window (which
    /// costs the toolkit a pass over its windows and a picture of the whole box around what
    /// changed). More cells, or a window that cannot be drawn on now, have the box around them
    /// repainted, at once when the window is shown and not frozen.
    void RepaintChanged();
    /// Takes a changed style or window colour into every cell and repaints the window.
    void ApplyStyle();

    const wxString& Label(int index) const { return m_cells[index].label; }
    int TxState(int index) const { return m_cells[index].tx; }
    int RxState(int index) const { return m_cells[index].rx; }
    /// A cell with a label: it follows the pointer and takes presses.
    bool IsCellEnabled(int index) const { return !m_cells[index].label.empty(); }
    const ButtonFaces& Faces(int index) const { return m_cells[index].faces; }
    /// The cell's rectangle in the window, as the sizer placed it.
    const wxRect& CellRect(int index) const { return m_cells[index].rect; }
    /// The enabled cell at a point of the window; -1 in a gap, on a blank cell or outside.
    int CellAt(const wxPoint& point) const;
    /// How many cell images the window has drawn, in repaints and at once.
    unsigned long CellsDrawn() const { return m_cellsDrawn; }

    bool Layout() override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    struct Cell {
        wxString label;
        int tx = 0;
        int rx = 0;
        ButtonFaces faces;
        wxSizerItem* place = nullptr;
        wxRect rect;
    };

    /// The face a cell shows now, for the pointer.
    const wxBitmap& Shown(int index) const;
    /// Redraws a cell's images when its look changed; true when they did.
    bool Redraw(Cell& cell);
    void RefreshCell(int index);
    /// Draws the cells' faces onto the window now; false when it cannot.
    bool DrawNow(const std::vector<int>& cells);
#ifdef __WXGTK3__
    /// Draws the cells' faces onto a GTK drawing context of the window, counting them.
    void DrawCells(cairo_t* cr, const std::vector<int>& cells);
#endif
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxDECLARE_EVENT_TABLE();

    const ButtonStyle& m_style;
    std::vector<Cell> m_cells;
    wxSize m_cellSize;                 // the style's size the spacers have
    std::vector<int> m_changedCells;   // changed since they were last shown
    wxRect m_changed;                  // the box around them
    unsigned long m_cellsDrawn = 0;
    wxBitmap m_backdrop;               // the window's colour at its size, for what no cell covers
    wxColour m_backdropColour;
    int m_hover = -1;                  // the enabled cell under the pointer
    int m_down = -1;                   // the cell the left button went down on, while held
};
