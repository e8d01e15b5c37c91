// Internal. A rotator's dialog: the compass, five preset bearings, a typed bearing with Turn,
// and Stop when the rotator has one. It shows rotator `index` of the panel and turns it through
// the panel; the panel's rotator list may be emptied while it is open (a reconnection), then the
// panel closes it.
#pragma once

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "panels/tessel/TesselPanel.h"

/// Paints the compass of 360 x 360 pixels: the picture, the dead zone darkened by black at 75 %
/// and the needle toward the heading.
void PaintCompass(wxDC& dc, const RotatorState& rotator);

/// The compass control: paints its rotator and turns it toward a clicked bearing.
class CCompass : public wxWindow {
public:
    static constexpr int kSize = 360;
    CCompass(wxWindow* parent, TesselPanel& panel, int index);

private:
    void OnPaint(wxPaintEvent&);
    void OnLeftDown(wxMouseEvent& event);
    TesselPanel& m_panel;
    int m_index;
};

class CRotator : public wxDialog {
public:
    CRotator(wxWindow* parent, TesselPanel& panel, int index);
    int Index() const { return m_index; }
    void RefreshCompass();

private:
    TesselPanel& m_panel;
    int m_index;
    CCompass* m_compass;
    wxTextCtrl* m_bearing;
};
