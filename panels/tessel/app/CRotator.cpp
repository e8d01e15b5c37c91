/*
 * Draws one rotator's compass and runs the modal dialog around it. CompassPicture renders the
 * fixed face once. PaintCompass copies that face, darkens the sector the rotator cannot reach and
 * draws the needle from a RotatorState. CCompass calls it on each paint with the rotator it looks
 * up in the panel by index. Clicks, presets, the typed bearing and Stop all go back through
 * TesselPanel, so neither window keeps rotator state of its own.
 */
#include "panels/tessel/app/CRotator.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "panels/common/PanelDialogs.h"

namespace {

// Bearings map to pixels as x = kCentre + r·sin, y = kCentre − r·cos, so 0 points up and angles
// grow clockwise; bearing 90 at radius 100 lands at (280, 180).
constexpr int kCentre = 180;
constexpr int kRadius = 180;
constexpr int kNeedleTail = 10;
constexpr int kNeedleTip = 143;
constexpr int kShaftEnd = 130;
constexpr unsigned char kDeadZoneAlpha = 192;   // black over the picture at 75 %
constexpr int kPresets[] = {45, 90, 180, 270, 330};
// The preset buttons take consecutive ids from here, 1004 for 45 through 1008 for 330.
constexpr int kFirstPresetId = 1004;

double Radians(double degrees) { return degrees * M_PI / 180.0; }

// The compass picture, drawn once and shared by every compass.
const wxBitmap& CompassPicture() {
    static wxBitmap picture;
    // Built on the first call only; later calls return the same bitmap.
    if (picture.IsOk()) return picture;
    picture.Create(CCompass::kSize, CCompass::kSize, 24);
    wxMemoryDC dc(picture);
    dc.SetBackground(wxBrush(wxColour(236, 236, 228)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(40, 40, 40), 2));
    dc.SetBrush(wxBrush(wxColour(250, 250, 245)));
    dc.DrawCircle(kCentre, kCentre, kRadius - 4);
    dc.SetFont(wxFont(wxFontInfo(10).Bold()));
    dc.SetTextForeground(wxColour(40, 40, 40));
    for (int bearing = 0; bearing < 360; bearing += 10) {
        const double s = std::sin(Radians(bearing)), c = std::cos(Radians(bearing));
        // Ticks every 10 degrees: multiples of 30 start at radius 158, the rest at 167, all ending
        // at 175; multiples of 90 use a 3-pixel pen.
        const int inner = bearing % 30 == 0 ? kRadius - 22 : kRadius - 13;
        dc.SetPen(wxPen(wxColour(40, 40, 40), bearing % 90 == 0 ? 3 : 1));
        dc.DrawLine(kCentre + static_cast<int>(inner * s), kCentre - static_cast<int>(inner * c),
                    kCentre + static_cast<int>((kRadius - 5) * s),
                    kCentre - static_cast<int>((kRadius - 5) * c));
        if (bearing % 30 != 0) continue;
        static const char* const kCardinal[] = {"N", "E", "S", "W"};
        // Multiples of 90 index kCardinal by bearing / 90, so 0 gives N and 270 gives W; other
        // multiples of 30 show the number, centred on radius 142.
        const wxString label = bearing % 90 == 0 ? wxString(kCardinal[bearing / 90])
                                                 : wxString::Format("%d", bearing);
        const wxSize size = dc.GetTextExtent(label);
        const int at = kRadius - 38;
        dc.DrawText(label, kCentre + static_cast<int>(at * s) - size.x / 2,
                    kCentre - static_cast<int>(at * c) - size.y / 2);
    }
    return picture;
}

}  // namespace

void PaintCompass(wxDC& dc, const RotatorState& rotator) {
    dc.DrawBitmap(CompassPicture(), 0, 0);
    if (rotator.HasDeadZone()) {
        // The sector from ccwLimit + rotation clockwise round to ccwLimit cannot be reached.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
        // Without a graphics context for this DC the dead zone is not drawn, but the needle still
        // is.
        if (gc) {
            // Graphics angles start at 3 o'clock, so a bearing becomes bearing − 90. With ccwLimit
            // 0 and rotation 270 the start is 180 and the sweep 90, darkening west round to north.
            // A rotation of 360 or more gives a zero sweep.
            const double sweep = std::clamp(360.0 - rotator.rotation, 0.0, 360.0);
            const double start = static_cast<double>(rotator.ccwLimit) + rotator.rotation - 90.0;
            wxGraphicsPath path = gc->CreatePath();
            path.MoveToPoint(kCentre, kCentre);
            path.AddArc(kCentre, kCentre, kRadius, Radians(start), Radians(start + sweep), true);
            path.CloseSubpath();
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(wxColour(0, 0, 0, kDeadZoneAlpha)));
            gc->FillPath(path);
        }
    }
    if (rotator.heading != RotatorState::kUnknown) {
        const double s = std::sin(Radians(rotator.heading)), c = std::cos(Radians(rotator.heading));
        auto at = [&](int length) {
            return wxPoint(kCentre + static_cast<int>(std::lround(length * s)),
                           kCentre - static_cast<int>(std::lround(length * c)));
        };
        // A 3-pixel line runs to the tip at 143, then a 7-pixel shaft over it to 130, leaving a
        // narrow 13-pixel point; heading 90 runs from (170, 180) to (323, 180).
        dc.SetPen(wxPen(wxColour(255, 0, 0), 3));
        dc.DrawLine(at(-kNeedleTail), at(kNeedleTip));
        dc.SetPen(wxPen(wxColour(255, 0, 0), 7));
        dc.DrawLine(at(-kNeedleTail), at(kShaftEnd));
    }
}

CCompass::CCompass(wxWindow* parent, TesselPanel& panel, int index)
    : wxWindow(parent, 1010, wxDefaultPosition, wxSize(kSize, kSize)), m_panel(panel), m_index(index) {
    // Nothing erases the window first; the picture covers the whole 360 × 360 client area on each
    // paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CCompass::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CCompass::OnLeftDown, this);
}

void CCompass::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The rotator list can be emptied while the dialog is open; then nothing is drawn rather than
    // indexing past its end.
    if (m_index < static_cast<int>(m_panel.Rotators().size())) {
        PaintCompass(dc, m_panel.Rotators()[m_index]);
    }
}

void CCompass::OnLeftDown(wxMouseEvent& event) {
    m_panel.TurnRotator(m_index, CompassClickBearing(event.GetX(), event.GetY()));
}

CRotator::CRotator(wxWindow* parent, TesselPanel& panel, int index)
    : wxDialog(parent, wxID_ANY, "Rotator"), m_panel(panel), m_index(index) {
    // at() throws for a bad index; CTesselDlg::OnRotatorButton checks the index before
    // constructing.
    const RotatorState& rotator = panel.Rotators().at(static_cast<std::size_t>(index));
    if (!rotator.shortName.empty()) SetTitle("Rotator - " + wxString::FromUTF8(rotator.shortName));
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_compass = new CCompass(this, panel, index);
    column->Add(m_compass, 0, wxALL, DluX(7));
    auto* presets = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 5; ++i) {
        auto* b = new wxButton(this, kFirstPresetId + i, wxString::Format("%d", kPresets[i]),
                               wxDefaultPosition, DluSize(30, 14));
        const int bearing = kPresets[i];
        b->Bind(wxEVT_BUTTON, [this, bearing](wxCommandEvent&) { m_panel.TurnRotator(m_index, bearing); });
        presets->Add(b, 0, wxRIGHT, 4);
    }
    column->Add(presets, 0, wxLEFT | wxRIGHT, DluX(7));
    auto* turn = new wxBoxSizer(wxHORIZONTAL);
    m_bearing = new wxTextCtrl(this, 1002, "", wxDefaultPosition, DluSize(40, 14));
    turn->Add(m_bearing, 0, wxRIGHT, 4);
    auto* turnButton = new wxButton(this, 1003, "Turn");
    turnButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_panel.TurnRotator(m_index, TextNumber(std::string(m_bearing->GetValue().utf8_str())));
    });
    turn->Add(turnButton, 0, wxRIGHT, 4);
    auto* stop = new wxButton(this, 1009, "Stop");
    stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_panel.StopRotator(m_index); });
    turn->Add(stop);
    // Hidden windows take no room in a sizer, so this row then holds only the field and Turn.
    if (!rotator.hasStop) {
        stop->Disable();
        stop->Hide();
    }
    column->Add(turn, 0, wxALL, DluX(7));
    SetSizerAndFit(column);
    // No OK or Cancel: the close box and Escape end it.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // The dialog is run by ShowModal, so Escape ends the modal loop with wxID_CANCEL; other
        // keys are passed on.
        if (e.GetKeyCode() == WXK_ESCAPE) EndModal(wxID_CANCEL);
        else e.Skip();
    });
}

// Refresh only queues a repaint; OnPaint then rereads the rotator from the panel.
void CRotator::RefreshCompass() { m_compass->Refresh(); }
