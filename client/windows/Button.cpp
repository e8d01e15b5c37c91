/*
 * Draws an owner-drawn push button from prepared bitmaps and turns mouse input into button events.
 * ApplyStyle sizes the control to its style and asks ButtonFaces::Update for the images of the
 * current transmit and receive state pair. Update reuses a kept set when it still fits; otherwise
 * it measures the label once per look and has Rebuild draw the normal, rollover and pressed faces
 * through DrawFace. The shown set stays first in a list of at most kKeptStates sets, ordered by
 * recent use. OnPaint copies the face chosen by the hover and down flags that OnMouse and
 * OnCaptureLost keep.
 */
#include "client/windows/Button.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>

#include "client/windows/WxStyle.h"

namespace {

// Colour of a state: 0 unavailable, 1 available, 2 selected (or available with stripes).
wxColour StateColour(const ButtonStyle& s, int state) {
    switch (state) {
    case 0: return ToWxColour(s.colours[0]);
    case 2: return ToWxColour(s.colours[s.selectShowsStripes ? 1 : 2]);
    // Any other value, out-of-range ones included, takes the available colour.
    default: return ToWxColour(s.colours[1]);
    }
}

// Picks the stronger of the two states for a button whose halves share one colour: tx 1 with rx 2
// gives 2, and tx 0 with rx 1 gives 1; values other than 1 and 2 count as 0.
int Combined(int tx, int rx) {
    if (tx == 2 || rx == 2) return 2;
    if (tx == 1 || rx == 1) return 1;
    return 0;
}

// One pen per grey level, made on first use and kept for the life of the program; the level is
// masked to an index from 0 to 255.
const wxPen& GreyPen(int level) {
    static wxPen pens[256];
    wxPen& p = pens[level & 0xFF];
    if (!p.IsOk()) p = wxPen(wxColour(level, level, level), 1);
    return p;
}

// The bevel of the "3D" style: four lines each in a light and a dark grey.
void DrawBevel(wxDC& dc, int w, int h, bool pressed) {
    // A raised button has its light greys (255, 227) on the top and left and its dark ones (105,
    // 160) on the bottom and right; pressed swaps them, so the face looks sunk.
    dc.SetPen(GreyPen(pressed ? 105 : 255));
    dc.DrawLine(0, 0, w - 1, 0);
    dc.DrawLine(0, 0, 0, h - 1);
    dc.SetPen(GreyPen(pressed ? 160 : 227));
    dc.DrawLine(1, 1, w - 2, 1);
    dc.DrawLine(1, 2, 1, h - 2);
    dc.SetPen(GreyPen(pressed ? 255 : 105));
    dc.DrawLine(w - 1, 0, w - 1, h - 1);
    // wxDC lines leave out their end point, so this one runs to w to cover the bottom-right corner
    // pixel.
    dc.DrawLine(0, h - 1, w, h - 1);
    dc.SetPen(GreyPen(pressed ? 227 : 160));
    dc.DrawLine(w - 2, 1, w - 2, h - 1);
    dc.DrawLine(1, h - 2, w - 2, h - 2);
}

}  // namespace

wxBEGIN_EVENT_TABLE(Button, wxControl)
    EVT_PAINT(Button::OnPaint)
    EVT_MOUSE_EVENTS(Button::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(Button::OnCaptureLost)
wxEND_EVENT_TABLE()

Button::Button(wxWindow* parent, wxWindowID id, const wxString& text, const ButtonStyle& style)
    : wxControl(parent, id, wxDefaultPosition, wxSize(style.width, style.height),
                wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      label(text),
      m_style(&style) {
    // The paint handler covers every pixel with the face, so nothing needs erasing before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Without a colour for role 0 there is no unavailable look, so a new button starts available
    // in both halves.
    txState = rxState = style.HasRole(0) ? 0 : 1;
    // The first call always draws, since ButtonFaces has drawn nothing yet, and so it also sets
    // the enabled state from the label.
    ApplyStyle();
}

wxVisualAttributes Button::GetDefaultAttributes() const {
    // A function-local static: the first button to ask reads the theme, and all buttons share that
    // copy afterwards.
    static const wxVisualAttributes theme = wxControl::GetDefaultAttributes();
    return theme;
}

wxSize Button::DoGetBestSize() const { return wxSize(m_style->width, m_style->height); }

void Button::ApplyStyle() {
    const wxSize size(m_style->width, m_style->height);
    // Sizing only on a change keeps a plain state change from causing size events and layout.
    if (GetSize() != size) {
        SetMinSize(size);
        SetSize(size);
        InvalidateBestSize();
    }
    // Update is false when the images on show already fit; then neither the enabled state nor the
    // window changes.
    if (!m_faces.Update(*m_style, label, txState, rxState, GetParent()->GetBackgroundColour())) {
        return;
    }
    // A blank cell takes no clicks: OnPaint shows only the normal face, and OnMouse sends no
    // button event while the control is disabled.
    Enable(!label.empty());
    Refresh(false);
}

bool ButtonFaces::Update(const ButtonStyle& style, const wxString& label, int tx, int rx,
                         const wxColour& background) {
    // The roles are compared as a pointer of their own because assigning a ButtonStyle leaves them
    // out.
    const bool sameLook = m_drawn && m_drawnLabel == label && m_drawnBackground == background &&
                          m_drawnStyle == style && m_drawnRoles == style.colourRoles;
    if (!sameLook) {
        // Keep one set of bitmaps to draw into (below); the others show what no longer applies.
        m_faces.resize(1);
        m_faces.front().current = false;
        m_drawn = true;
        m_drawnStyle = style;
        m_drawnRoles = style.colourRoles;
        m_drawnLabel = label;
        m_drawnBackground = background;
        MeasureLabel(style, label);
    }
    // Only a current set counts, so a stale set with a matching pair is never shown.
    const auto kept = std::find_if(m_faces.begin(), m_faces.end(), [tx, rx](const Faces& f) {
        return f.current && f.tx == tx && f.rx == rx;
    });
    // The pair is already shown: there is nothing to redraw or refresh.
    if (kept == m_faces.begin()) return false;
    if (kept != m_faces.end()) {
        // Moves the found set to the front and the ones before it back one place: with [A, B, C,
        // D] and C found, the order becomes [C, A, B, D].
        std::rotate(m_faces.begin(), kept, kept + 1);
    } else {
        // Draw into the shown pair's images if they are out of date, else into the least recent
        // pair's once all are in use, else into a new set.
        if (m_faces.front().current) {
            // A current front set must be kept. A new set is added while fewer than four exist,
            // and the last set, new or least recent, moves to the front: [A, B] becomes [N, A, B],
            // and a full [A, B, C, D] becomes [D, A, B, C] with D redrawn.
            if (m_faces.size() < kKeptStates) m_faces.emplace_back();
            std::rotate(m_faces.begin(), m_faces.end() - 1, m_faces.end());
        }
        Faces& faces = m_faces.front();
        // Rebuild reuses the set's old bitmaps when their size fits and nothing else shares them.
        Rebuild(faces, style, label, tx, rx, background);
        faces.current = true;
        faces.tx = tx;
        faces.rx = rx;
    }
    return true;
}

const ButtonFaces::Faces& ButtonFaces::Shown() const {
    static const Faces none;
    // Before the first Update the list is empty and a static empty set is returned, whose bitmaps
    // are not valid, so OnPaint draws nothing then.
    return m_faces.empty() ? none : m_faces.front();
}

const wxBitmap& ButtonFaces::Face(bool hover, bool down) const {
    const Faces& faces = Shown();
    // Held down but dragged off the button shows the normal face, not the pressed one, until the
    // pointer comes back.
    if (down && hover) return faces.pressed;
    return hover ? faces.rollover : faces.normal;
}

void ButtonFaces::MeasureLabel(const ButtonStyle& style, const wxString& label) {
    // Reading a font from its description is skipped while the description is unchanged.
    if (m_fontDescription != style.textFont || !m_font.IsOk()) {
        m_font = FontFromDescription(style.textFont);
        m_fontDescription = style.textFont;
    }
    // A 1 by 1 bitmap gives a memory DC for measuring in the font without drawing anything
    // visible.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(m_font);
    // The rectangle matches the bitmap Rebuild makes, with sizes below 1 raised to 1.
    m_placement = Button::PlaceLabel(dc, label, wxRect(0, 0, std::max(1, style.width),
                                                       std::max(1, style.height)));
}

// Each channel gets the tint's channel minus 128, clamped to 0..255. A tint channel of 128 leaves
// the channel as it is; red 200 under tint red 180 becomes 252, and under 255 it would be 327,
// clamped to 255.
wxColour Button::Rollover(const wxColour& c, const ButtonStyle& style) {
    const ColourValue tint = style.colours[6];
    auto add = [](int channel, int tintChannel) {
        return static_cast<unsigned char>(std::clamp(channel + tintChannel - 128, 0, 255));
    };
    return wxColour(add(c.Red(), ColourRed(tint)), add(c.Green(), ColourGreen(tint)),
                    add(c.Blue(), ColourBlue(tint)));
}

void ButtonFaces::Rebuild(Faces& faces, const ButtonStyle& s, const wxString& label, int txState,
                          int rxState, const wxColour& background) {
    // Counted on every call, blank cells included.
    ++m_rebuilds;
    const int w = std::max(1, s.width), h = std::max(1, s.height);
    if (label.empty()) {
        // A blank cell is one background-coloured image, shared by all three faces.
        faces.normal = wxBitmap(w, h);
        {
            wxMemoryDC dc(faces.normal);
            dc.SetBackground(wxBrush(background));
            dc.Clear();
        }
        faces.rollover = faces.pressed = faces.normal;
        return;
    }
    int upperState = txState, lowerState = rxState;
    // With one colour for both halves, the stronger state colours the whole face.
    if (s.noSplitColor) upperState = lowerState = Combined(txState, rxState);
    wxColour upper = StateColour(s, upperState);
    wxColour lower = s.IsSplit() ? StateColour(s, lowerState) : upper;

    // The images are drawn into bitmaps of their own (a copy shares its data until drawn into).
    auto fresh = [w, h](wxBitmap& b) {
        // A bitmap is replaced when it is missing, has the wrong size, or shares its data with
        // another, since drawing into shared data would change the other image too.
        if (!b.IsOk() || b.GetWidth() != w || b.GetHeight() != h || b.GetRefData()->GetRefCount() > 1) {
            b = wxBitmap(w, h);
        }
    };
    // Without this, the normal image would still share its data with the last rollover and would
    // be replaced at every rebuild.
    if (!s.HasRole(6)) faces.rollover = wxBitmap();   // shares the normal image below
    fresh(faces.normal);
    Button::DrawFace(faces.normal, s, m_placement, txState, rxState, background, upper, lower,
                     false, m_font);
    if (s.HasRole(6)) {
        // When the style has a rollover tint, the pressed face below is also drawn from these
        // tinted colours, as a press shows only under the pointer.
        upper = Button::Rollover(upper, s);
        lower = Button::Rollover(lower, s);
        fresh(faces.rollover);
        Button::DrawFace(faces.rollover, s, m_placement, txState, rxState, background, upper,
                         lower, false, m_font);
    } else {
        faces.rollover = faces.normal;
    }
    fresh(faces.pressed);
    Button::DrawFace(faces.pressed, s, m_placement, txState, rxState, background, upper, lower,
                     true, m_font);
}

Button::LabelPlacement Button::PlaceLabel(wxDC& dc, const wxString& label, const wxRect& rect) {
    // The arithmetic of wxDC::DrawLabel with centred alignment and no image.
    LabelPlacement placement;
    wxCoord width = 0, height = 0, lineHeight = 0;
    dc.GetMultiLineTextExtent(label, &width, &height, &lineHeight);
    // Centres the whole block: in a rectangle from 0 to 99 (GetRight is 99), a block 40 wide
    // starts at x 30; y is found the same way.
    const int x = (rect.GetLeft() + rect.GetRight() + 1 - width) / 2;
    int y = (rect.GetTop() + rect.GetBottom() + 1 - height) / 2;
    wxString line;
    for (auto c = label.begin();; ++c) {
        // An empty line draws nothing but still moves y down a line, so a blank line leaves its
        // gap.
        if (c == label.end() || *c == '\n') {
            if (!line.empty()) {
                wxCoord lineWidth = 0;
                dc.GetTextExtent(line, &lineWidth, nullptr);
                placement.lines.emplace_back(line, wxPoint(x + (width - lineWidth) / 2, y));
            }
            if (c == label.end()) break;
            y += lineHeight;
            line.clear();
        } else {
            line += *c;
        }
    }
    return placement;
}

void Button::DrawPlacedLabel(wxDC& dc, const LabelPlacement& placement) {
    // Straight to the graphics context when there is one: the DC would measure each line
    // again only to extend its bounding box.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    for (const auto& [line, at] : placement.lines) {
        if (gc) {
            gc->DrawText(line, at.x, at.y);
        } else {
            dc.DrawText(line, at);
        }
    }
}

void Button::DrawFace(wxBitmap& bitmap, const ButtonStyle& s, const LabelPlacement& label, int tx,
                      int rx, const wxColour& background, const wxColour& upperIn,
                      const wxColour& lowerIn, bool pressed, const wxFont& font) {
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    wxColour upper = upperIn, lower = lowerIn;
    // Flat styles show a press through lightness: a dark colour (each channel under 128) is
    // lightened to 120, and any other is darkened to 90. The 3D style shows the press through the
    // bevel instead.
    if (pressed && s.buttonStyle != ButtonStyle::THREE_D) {
        const bool dark = upper.Red() < 128 && upper.Green() < 128 && upper.Blue() < 128;
        upper = upper.ChangeLightness(dark ? 120 : 90);
        lower = lower.ChangeLightness(dark ? 120 : 90);
    }
    wxMemoryDC dc(bitmap);
    // Corners are rounded by a tenth of the shorter side: 3 pixels on a 60 by 30 face.
    const double radius = 0.1 * std::min(w, h);
    const bool rounded = s.buttonStyle == ButtonStyle::FLAT_ROUNDED ||
                         s.buttonStyle == ButtonStyle::FLAT_ROUNDED_WITH_BORDER;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (rounded) {
        // The window colour shows in the corners outside the rounded shape.
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        dc.SetBrush(wxBrush(upper));
        dc.DrawRoundedRectangle(0, 0, w, h, radius);
        if (s.IsSplit()) {
            dc.SetBrush(wxBrush(lower));
            // The lower half is rounded at the bottom, and the plain rectangle from the middle
            // squares off its top corners where it meets the upper half. With h 30, the rounded
            // part spans rows 15 to 29 and the square part rows 15 to 21.
            dc.DrawRoundedRectangle(0, (h + 1) / 2, w, h / 2, radius);
            dc.DrawRectangle(0, h / 2, w, h / 4);
        }
    } else {
        dc.SetBackground(wxBrush(upper));
        dc.Clear();
        if (s.IsSplit()) {
            dc.SetBrush(wxBrush(lower));
            // For an odd height the upper half gets the extra row: with h 31 the lower half starts
            // at row 16 and is 15 rows high.
            dc.DrawRectangle(0, (h + 1) / 2, w, h / 2);
        }
    }
    // A stripe marks a selected half, top for transmit and bottom for receive, 10 pixels in from
    // each side.
    if (s.selectShowsStripes) {
        wxPen pen(ToWxColour(s.colours[3]), s.stripeWidth);
        // Butt caps end the line at its end points instead of letting it reach past them by half
        // its width.
        pen.SetCap(wxCAP_BUTT);
        if (tx == 2) {
            dc.SetPen(pen);
            // The stripe's outer edge sits 6 pixels in: with width 4, its centre is at y 8 and it
            // spans about y 6 to 10.
            const int y = s.stripeWidth / 2 + 6;
            dc.DrawLine(10, y, w - 10, y);
        }
        if (rx == 2) {
            pen.SetColour(ToWxColour(s.colours[s.useBottomStripeColor ? 4 : 3]));
            dc.SetPen(pen);
            const int y = h - s.stripeWidth / 2 - 6;
            dc.DrawLine(10, y, w - 10, y);
        }
    }
    // The bevel is drawn after the fills and stripes so the edges stay on top.
    if (s.buttonStyle == ButtonStyle::THREE_D) DrawBevel(dc, w, h, pressed);
    if (s.buttonStyle == ButtonStyle::FLAT_WITH_BORDER ||
        s.buttonStyle == ButtonStyle::FLAT_ROUNDED_WITH_BORDER) {
        // A transparent brush draws only the outline.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(GreyPen(172));
        if (s.buttonStyle == ButtonStyle::FLAT_WITH_BORDER) {
            dc.DrawRectangle(0, 0, w, h);
        } else {
            dc.DrawRoundedRectangle(0, 0, w, h, radius);
        }
    }
    // The style's own font is used when the caller passes none.
    dc.SetFont(font.IsOk() ? font : FontFromDescription(s.textFont));
    dc.SetTextForeground(ToWxColour(s.textColor));
    DrawPlacedLabel(dc, label);
}

void Button::OnPaint(wxPaintEvent&) {
    // A disabled button always shows its normal face.
    const wxBitmap* image = IsEnabled() ? &m_faces.Face(m_hover, m_down) : &m_faces.Normal();
    // Nothing is painted before the first images exist.
    if (!image->IsOk()) return;
#ifdef __WXGTK3__
    // The face is one finished image: it goes straight onto GTK's drawing context. A device
    // context would first set the window's font, colours and pen on a graphics context of its
    // own, which costs more than the copy itself (a font lookup at each paint).
    if (cairo_t* cr = GTKPaintContext()) {
        image->Draw(cr, 0, 0, false);
        return;
    }
#endif
    wxPaintDC dc(this);
    dc.DrawBitmap(*image, 0, 0, false);
}

void Button::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Losing the capture ends the press without a click, so the face comes back from pressed.
    m_down = false;
    Refresh(false);
}

void Button::OnMouse(wxMouseEvent& event) {
    const bool wasDown = m_down, wasHover = m_hover;
    if (event.Entering()) m_hover = true;
    if (event.Leaving()) m_hover = false;
    // A double click counts as a press, so the second click of a quick pair still presses and can
    // click.
    if (event.LeftDown() || event.LeftDClick()) {
        m_down = true;
        m_hover = true;
        // Capturing lets the release arrive even when it happens outside the button.
        if (!HasCapture()) CaptureMouse();
    } else if (event.LeftUp()) {
        if (HasCapture()) ReleaseMouse();
        const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
        m_down = false;
        m_hover = inside;
        // A click needs the press to have begun here, the release to fall inside the client area
        // and the control to be enabled; a press elsewhere released here sends nothing.
        if (wasDown && inside && IsEnabled()) {
            wxCommandEvent click(wxEVT_BUTTON, GetId());
            click.SetEventObject(this);
            // ProcessWindowEvent lets the button's own handlers see the event first; as a command
            // event it then goes on to the parents.
            ProcessWindowEvent(click);
        }
    } else if (event.Dragging() && m_down) {
        // While the button is held, hover follows whether the pointer is inside, which chooses
        // between the pressed and normal faces.
        m_hover = wxRect(GetClientSize()).Contains(event.GetPosition());
    }
    // Repaints only when the face to show can have changed.
    if (m_down != wasDown || m_hover != wasHover) Refresh(false);
    // Skipping passes the mouse event on, so handlers the owner binds still receive it.
    event.Skip();
}
