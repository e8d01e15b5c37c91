// Public. The owner-drawn push button of the operator windows: a transmit and a receive state
// (0 unavailable, 1 available, 2 selected) drawn from a ButtonStyle into prepared images (normal,
// rollover, pressed), which the control paints at their exact size. The images of the last few
// state pairs are kept, so a button going back to one of them only switches images; a change of
// the label, the style or the window's colour drops them (ButtonFaces, which a grid of buttons
// drawn in one window keeps per cell). An empty label makes a blank, disabled cell. A click does
// not change the states; the owner binds the mouse events it needs (left press, double click,
// right press) or the button event, and sets the states itself.
// User-interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/font.h>

#include <string>
#include <utility>
#include <vector>

#include "client/windows/ButtonStyle.h"

/// Where the lines of a label go, centred in a rectangle as wxDC::DrawLabel places them.
/// Measured once per label, font and size, so that each face only draws the text.
struct ButtonLabelPlacement {
    std::vector<std::pair<wxString, wxPoint>> lines;
};

/// The prepared images of one button: the normal, rollover and pressed faces of the state pair
/// on show, and those of the last few pairs shown before.
class ButtonFaces {
public:
    /// How many state pairs keep their images.
    static constexpr size_t kKeptStates = 4;

    /// Brings the images to the look: redrawn only when something they show has changed, and
    /// not for a state pair whose images are still kept. True when the images on show changed.
    bool Update(const ButtonStyle& style, const wxString& label, int tx, int rx,
                const wxColour& background);

    const wxBitmap& Normal() const { return Shown().normal; }
    const wxBitmap& Rollover() const { return Shown().rollover; }
    const wxBitmap& Pressed() const { return Shown().pressed; }
    /// The face for the pointer: pressed while held down over the button, rollover under it.
    const wxBitmap& Face(bool hover, bool down) const;
    /// How often the images were drawn (to see that unchanged looks are not redrawn).
    int Rebuilds() const { return m_rebuilds; }

private:
    // The images of one state pair; not current: images of an earlier look, kept only to be
    // drawn into again.
    struct Faces {
        bool current = false;
        int tx = 0, rx = 0;
        wxBitmap normal, rollover, pressed;
    };

    const Faces& Shown() const;
    void Rebuild(Faces& faces, const ButtonStyle& s, const wxString& label, int tx, int rx,
                 const wxColour& background);
    void MeasureLabel(const ButtonStyle& style, const wxString& label);

    std::vector<Faces> m_faces;     // the shown state pair first, then the most recent ones
    wxFont m_font;                  // the style's font, read once per change of its description
    std::string m_fontDescription;
    ButtonLabelPlacement m_placement;   // the label in m_font, measured once per look
    int m_rebuilds = 0;

    // What the kept images were drawn from, besides their state pair.
    bool m_drawn = false;
    ButtonStyle m_drawnStyle;       // its assignment leaves out the roles
    const ColourRoles* m_drawnRoles = nullptr;
    wxString m_drawnLabel;
    wxColour m_drawnBackground;
};

class Button : public wxControl {
public:
    /// The style is the owner's and must outlive the button.
    Button(wxWindow* parent, wxWindowID id, const wxString& label, const ButtonStyle& style);

    /// Sizes the button to the style and redraws its images (only when something they show has
    /// changed, and not for a state pair whose images are still kept). Call after every change
    /// of a state, the label or the style.
    void ApplyStyle();

    /// How many state pairs keep their images.
    static constexpr size_t kKeptStates = ButtonFaces::kKeptStates;

    wxString label;
    int txState = 0;
    int rxState = 0;

    const ButtonStyle& Style() const { return *m_style; }
    const wxBitmap& NormalImage() const { return m_faces.Normal(); }
    const wxBitmap& RolloverImage() const { return m_faces.Rollover(); }
    const wxBitmap& PressedImage() const { return m_faces.Pressed(); }
    /// How often the images were drawn (to see that unchanged buttons are not redrawn).
    int Rebuilds() const { return m_faces.Rebuilds(); }

    using LabelPlacement = ButtonLabelPlacement;
    /// Measures the label in the DC's font.
    static LabelPlacement PlaceLabel(wxDC& dc, const wxString& label, const wxRect& rect);
    /// Draws the placed lines in the DC's font and text colour.
    static void DrawPlacedLabel(wxDC& dc, const LabelPlacement& placement);

    /// Draws one face into a bitmap of the style's size; the label placed for that size and
    /// the font (the style's when it is null).
    static void DrawFace(wxBitmap& bitmap, const ButtonStyle& style,
                         const LabelPlacement& label, int txState, int rxState,
                         const wxColour& background, const wxColour& upper,
                         const wxColour& lower, bool pressed, const wxFont& font = wxNullFont);
    /// The rollover colour of a colour under the style's "Rollover Tint".
    static wxColour Rollover(const wxColour& c, const ButtonStyle& style);

    /// The theme's attributes, read once: every paint asks for the control's font and colours,
    /// and GTK would build them from a style context each time.
    wxVisualAttributes GetDefaultAttributes() const override;

protected:
    wxSize DoGetBestSize() const override;
    bool AcceptsFocus() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    const ButtonStyle* m_style;
    ButtonFaces m_faces;
    bool m_hover = false;
    bool m_down = false;

    wxDECLARE_EVENT_TABLE();
};
