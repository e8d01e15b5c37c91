#include "client/windows/ButtonGrid.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/utils.h>

#include <algorithm>

#include "client/shell/GtkFunction.h"

wxBEGIN_EVENT_TABLE(ButtonGrid, wxWindow)
    EVT_PAINT(ButtonGrid::OnPaint)
    EVT_LEFT_DOWN(ButtonGrid::OnMouse)
    EVT_LEFT_UP(ButtonGrid::OnMouse)
    EVT_LEFT_DCLICK(ButtonGrid::OnMouse)
    EVT_MOTION(ButtonGrid::OnMouse)
    EVT_ENTER_WINDOW(ButtonGrid::OnMouse)
    EVT_LEAVE_WINDOW(ButtonGrid::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(ButtonGrid::OnCaptureLost)
wxEND_EVENT_TABLE()

ButtonGrid::ButtonGrid(wxWindow* parent, const ButtonStyle& style, int cells)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_style(style),
      m_cells(static_cast<size_t>(std::max(cells, 0))),
      m_cellSize(style.width, style.height) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int state = style.HasRole(0) ? 0 : 1;
    for (Cell& cell : m_cells) {
        cell.tx = cell.rx = state;
        Redraw(cell);
    }
}

void ButtonGrid::AddCell(wxSizer* sizer, int index) {
    m_cells[index].place = sizer->Add(m_cellSize.x, m_cellSize.y);
}

bool ButtonGrid::Redraw(Cell& cell) {
    return cell.faces.Update(m_style, cell.label, cell.tx, cell.rx,
                             GetParent()->GetBackgroundColour());
}

void ButtonGrid::SetCell(int index, const wxString& label, int tx, int rx) {
    Cell& cell = m_cells[index];
    cell.label = label;
    cell.tx = tx;
    cell.rx = rx;
    if (cell.label.empty()) {
        if (m_hover == index) m_hover = -1;
        if (m_down == index) m_down = -1;
    }
    if (Redraw(cell) && !cell.rect.IsEmpty()) {
        if (m_changedCells.empty()) m_changed = cell.rect;
        m_changed.Union(cell.rect);
        m_changedCells.push_back(index);
    }
}

void ButtonGrid::RepaintChanged() {
    if (m_changedCells.empty()) return;
    if (m_changedCells.size() > kMostDrawnAtOnce || !DrawNow(m_changedCells)) {
        RefreshRect(m_changed, false);
        // Painted now rather than at the toolkit's next frame, up to a frame later.
        if (!IsFrozen() && IsShownOnScreen()) Update();
    }
    m_changedCells.clear();
}

bool ButtonGrid::DrawNow(const std::vector<int>& cells) {
#ifdef __WXGTK3__
    // Onto the window as it stands on the display, clipped to its visible part: GTK's
    // drawing context for a window outside a repaint.
    static auto* const create = GtkFunction<cairo_t*(GdkWindow* window)>("gdk_cairo_create");
    static auto* const destroy = GtkFunction<void(cairo_t* cr)>("cairo_destroy");
    static auto* const display = GtkFunction<void*(GdkWindow* window)>("gdk_window_get_display");
    static auto* const flush = GtkFunction<void(void* display)>("gdk_display_flush");
    // Only X draws what is drawn outside a repaint at once (a Wayland surface shows it at its
    // next commit).
    static const bool onX11 = wxGetDisplayInfo().type == wxDisplayX11;
    if (!onX11 || !create || !destroy || !display || !flush || IsFrozen() ||
        !IsShownOnScreen()) {
        return false;
    }
    GdkWindow* window = GTKGetDrawingWindow();
    if (!window) return false;
    cairo_t* cr = create(window);
    if (!cr) return false;
    DrawCells(cr, cells);
    destroy(cr);
    // Sent to the display now; not waited for.
    flush(display(window));
    return true;
#else
    (void)cells;
    return false;
#endif
}

#ifdef __WXGTK3__
void ButtonGrid::DrawCells(cairo_t* cr, const std::vector<int>& cells) {
    for (int index : cells) {
        const wxBitmap& image = Shown(index);
        if (!image.IsOk()) continue;
        image.Draw(cr, m_cells[index].rect.x, m_cells[index].rect.y, false);
        ++m_cellsDrawn;
    }
}
#endif

void ButtonGrid::ApplyStyle() {
    const wxSize size(m_style.width, m_style.height);
    for (Cell& cell : m_cells) Redraw(cell);
    if (size != m_cellSize) {
        m_cellSize = size;
        for (Cell& cell : m_cells) {
            if (cell.place) cell.place->SetMinSize(size);
        }
        InvalidateBestSize();
        GetParent()->Layout();
    }
    m_changedCells.clear();
    Refresh(false);
}

bool ButtonGrid::Layout() {
    const bool done = wxWindow::Layout();
    bool moved = false;
    for (Cell& cell : m_cells) {
        if (!cell.place) continue;
        const wxRect rect = cell.place->GetRect();
        moved = moved || rect != cell.rect;
        cell.rect = rect;
    }
    if (moved) {
        m_changedCells.clear();
        Refresh(false);
    }
    return done;
}

int ButtonGrid::CellAt(const wxPoint& point) const {
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i].label.empty() && m_cells[i].rect.Contains(point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const wxBitmap& ButtonGrid::Shown(int index) const {
    const ButtonFaces& faces = m_cells[index].faces;
    if (m_cells[index].label.empty()) return faces.Normal();
    // While the left button is held, only the cell it went down on shows the pointer.
    if (m_down >= 0) return m_down == index ? faces.Face(m_hover == index, true) : faces.Normal();
    return faces.Face(m_hover == index, false);
}

void ButtonGrid::RefreshCell(int index) {
    if (index >= 0 && !m_cells[index].rect.IsEmpty()) RefreshRect(m_cells[index].rect, false);
}

void ButtonGrid::OnPaint(wxPaintEvent&) {
    // Only the cells the update region touches are drawn, each as its finished image; what is
    // left of the region (the gaps and margins, after an exposure) takes the window's colour.
    const wxRegion& update = GetUpdateRegion();
    std::vector<int> touched;
    wxRegion blank(update);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const wxRect& rect = m_cells[i].rect;
        if (rect.IsEmpty() || update.Contains(rect) == wxOutRegion) continue;
        touched.push_back(static_cast<int>(i));
        blank.Subtract(rect);
    }
#ifdef __WXGTK3__
    // Straight onto GTK's drawing context: a device context would first set up a graphics
    // context of its own with the window's font, colours and pen, which costs more than the
    // copies. The toolkit clips the drawing to what is being repainted; the blank parts come
    // from an image of the window's colour, which that clip cuts down to them.
    if (cairo_t* cr = GTKPaintContext()) {
        if (!blank.IsEmpty()) {
            const wxColour background = GetParent()->GetBackgroundColour();
            const wxSize size = GetClientSize();
            if (!m_backdrop.IsOk() || m_backdrop.GetSize() != size ||
                m_backdropColour != background) {
                m_backdrop = wxBitmap(std::max(size.x, 1), std::max(size.y, 1));
                wxMemoryDC dc(m_backdrop);
                dc.SetBackground(wxBrush(background));
                dc.Clear();
                m_backdropColour = background;
            }
            m_backdrop.Draw(cr, 0, 0, false);
        }
        DrawCells(cr, touched);
        return;
    }
#endif
    wxPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetParent()->GetBackgroundColour()));
    for (wxRegionIterator it(blank); it; ++it) dc.DrawRectangle(it.GetRect());
    for (int index : touched) {
        const wxBitmap& image = Shown(index);
        if (!image.IsOk()) continue;
        dc.DrawBitmap(image, m_cells[index].rect.GetPosition(), false);
        ++m_cellsDrawn;
    }
}

void ButtonGrid::OnCaptureLost(wxMouseCaptureLostEvent&) {
    const int down = m_down;
    m_down = -1;
    RefreshCell(down);
}

void ButtonGrid::OnMouse(wxMouseEvent& event) {
    const int wasDown = m_down, wasHover = m_hover;
    const int at = CellAt(event.GetPosition());
    if (event.Leaving()) {
        m_hover = -1;
    } else if (event.Entering() || event.Moving() || event.Dragging()) {
        m_hover = at;
    }
    if (event.LeftDown() || event.LeftDClick()) {
        if (at >= 0) {
            m_down = at;
            m_hover = at;
            if (!HasCapture()) CaptureMouse();
        }
    } else if (event.LeftUp()) {
        if (HasCapture()) ReleaseMouse();
        m_down = -1;
        m_hover = at;
    }
    if (m_down != wasDown || m_hover != wasHover) {
        for (int index : {wasDown, wasHover, m_down, m_hover}) RefreshCell(index);
    }
    event.Skip();
}
