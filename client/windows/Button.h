// Public. The owner-drawn push button of the operator windows: a transmit and a receive state
// (0 unavailable, 1 available, 2 selected) drawn from a ButtonStyle into prepared images (normal,
// rollover, pressed), which the control paints at their exact size. An empty label makes a blank,
// disabled cell. A click does not change the states; the owner binds the mouse events it needs
// (left press, double click, right press) or the button event, and sets the states itself.
// User-interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

#include <string>

#include "client/windows/ButtonStyle.h"

class Button : public wxControl {
public:
    /// The style is the owner's and must outlive the button.
    Button(wxWindow* parent, wxWindowID id, const wxString& label, const ButtonStyle& style);

    /// Sizes the button to the style and redraws its images (only when something they show has
    /// changed). Call after every change of a state, the label or the style.
    void ApplyStyle();

    wxString label;
    int txState = 0;
    int rxState = 0;

    const ButtonStyle& Style() const { return *m_style; }
    const wxBitmap& NormalImage() const { return m_normal; }
    const wxBitmap& RolloverImage() const { return m_rollover; }
    const wxBitmap& PressedImage() const { return m_pressed; }
    /// How often the images were drawn (to see that unchanged buttons are not redrawn).
    int Rebuilds() const { return m_rebuilds; }

    /// Draws one face into a bitmap of the style's size.
    static void DrawFace(wxBitmap& bitmap, const ButtonStyle& style, const wxString& label,
                         int txState, int rxState, const wxColour& background,
                         const wxColour& upper, const wxColour& lower, bool pressed,
                         const wxFont& font = wxNullFont);
    /// The rollover colour of a colour under the style's "Rollover Tint".
    static wxColour Rollover(const wxColour& c, const ButtonStyle& style);

protected:
    wxSize DoGetBestSize() const override;
    bool AcceptsFocus() const override { return false; }

private:
    void RebuildBitmaps();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    const ButtonStyle* m_style;
    wxBitmap m_normal, m_rollover, m_pressed;
    wxFont m_font;                  // the style's font, read once per change of its description
    std::string m_fontDescription;
    bool m_hover = false;
    bool m_down = false;
    int m_rebuilds = 0;

    wxDECLARE_EVENT_TABLE();

    // What the images were last drawn from.
    bool m_drawn = false;
    ButtonStyle m_drawnStyle;
    wxString m_drawnLabel;
    int m_drawnTx = -1, m_drawnRx = -1;
    wxColour m_drawnBackground;
};
