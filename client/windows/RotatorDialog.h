// Public. The rotator display's settings dialog: edits a copy of the display's settings block
// (the window name among them), with the enable rules between its controls and the action of
// every direction button. Nothing reaches the display unless OK is pressed.
// User-interface thread only, in the dialog's modal loop.
#pragma once

#include "client/windows/RotatorDialogForm.h"
#include "client/windows/RotatorSettings.h"

class RotatorDialog : public wxfb_RotatorDialog {
public:
    using wxfb_RotatorDialog::wxfb_RotatorDialog;

    RotatorSettings settings;

    /// Lists "Row %d Column %d" for the grid of the spins, growing the action list to it.
    void RebuildButtonList();
    /// Picks the colour of pointer index 0 to 3.
    void PickPointerColour(int index, wxStaticBitmap* swatch);
    /// Shows the settings in the controls and takes the size they need before the dialog goes
    /// on screen.
    bool Show(bool show = true) override;

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnBackgroundColor(wxCommandEvent& event) override;
    void OnRotatorSelection(wxCommandEvent& event) override;
    void OnSelectionButtons(wxCommandEvent& event) override;
    void OnConfigureSelectionButtons(wxCommandEvent& event) override;
    void OnShowFixed(wxCommandEvent& event) override;
    void OnDirectionButtons(wxCommandEvent& event) override;
    void OnDirectionRows(wxSpinEvent& event) override;
    void OnDirectionColumns(wxSpinEvent& event) override;
    void OnButtonChoice(wxCommandEvent& event) override;
    void OnCcw(wxCommandEvent& event) override;
    void OnCw(wxCommandEvent& event) override;
    void OnStop(wxCommandEvent& event) override;
    void OnHeading(wxCommandEvent& event) override;
    void OnHeadingValue(wxSpinEvent& event) override;
    void OnConfigureDirectionButtons(wxCommandEvent& event) override;
    void OnCompassDisplay(wxCommandEvent& event) override;
    void OnNumberOfRotators(wxSpinEvent& event) override;
    void OnShowRotatorNames(wxCommandEvent& event) override;
    void OnCompassFont(wxCommandEvent& event) override;
    void OnPointer1(wxCommandEvent& event) override;
    void OnPointer3(wxCommandEvent& event) override;
    void OnPointer2(wxCommandEvent& event) override;
    void OnPointer4(wxCommandEvent& event) override;
    void OnShowDegrees(wxCommandEvent& event) override;
    void OnDigitalAllowInput(wxCommandEvent& event) override;
    void OnConfigureRotateButton(wxCommandEvent& event) override;
    void OnDigitalFont(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    void SelectionRule();
    void SelectionButtonsRule();
    void FixedRule();
    void CompassRule();
    void NamesFontRule();
    void PointerRule();
    void DigitalRule();
    void RotateButtonRule();
    void DirectionButtonsRule();
    void ShowAction();
    /// The action of the selected button, or null when none is selected.
    int* SelectedAction();
    void SetAction(int action, bool headingEnabled);

    bool m_filled = false;   // the settings are in the controls
};
