// Internal. Tessel's owner-drawn controls: the antenna/function buttons, the TX and RX mode
// buttons and the rotator buttons, each a small window that paints prepared state through one
// paint function (also used by the rendering tests) and reports clicks to its owner.
#pragma once

#include <wx/dc.h>
#include <wx/window.h>

#include <functional>

#include "panels/tessel/TesselPanel.h"

inline wxColour ToColour(ColorRef c) { return wxColour(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

/// Paints an antenna/function button: the upper half tells transmit, the lower half receive.
void PaintAntFuncButton(wxDC& dc, const wxRect& r, const TesselPanel::Button& button,
                        const TesselColors& colors, bool pressed);
/// Paints a TX or RX mode button.
void PaintModeButton(wxDC& dc, const wxRect& r, const wxString& label, bool modeOn,
                     const TesselColors& colors, bool pressed);
/// Paints a rotator button: name, and the heading on a second line when known.
void PaintRotatorButton(wxDC& dc, const wxRect& r, const RotatorState& rotator,
                        const TesselColors& colors, bool pressed);

/// A button-like window: pressed while the left button is held on it, a click when released
/// on it, and (when asked for) a double click on the second press of a double click, which then
/// gives no further click.
class PanelButton : public wxWindow {
public:
    PanelButton(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                bool reportsDoubleClick);
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    bool IsPressed() const { return m_pressed; }

protected:
    virtual void Paint(wxDC& dc, const wxRect& r) = 0;

private:
    void OnPaint(wxPaintEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnDoubleClick(wxMouseEvent&);
    void OnCaptureLost(wxMouseCaptureLostEvent&);
    void Press();
    bool m_reportsDoubleClick;
    bool m_pressed = false;
    bool m_afterDoubleClick = false;   // the release of a double click's second press
};

/// Antenna/function button: draws slot `slot` of the panel.
class CAntFuncButton : public PanelButton {
public:
    CAntFuncButton(wxWindow* parent, TesselPanel& panel, int slot, const wxPoint& pos,
                   const wxSize& size);
protected:
    void Paint(wxDC& dc, const wxRect& r) override;
private:
    TesselPanel& m_panel;
    int m_slot;
};

/// Mode button "TX" or "RX".
class CTRButton : public PanelButton {
public:
    CTRButton(wxWindow* parent, TesselPanel& panel, int id, const wxString& label, bool tx,
              const wxPoint& pos, const wxSize& size);
protected:
    void Paint(wxDC& dc, const wxRect& r) override;
private:
    TesselPanel& m_panel;
    wxString m_label;
    bool m_tx;
};

/// Rotator button: draws rotator `index` of the panel.
class CRotatorButton : public PanelButton {
public:
    CRotatorButton(wxWindow* parent, TesselPanel& panel, int index, const wxPoint& pos,
                   const wxSize& size);
protected:
    void Paint(wxDC& dc, const wxRect& r) override;
private:
    TesselPanel& m_panel;
    int m_index;
};
