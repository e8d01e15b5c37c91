/*
 * Lets the operator enter a station, a radio and a frequency. The frequency field gets an integer
 * validator bound to m_frequencyValue with range 0 to INT_MAX. Both OK and Enter go through
 * TryAccept, which parses the text itself. On failure it shows the error and keeps the dialog
 * open.
 */
#include "client/app/ManualEntry.h"

#include <wx/msgdlg.h>
#include <wx/valnum.h>

#include <climits>

#include "client/core/SettingsStore.h"

ManualEntry::ManualEntry(wxWindow* parent, int station, int radio, int frequency)
    : wxfb_ManualEntry(parent, wxID_ANY, "Manual Entry", wxDefaultPosition, wxSize(208, 199),
                       wxDEFAULT_DIALOG_STYLE),
      m_frequencyValue(frequency) {
    m_station->SetValue(station);
    m_radio->SetValue(radio);
    m_frequency->SetValue(wxString::Format("%d", frequency));
    wxIntegerValidator<int> validator(&m_frequencyValue);
    validator.SetRange(0, INT_MAX);
    m_frequency->SetValidator(validator);
}

// Focusing and selecting the frequency on activation lets typed digits replace the old value.
void ManualEntry::OnActivate(wxActivateEvent&) {
    m_frequency->SetFocus();
    m_frequency->SelectAll();
}

void ManualEntry::TryAccept() {
    const std::string text(m_frequency->GetValue().utf8_str());
    int value = 0;
    // Empty text leaves the value 0. Text that does not parse, such as letters, is refused, and so
    // is a parsed negative like "-5".
    if (!text.empty() && (!ParseInt32(text, value) || value < 0)) {
        ShowFrequencyError();
        return;
    }
    // Stored so that GetFrequency returns the accepted number after OK.
    m_frequencyValue = value;
    EndModal(wxID_OK);
}

void ManualEntry::OnEnter(wxCommandEvent&) { TryAccept(); }

void ManualEntry::OnOK(wxCommandEvent&) { TryAccept(); }

void ManualEntry::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void ManualEntry::ShowFrequencyError() {
    wxMessageBox("Frequency must be a number between 0 and 2147483647", "Manual Entry",
                 wxOK | wxICON_EXCLAMATION, this);
}
