// Public. Lets the operator type a station, a radio and a frequency (kHz) by hand. The frequency
// field takes whole numbers from 0 to 2147483647; a text that does not convert (pasted letters,
// a number too large) is refused and the dialog stays open. An empty field means 0.
#pragma once

#include "client/shell/ClientForms.h"

class ManualEntry : public wxfb_ManualEntry {
public:
    /// Title "Manual Entry", 208 x 199 pixels (or what the controls need).
    ManualEntry(wxWindow* parent, int station, int radio, int frequency);

    int GetStation() const { return m_station->GetValue(); }
    int GetRadio() const { return m_radio->GetValue(); }
    /// The converted frequency after OK.
    int GetFrequency() const { return m_frequencyValue; }
    /// Converts the frequency field and ends the dialog with OK when it is a valid frequency.
    void TryAccept();
    wxTextCtrl* FrequencyField() { return m_frequency; }
    wxSpinCtrl* StationSpin() { return m_station; }
    wxSpinCtrl* RadioSpin() { return m_radio; }

protected:
    void OnActivate(wxActivateEvent& event) override;
    void OnEnter(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;
    /// Shows why the frequency was refused.
    virtual void ShowFrequencyError();

private:
    int m_frequencyValue;
};
