/*
 * Paints Tessel's owner-drawn buttons and turns mouse input into click callbacks. The free Paint
 * functions draw from a rectangle, prepared state and the panel colours, with no window involved.
 * PanelButton handles buffering, press state, mouse capture and double clicks. Each subclass's
 * Paint hands its slot, mode or rotator from TesselPanel to the matching function. Every paint
 * rereads the panel, so a Refresh is all a state change needs.
 */
#include "panels/tessel/app/TesselControls.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>

namespace {

constexpr int kBarInset = 10;   // selection bars: 10 in from the sides
constexpr int kBarFrom = 6;     // and from 6 to 9 in from the top or bottom
constexpr int kBarTo = 9;
constexpr int kFocusInset = 3;

void Fill(wxDC& dc, const wxRect& r, ColorRef c) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(c)));
    dc.DrawRectangle(r);
}

// Selection bars at the top and/or bottom of a rectangle.
void Bars(wxDC& dc, const wxRect& r, ColorRef c, bool top, bool bottom) {
    const int left = r.GetLeft() + kBarInset;
    const int width = r.GetWidth() - 2 * kBarInset;
    // Bars are 3 pixels high and 20 narrower than the rectangle: for one 40 high at the origin the
    // top bar covers rows 6–8 and the bottom bar rows 31–33.
    const int bottomEdge = r.GetTop() + r.GetHeight();
    if (top) Fill(dc, wxRect(left, r.GetTop() + kBarFrom, width, kBarTo - kBarFrom), c);
    if (bottom) Fill(dc, wxRect(left, bottomEdge - kBarTo, width, kBarTo - kBarFrom), c);
}

// The button's edge: sunken on the left and top while pressed, else raised on the right and
// bottom.
void Edge(wxDC& dc, const wxRect& r, bool pressed) {
    const int x0 = r.GetLeft(), y0 = r.GetTop();
    const int x1 = r.GetRight(), y1 = r.GetBottom();
    if (pressed) {
        dc.SetPen(wxPen(wxColour(64, 64, 64)));
        // GetRight and GetBottom are the last pixel inside, and DrawLine leaves out its end point,
        // hence the + 1 to reach the corner.
        dc.DrawLine(x0, y0, x1 + 1, y0);
        dc.DrawLine(x0, y0, x0, y1 + 1);
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.DrawLine(x0 + 1, y0 + 1, x1, y0 + 1);
        dc.DrawLine(x0 + 1, y0 + 1, x0 + 1, y1);
    } else {
        dc.SetPen(wxPen(wxColour(64, 64, 64)));
        dc.DrawLine(x1, y0, x1, y1 + 1);
        dc.DrawLine(x0, y1, x1 + 1, y1);
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        // The grey line sits one pixel inside the dark one.
        dc.DrawLine(x1 - 1, y0 + 1, x1 - 1, y1);
        dc.DrawLine(x0 + 1, y1 - 1, x1, y1 - 1);
    }
}

void CentredText(wxDC& dc, const wxRect& r, const wxString& text) {
    const wxSize size = dc.GetTextExtent(text);
    // Integer halving leaves an odd pixel of slack on the right or bottom.
    dc.DrawText(text, r.GetLeft() + (r.GetWidth() - size.x) / 2,
                r.GetTop() + (r.GetHeight() - size.y) / 2);
}

// The text background that a device context has by default: opaque white.
void OpaqueText(wxDC& dc, const wxColour& background) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(background);
}

}  // namespace

void PaintAntFuncButton(wxDC& dc, const wxRect& r, const TesselPanel::Button& button,
                        const TesselColors& colors, bool pressed) {
    // A half shows the unavailable colour for state 0 and the available colour for any other
    // value.
    auto half = [&](int32_t state) { return state == 0 ? colors.unavailable : colors.available; };
    const int top = r.GetTop();
    const int bottom = r.GetTop() + r.GetHeight();
    if (button.txState == 0 && button.rxState == 0) {
        Fill(dc, r, colors.unavailable);
    } else if (button.txState != 0 && button.rxState != 0) {
        Fill(dc, r, colors.available);
    } else {
        // Mixed states split the face. In a rectangle 41 high at the origin, receive fills rows
        // 20–40 and transmit rows 0–20. The transmit half is painted second, so it owns the middle
        // row of an odd height.
        Fill(dc, wxRect(r.GetLeft(), bottom / 2, r.GetWidth(), bottom - bottom / 2), half(button.rxState));
        Fill(dc, wxRect(r.GetLeft(), top, r.GetWidth(), (bottom + 1) / 2 - top), half(button.txState));
    }
    // A state of 2 adds a bar at the top for transmit and at the bottom for receive.
    Bars(dc, r, colors.selected, button.txState == 2, button.rxState == 2);
    Edge(dc, r, pressed);
    // The highlight is a dotted frame in the text colour, 3 pixels inside the edge.
    if (button.highlight) {
        dc.SetPen(wxPen(ToColour(colors.text), 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(r).Deflate(kFocusInset));
    }
    // Antenna labels draw over the fill with no text background, unlike the mode and rotator
    // buttons.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ToColour(colors.text));
    CentredText(dc, r, wxString::FromUTF8(button.text));
}

void PaintModeButton(wxDC& dc, const wxRect& r, const wxString& label, bool modeOn,
                     const TesselColors& colors, bool pressed) {
    // The selected colour marks a mode that is on; otherwise the button shows the available
    // colour.
    Fill(dc, r, modeOn ? colors.selected : colors.available);
    Edge(dc, r, pressed);
    OpaqueText(dc, *wxWHITE);
    dc.SetTextForeground(ToColour(colors.text));
    CentredText(dc, r, label);
}

void PaintRotatorButton(wxDC& dc, const wxRect& r, const RotatorState& rotator,
                        const TesselColors& colors, bool pressed) {
    Fill(dc, r, rotator.inUse ? colors.available : colors.unavailable);
    if (rotator.highlighted) Bars(dc, r, colors.selected, true, true);
    Edge(dc, r, pressed);
    // Highlighted rotators put their text on the available colour instead of white.
    OpaqueText(dc, rotator.highlighted ? ToColour(colors.available) : *wxWHITE);
    dc.SetTextForeground(ToColour(colors.text));
    const wxString text = wxString::FromUTF8(rotator.ButtonText());
    const int lineBreak = text.Find('\n');
    if (lineBreak == wxNOT_FOUND) {
        CentredText(dc, r, text);
        return;
    }
    const int lineHeight = dc.GetCharHeight();
    // The two lines are centred as a pair: in a 40-pixel rectangle at the origin with 13-pixel
    // characters they start at y 7 and 20. Only the first newline splits; later ones stay in the
    // second line.
    int y = r.GetTop() + r.GetHeight() / 2 - lineHeight;
    for (const wxString& line : {text.Left(lineBreak), text.Mid(lineBreak + 1)}) {
        const wxSize size = dc.GetTextExtent(line);
        dc.DrawText(line, r.GetLeft() + (r.GetWidth() - size.x) / 2, y);
        y += lineHeight;
    }
}

PanelButton::PanelButton(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                         bool reportsDoubleClick)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE),
      m_reportsDoubleClick(reportsDoubleClick) {
    // wxAutoBufferedPaintDC needs wxBG_STYLE_PAINT; wxFULL_REPAINT_ON_RESIZE repaints the whole
    // face when the size changes.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PanelButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &PanelButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &PanelButton::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &PanelButton::OnDoubleClick, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &PanelButton::OnCaptureLost, this);
}

void PanelButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetFont(GetFont());
    Paint(dc, wxRect(GetClientSize()));
}

void PanelButton::Press() {
    m_pressed = true;
    // With the capture, the release arrives here even outside the button; the check keeps one
    // capture, so one ReleaseMouse undoes it.
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

void PanelButton::OnLeftDown(wxMouseEvent&) { Press(); }

void PanelButton::OnDoubleClick(wxMouseEvent&) {
    // The second press of a double click comes as wxEVT_LEFT_DCLICK rather than a left down, so it
    // presses the button too. Without double-click reporting, it then ends in an ordinary click.
    Press();
    if (!m_reportsDoubleClick) return;
    m_afterDoubleClick = true;
    if (onDoubleClick) onDoubleClick();
}

void PanelButton::OnLeftUp(wxMouseEvent& event) {
    // A release without a press here, or after a lost capture, is ignored.
    if (!m_pressed) return;
    m_pressed = false;
    if (HasCapture()) ReleaseMouse();
    Refresh();
    const bool doubleClick = m_afterDoubleClick;
    // The button is drawn released and its flags reset before onClick runs, because a handler such
    // as the rotator buttons' opens a modal dialog and returns only when it closes.
    m_afterDoubleClick = false;
    // A click needs the release inside the client area, so dragging off the button cancels it.
    if (!doubleClick && wxRect(GetClientSize()).Contains(event.GetPosition()) && onClick) onClick();
}

void PanelButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Losing the capture cancels the press without a click.
    m_pressed = false;
    m_afterDoubleClick = false;
    Refresh();
}

CAntFuncButton::CAntFuncButton(wxWindow* parent, TesselPanel& panel, int slot, const wxPoint& pos,
                               const wxSize& size)
    : PanelButton(parent, 5 + slot, pos, size, true), m_panel(panel), m_slot(slot) {}

void CAntFuncButton::Paint(wxDC& dc, const wxRect& r) {
    PaintAntFuncButton(dc, r, m_panel.ButtonAt(m_slot), m_panel.Colors(), IsPressed());
}

CTRButton::CTRButton(wxWindow* parent, TesselPanel& panel, int id, const wxString& label, bool tx,
                     const wxPoint& pos, const wxSize& size)
    : PanelButton(parent, id, pos, size, false), m_panel(panel), m_label(label), m_tx(tx) {}

void CTRButton::Paint(wxDC& dc, const wxRect& r) {
    // m_tx picks whether the panel's TxOnly or RxOnly flag lights this button.
    PaintModeButton(dc, r, m_label, m_tx ? m_panel.TxOnly() : m_panel.RxOnly(), m_panel.Colors(),
                    IsPressed());
}

CRotatorButton::CRotatorButton(wxWindow* parent, TesselPanel& panel, int index, const wxPoint& pos,
                               const wxSize& size)
    : PanelButton(parent, 20 + index, pos, size, false), m_panel(panel), m_index(index) {}

void CRotatorButton::Paint(wxDC& dc, const wxRect& r) {
    // Rotators beyond the panel's list leave the button unpainted;
    // CTesselDlg::RotatorButtonChanged also hides them.
    if (m_index >= static_cast<int>(m_panel.Rotators().size())) return;
    PaintRotatorButton(dc, r, m_panel.Rotators()[m_index], m_panel.Colors(), IsPressed());
}
