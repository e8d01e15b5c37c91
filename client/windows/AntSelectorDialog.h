// Public. The antenna selector's settings dialog: works on a copy of the selector's settings,
// fills its generated form from it, keeps the enable rules of the controls, and copies the
// controls back into the copy on OK. Modal over the application's top window.
// User-interface thread only.
#pragma once

#include "client/windows/AntSelectorDialogForm.h"
#include "client/windows/SelectorSettings.h"

class AntSelectorDialog : public wxfb_AntSelectorDialog {
public:
    AntSelectorDialog(wxWindow* parent, const SelectorSettings& settings);

    /// Shows the dialog on `settings`; true after OK, with the edited values in `settings`.
    /// Installed as the selector's dialog.
    static bool Run(SelectorSettings& settings);

    SelectorSettings settings;

    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnBackgroundColor(wxCommandEvent& event) override;
    void OnStationWithLoggerFocus(wxCommandEvent& event) override;
    void OnShowAntennaName(wxCommandEvent& event) override;
    void OnAntennaFont(wxCommandEvent& event) override;
    void OnShowLoggerMessages(wxCommandEvent& event) override;
    void OnLoggerFont(wxCommandEvent& event) override;
    void OnShowTrButtons(wxCommandEvent& event) override;
    void OnConfigureTrButtons(wxCommandEvent& event) override;
    void OnConfigureButtons(wxCommandEvent& event) override;
    void OnGapChoice(wxCommandEvent& event) override;
    void OnShowTxRxState(wxCommandEvent& event) override;
    void OnInoperativeColor(wxCommandEvent& event) override;
    void OnReceiveColor(wxCommandEvent& event) override;
    void OnInhibitedColor(wxCommandEvent& event) override;
    void OnTransmitColor(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    void LoggerFocusRule();
    void AntennaNameRule();
    void LabelRule();
    void TrButtonsRule();
    void LoggerMessageRule();
    void GapRule();
    void StatusRule();
};
