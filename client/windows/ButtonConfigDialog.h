// Public. The button style dialog: edits a copy of one ButtonStyle (size, drawing style, how
// "selected" shows, the label font and colour, and each colour its role list names) while a
// sample button shows the result. It builds its controls itself; the caller reads `working`
// after OK (ButtonStyle::Configure). User-interface thread only.
#pragma once

#include <wx/choice.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <array>
#include <string>

#include "client/shell/ClientDialog.h"
#include "client/windows/Button.h"
#include "client/windows/ButtonStyle.h"

class ButtonConfigDialog : public ClientDialog {
public:
    static constexpr int kFirstColourId = 2000;

    ButtonConfigDialog(wxWindow* parent, wxWindowID id, const ColourRoles& roles,
                       const wxString& title, const ButtonStyle& style);

    /// Opens the dialog modally over the application's top window; on OK copies the edited
    /// style into `style`. Installed as ButtonStyle's dialog.
    static bool Run(const std::string& title, ButtonStyle& style);

    ButtonStyle working;

    // The controls, for tests (null where the role list leaves a group out).
    Button* sample = nullptr;
    wxRadioButton* unavailable = nullptr;
    wxRadioButton* available = nullptr;
    wxRadioButton* selected = nullptr;
    wxSpinCtrl* heightSpin = nullptr;
    wxSpinCtrl* widthSpin = nullptr;
    wxChoice* styleChoice = nullptr;
    wxCheckBox* sameTopBottom = nullptr;
    wxRadioButton* stripes = nullptr;
    wxRadioButton* colour = nullptr;
    wxSpinCtrl* stripeWidth = nullptr;
    wxStaticText* stripeWidthLabel = nullptr;
    wxCheckBox* sameColour = nullptr;
    wxStaticText* fontSample = nullptr;
    std::array<wxButton*, ButtonStyle::kColours> colourButtons{};
    std::array<wxStaticBitmap*, ButtonStyle::kColours> swatches{};
    std::array<bool, ButtonStyle::kColours> enabledMarks{};
    /// Grid places (row, column) of the colour boxes and of OK/Cancel.
    std::array<wxGBPosition, ButtonStyle::kColours> colourPlaces{};
    wxGBPosition buttonsPlace;

    void OnStyle(wxCommandEvent& event);
    void OnSize(wxSpinEvent& event);
    void OnStripeWidth(wxSpinEvent& event);
    void OnSameTopBottom(wxCommandEvent& event);
    void OnStripeOptions(wxCommandEvent& event);
    void OnSelectFont(wxCommandEvent& event);
    void OnSelectColor(wxCommandEvent& event);
    void OnSampleState(wxCommandEvent& event);
    /// Sets colour k as a colour dialog would have (the stripe colours kept equal under "Same
    /// Color"), repaints the swatches and the sample.
    void ChooseColour(int k, const wxColour& chosen);

private:
    void PaintEntrySwatch(int k);
    void RefreshSample();
    void ApplyStripeRules();

    ButtonStyle m_sampleStyle;
};
