/*
 * Draws the rotator dial. The constructor keeps the picture and points at slots and a count that
 * the rotator display owns. Each paint clears the buffer to the parent's colour, blits the picture
 * and, through Draw, lays the pointers and the unreachable sector over it. The static helpers
 * choose, load or replace the picture before a Compass is built.
 */
#include "client/windows/Compass.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265;
constexpr int kMaxLobes = 360;

// The screen offset of the point at a bearing and distance from the centre.
wxPoint At(double bearing, double radiusX, double radiusY) {
    // Bearings run clockwise from north and screen y grows downward, so x uses sine and y negated
    // cosine: bearing 90 at radius 100 gives (100, 0) and bearing 0 gives (0, -100).
    const double a = bearing * kPi / 180.0;
    return {static_cast<int>(radiusX * std::sin(a) + 0.5),
            -static_cast<int>(radiusY * std::cos(a) + 0.5)};
}

wxColour Translucent(const wxColour& c, int alpha) {
    return wxColour(c.Red(), c.Green(), c.Blue(), static_cast<unsigned char>(alpha));
}

}  // namespace

// pointerLength is read against a 200-pixel picture height, so 80 gives a ratio of 0.4 and a
// 192-pixel pointer on a 480-pixel picture.
Compass::Compass(wxWindow* parent, const wxBitmap& picture, const PointerSlot* slots,
                 const int* shownCount, const wxColour (&colours)[4], int pointerLength)
    : m_picture(picture),
      m_slots(slots),
      m_shownCount(shownCount),
      m_pointerRatio(pointerLength / 200.0) {
    for (int i = 0; i < 4; ++i) m_colours[i] = colours[i];
    // The paint background style must be set before Create for the auto-buffered paint DC; the
    // control is then created at the picture's size.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, picture.GetSize(), 0, "panel");
    Bind(wxEVT_PAINT, &Compass::OnPaint, this);
    Bind(wxEVT_SIZE, &Compass::OnSize, this);
}

void Compass::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC buffered(this);
    // The buffer is cleared to the parent's colour first because the picture may be transparent
    // outside the dial.
    buffered.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    buffered.Clear();
    // The graphics-context DC is what lets the translucent wedge and sector colours blend instead
    // of painting solid.
    wxGCDC dc(buffered);
    Draw(dc);
}

void Compass::OnSize(wxSizeEvent& event) {
    // Repaints any invalidated area at once; Skip lets the default size handling run as well.
    Update();
    event.Skip();
}

void Compass::Draw(wxDC& dc) const {
    dc.DrawBitmap(m_picture, 0, 0, true);
    const int w = m_picture.GetWidth();
    const int h = m_picture.GetHeight();
    // From here on every At offset is relative to the picture's centre.
    dc.SetDeviceOrigin(w / 2, h / 2);

    int k = 0;
    bool common = true;
    bool any = false;
    int ccwLimit = 0, rotation = 0;
    const int shown = std::min(*m_shownCount, RotatorCore::kSlots);
    // Slots are walked from the last shown down to 0, so slot 0 ends up drawn on top; k counts
    // only the slots actually drawn.
    for (int i = shown - 1; i >= 0; --i) {
        const PointerSlot& s = m_slots[i];
        if (s.heading >= kUnknownAngle) continue;
        // Each further pointer is 5 pixels shorter and its tail 5 pixels shorter, so the pointers
        // stay apart: with h 480 and ratio 0.4 they are 192, 187, 182 long with tails of 15, 10, 5
        // behind the centre.
        const int length = static_cast<int>(h * m_pointerRatio - 5 * k);
        const int tail = -15 + 5 * k;
        DrawPointer(dc, i, s.heading, length, tail, !s.fixed);
        // The count comes from the station file through the server: more than one line a
        // degree shows nothing more and would keep the window painting for ever.
        const int lobes = std::clamp(s.lobes, 1, kMaxLobes);
        // Lobes are spaced evenly round the heading with integer division: 2 lobes put one more
        // line at heading + 180, and 7 put them at +51, +102 and so on.
        for (int j = 1; j < lobes; ++j) {
            DrawPointer(dc, i, s.heading + (360 * j) / lobes, length, tail, false);
        }
        ++k;
        // The sector is shaded only when every drawn pointer has the same stop and rotation; one
        // that differs clears common.
        if (!any) {
            any = true;
            ccwLimit = s.ccwLimit;
            rotation = s.rotation;
        } else if (s.ccwLimit != ccwLimit || s.rotation != rotation) {
            common = false;
        }
    }
    // The sector beyond the stops: clockwise from the clockwise stop to the counter-clockwise one.
    if (any && common && rotation != 0 && rotation < 360) {
        const wxPoint start = At(ccwLimit, w * 0.5, h * 0.5);
        const wxPoint end = At(ccwLimit + rotation, w * 0.5, h * 0.5);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(0, 0, 0, 64)));
        dc.DrawArc(start, end, wxPoint(0, 0));
    }
    // The origin is reset so the caller's DC, also used by the tests, is left unshifted.
    dc.SetDeviceOrigin(0, 0);
}

void Compass::DrawPointer(wxDC& dc, int slot, int bearing, int length, int tail, bool bar) const {
    const PointerSlot& s = m_slots[slot];
    const wxColour& colour = m_colours[slot];
    dc.SetPen(wxPen(colour, 3));
    dc.DrawLine(wxPoint(0, 0), At(bearing, length, length));
    // tail is negative, so this line points the opposite way from the heading.
    dc.DrawLine(wxPoint(0, 0), At(bearing, tail, tail));
    if (bar) {
        // With a non-zero offset the bar shows the rotator's own direction; otherwise it lies
        // along the heading.
        const int c = s.offset != 0 ? s.direction : bearing;
        dc.SetPen(wxPen(colour, 5));
        dc.DrawLine(wxPoint(0, 0), At(c, length / 3, length / 3));
    }
    if (s.beamWidth > 0 && s.beamWidth < 360) {
        dc.SetBrush(wxBrush(Translucent(colour, 64)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        // The wedge spans half the beam width each side: 60 degrees at bearing 90 runs from 120 to
        // 60.
        const double half = s.beamWidth / 2.0;
        dc.DrawArc(At(bearing + half, length, length), At(bearing - half, length, length),
                   wxPoint(0, 0));
    }
}

int Compass::PictureSize(int compass, int ppi) {
    // The size is the largest one below factor times ppi, else the smallest: setting 2 at 96 ppi
    // targets 288 and gets 240, setting 3 at 144 ppi targets 576 and gets 480; this keeps the last
    // match because kPictureSizes is ascending.
    const int factor = compass == 1 ? 2 : compass == 2 ? 3 : 4;
    const long target = static_cast<long>(factor) * ppi;
    int size = kPictureSizes[0];
    for (int s : kPictureSizes) {
        if (s < target) size = s;
    }
    return size;
}

wxBitmap Compass::MissingPicture() {
    wxBitmap bitmap(200, 200);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(12);
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(255, 255, 0));
    dc.DrawLabel("Compass file not found", wxRect(0, 50, 200, 200), wxALIGN_CENTER);
    // The bitmap is deselected from the DC before it is returned and used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap Compass::LoadPicture(int compass, const std::string& customFile, int ppi) {
    wxLogNull quiet;   // a missing picture is replaced, not reported
    // The PNG handler is added only once, however often pictures are loaded.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    std::vector<wxString> paths;
    // Setting 4 tries only the custom file; the others try the name relative to the working
    // folder, then beside the executable.
    if (compass == 4) {
        paths.push_back(wxString::FromUTF8(customFile.c_str()));
    } else {
        const wxString name = wxString::Format("Compass/compass_%d.png", PictureSize(compass, ppi));
        paths.push_back(name);
        wxFileName beside(wxStandardPaths::Get().GetExecutablePath());
        paths.push_back(beside.GetPath() + "/" + name);
    }
    for (const wxString& path : paths) {
        wxImage image;
        // The first path that exists and loads as PNG wins; if none does the replacement picture
        // is returned.
        if (wxFileName::FileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_PNG)) {
            return wxBitmap(image);
        }
    }
    return MissingPicture();
}
