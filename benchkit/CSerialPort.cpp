/*
 * A modal dialog rebuilds the port list each time it is shown and keeps the chosen index and name
 * between showings.
 */
#include "benchkit/CSerialPort.h"

#include "benchkit/DialogLayout.h"
#include "benchkit/PortChoices.h"

#include <wx/combobox.h>

CSerialPort::CSerialPort(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "COM Port"), m_index(benchkit::kDefaultPortIndex) {
    // The starting name comes from the index: index 6 gives COM7.
    m_name = "COM" + std::to_string(m_index + 1);
    m_combo = new wxComboBox(this, 1000, "", wxDefaultPosition, wxSize(220, -1), 0, nullptr, wxCB_READONLY);
    LayOutLabelledControl(this, "Port", m_combo);
    Bind(wxEVT_BUTTON, &CSerialPort::OnOK, this, wxID_OK);
}

int CSerialPort::ShowModal() {
    m_choices = benchkit::PortChoices();
    m_combo->Clear();
    int selection = wxNOT_FOUND;
    for (size_t i = 0; i < m_choices.size(); ++i) {
        m_combo->Append(wxString::FromUTF8(m_choices[i]));
        if (m_choices[i] == m_name) selection = int(i);
    }
    // If the remembered name is not in the new list, nothing is selected.
    m_combo->SetSelection(selection);
    return wxDialog::ShowModal();
}

void CSerialPort::OnOK(wxCommandEvent&) {
    const int sel = m_combo->GetSelection();
    // Without a valid selection, OK keeps the previous port.
    if (sel >= 0 && sel < int(m_choices.size())) {
        m_index = sel;
        m_name = m_choices[size_t(sel)];
    }
    EndModal(wxID_OK);
}

std::string CSerialPort::GetPortName() const { return m_name; }
