/*
 * Draws one page's table as a single window of check-box images and turns clicks and keys into
 * toggles and focus moves. Each paint, click and key calls the cells function anew, so the grid
 * shows the current document's bytes, and each toggle then calls changed. Only the boxes an action
 * touches are invalidated, through RefreshCell, and PaintArea redraws just the invalid area. The
 * two box images are rendered once and reused for every cell.
 */
#include "benchkit/CheckGrid.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>

#include <vector>

using benchkit::GridGeometry;
using benchkit::kPageInfo;

namespace {

// Grid coordinates: the form puts the grid at y 100, so a cell's y is 30r+10 here.
const int kTop = GridGeometry::kCellTop - 100;
// Side of the rendered check box, centred vertically in the box; the column label starts 3 pixels
// to its right.
const int kCheckSize = 13;

}  // namespace

CheckGrid::CheckGrid(wxWindow* parent, const wxPoint& pos, int page,
                     std::function<benchkit::GridCells()> cells, std::function<void()> changed)
    : wxWindow(parent, wxID_ANY, pos, SizeFor(page), wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_page(page), m_cells(std::move(cells)), m_changed(std::move(changed)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
    Bind(wxEVT_PAINT, &CheckGrid::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CheckGrid::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CheckGrid::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CheckGrid::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CheckGrid::OnFocus, this);
}

wxSize CheckGrid::SizeFor(int page) {
    const auto& info = kPageInfo[page];
    // Wide pages end 70 pixels past the right row labels; the others end at the last column's cell
    // edge.
    const int width = info.rightLabels ? GridGeometry::kRightLabelX + 70
                                       : GridGeometry::kCellLeft + GridGeometry::kCellWidth * info.cols;
    return wxSize(width, kTop + GridGeometry::kCellHeight * info.rows + 10);
}

wxRect CheckGrid::BoxRect(int r, int c) const {
    return wxRect(GridGeometry::kCellLeft + GridGeometry::kCellWidth * c, kTop + GridGeometry::kCellHeight * r,
                  GridGeometry::kBoxWidth, GridGeometry::kBoxHeight);
}

bool CheckGrid::CellAt(const wxPoint& p, int& r, int& c) const {
    const int x = p.x - GridGeometry::kCellLeft, y = p.y - kTop;
    // Integer division truncates toward zero, so without this test a point just left of or above
    // the first box would land in cell 0.
    if (x < 0 || y < 0) return false;
    c = x / GridGeometry::kCellWidth;
    r = y / GridGeometry::kCellHeight;
    // Points in the gap after a box are rejected; r and c are still set then. For example, with a
    // cell width of 50 and kCellLeft 70, x 175 gives column 2 at offset 5.
    if (x % GridGeometry::kCellWidth >= GridGeometry::kBoxWidth || y % GridGeometry::kCellHeight >= GridGeometry::kBoxHeight)
        return false;
    return m_cells().Exists(r, c);
}

bool CheckGrid::ClickAt(const wxPoint& p) {
    int r, c;
    if (!CellAt(p, r, c)) return false;
    // The old focus cell is refreshed too, so its focus rectangle is erased.
    const int oldRow = m_row, oldCol = m_col;
    m_row = r;
    m_col = c;
    m_cells().Toggle(r, c);
    RefreshCell(oldRow, oldCol);
    RefreshCell(r, c);
    if (m_changed) m_changed();
    return true;
}

bool CheckGrid::HandleKey(int keyCode) {
    const auto cells = m_cells();
    int r = m_row, c = m_col;
    switch (keyCode) {
    // Space toggles the focused cell without moving the focus.
    case WXK_SPACE:
        cells.Toggle(r, c);
        RefreshCell(r, c);
        if (m_changed) m_changed();
        return true;
    case WXK_LEFT: --c; break;
    case WXK_RIGHT: ++c; break;
    case WXK_UP: --r; break;
    case WXK_DOWN: ++r; break;
    case WXK_HOME: c = 0; break;
    // On triangle pages a row's last cell is its diagonal cell, column r.
    case WXK_END: c = kPageInfo[m_page].triangle ? r : cells.Cols() - 1; break;
    default: return false;
    }
    // Moving up from (3, 3) gives (2, 3), which lies outside the triangle, so the column is pulled
    // back to 2.
    if (kPageInfo[m_page].triangle && r >= 0 && r < cells.Rows() && c > r) c = r;   // stay in the triangle
    // Returning true keeps an edge key from being skipped on to the parent.
    if (!cells.Exists(r, c)) return true;   // at an edge: the key is used up, nothing moves
    RefreshCell(m_row, m_col);
    m_row = r;
    m_col = c;
    RefreshCell(r, c);
    ShowFocus();
    return true;
}

void CheckGrid::ShowFocus() {
    // Scroll the form so that the focused box is in view.
    auto* form = dynamic_cast<wxScrolledWindow*>(GetParent());
    if (!form) return;
    int ux = 1, uy = 1, vx = 0, vy = 0;
    form->GetScrollPixelsPerUnit(&ux, &uy);
    if (ux <= 0 || uy <= 0) return;
    form->GetViewStart(&vx, &vy);
    const wxSize client = form->GetClientSize();
    wxRect box = BoxRect(m_row, m_col);
    // GetPosition is in scrolled client coordinates; adding the view start in pixels turns the box
    // into form virtual coordinates.
    box.Offset(GetPosition() + wxPoint(vx * ux, vy * uy));   // form's virtual coordinates
    int nx = vx * ux, ny = vy * uy;
    // The margins keep the row labels (70 left) and some room (30 above, 20 right and below) in
    // view with the box.
    if (box.GetLeft() - 70 < nx) nx = box.GetLeft() - 70;
    if (box.GetRight() + 20 > nx + client.x) nx = box.GetRight() + 20 - client.x;
    if (box.GetTop() - 30 < ny) ny = box.GetTop() - 30;
    if (box.GetBottom() + 20 > ny + client.y) ny = box.GetBottom() + 20 - client.y;
    // Scroll takes scroll units, so the pixel target is divided down and kept at 0 or above.
    if (nx != vx * ux || ny != vy * uy) form->Scroll(std::max(0, nx / ux), std::max(0, ny / uy));
}

void CheckGrid::RefreshCell(int r, int c) {
    wxRect box = BoxRect(r, c);
    // Inflated so that the focus rectangle, drawn on the box edge, is fully repainted; no
    // background erase, as PaintArea clears the area itself.
    box.Inflate(2);
    RefreshRect(box, false);
}

const wxBitmap& CheckGrid::BoxImage(bool checked) {
    wxBitmap& image = m_boxImages[checked ? 1 : 0];
    // Rendered lazily on the button-face colour, once per state.
    if (!image.IsOk()) {
        image.Create(kCheckSize, kCheckSize);
        wxMemoryDC dc(image);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
        wxRendererNative::Get().DrawCheckBox(this, dc, wxRect(0, 0, kCheckSize, kCheckSize),
                                             checked ? int(wxCONTROL_CHECKED) : 0);
    }
    return image;
}

void CheckGrid::PaintArea(wxDC& dc, const wxRect& area) {
    const auto cells = m_cells();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    // Clipping makes Clear and the drawing touch only the requested area.
    dc.SetClippingRegion(area);
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    const int rows = cells.Rows(), cols = cells.Cols();
    // Only rows and columns that meet the area are drawn: with kTop 10 and cell height 30, an area
    // from y 65 to 124 gives rows 1 to 3.
    const int r0 = std::max(0, (area.GetTop() - kTop) / GridGeometry::kCellHeight);
    const int r1 = std::min(rows - 1, (area.GetBottom() - kTop) / GridGeometry::kCellHeight);
    const int c0 = std::max(0, (area.GetLeft() - GridGeometry::kCellLeft) / GridGeometry::kCellWidth);
    const int c1 = std::min(cols - 1, (area.GetRight() - GridGeometry::kCellLeft) / GridGeometry::kCellWidth);
    wxRendererNative& renderer = wxRendererNative::Get();
    const bool focused = HasFocus();
    std::vector<wxString> columnLabels;
    for (int c = 0; c < cols; ++c) columnLabels.push_back(wxString::Format("%d", c + 1));
    for (int r = r0; r <= r1; ++r) {
        const int y = kTop + GridGeometry::kCellHeight * r;
        const wxString label = wxString::Format("%d", r + 1);
        dc.DrawText(label, GridGeometry::kLeftLabelX, y);
        if (kPageInfo[m_page].rightLabels) dc.DrawText(label, GridGeometry::kRightLabelX, y);
        for (int c = c0; c <= c1; ++c) {
            if (!cells.Exists(r, c)) continue;
            const wxRect box = BoxRect(r, c);
            const wxRect check(box.x, box.y + (box.height - kCheckSize) / 2, kCheckSize, kCheckSize);
            dc.DrawBitmap(BoxImage(cells.Get(r, c)), check.GetTopLeft());
            dc.DrawText(columnLabels[size_t(c)], box.x + kCheckSize + 3, box.y);
            // The focus rectangle shows only while the grid has focus; OnFocus repaints the cell
            // when that changes.
            if (focused && r == m_row && c == m_col) renderer.DrawFocusRect(this, dc, box);
        }
    }
    dc.DestroyClippingRegion();
}

void CheckGrid::OnPaint(wxPaintEvent&) {
    // Buffered drawing over the wxBG_STYLE_PAINT background avoids flicker.
    wxAutoBufferedPaintDC dc(this);
    PaintArea(dc, GetUpdateRegion().GetBox());
}

void CheckGrid::OnLeftDown(wxMouseEvent& e) {
    // Taking focus first lets the keys work on the clicked cell afterwards.
    SetFocus();
    ClickAt(e.GetPosition());
}

void CheckGrid::OnKeyDown(wxKeyEvent& e) {
    // The window asks for all keys (wxWANTS_CHARS), so Tab must move the focus to the next control
    // here.
    if (e.GetKeyCode() == WXK_TAB) {
        Navigate(e.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    if (!HandleKey(e.GetKeyCode())) e.Skip();
}

void CheckGrid::OnFocus(wxFocusEvent& e) {
    RefreshCell(m_row, m_col);
    // Skipped so that the default focus handling still runs.
    e.Skip();
}
