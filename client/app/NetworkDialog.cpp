/*
 * A modal dialog that edits the server address and port. The fields are filled from the
 * constructor's values when the dialog initialises. A mouse OK and the OK command both run the
 * same port check. Run builds the dialog over the application's top window and shows it; only when
 * the dialog ends with OK does it copy the typed address and the checked port back.
 */
#include "client/app/NetworkDialog.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "client/core/SettingsStore.h"

NetworkDialog::NetworkDialog(wxWindow* parent, const std::string& address, int port)
    : wxfb_NetworkDialog(parent, wxID_ANY, "Network", wxDefaultPosition, wxSize(190, 242),
                         wxDEFAULT_DIALOG_STYLE),
      address(address),
      port(port) {
    // A confirmation from the keyboard arrives as the OK button's command: same check.
    Bind(wxEVT_BUTTON, &NetworkDialog::OnOKCommand, this, wxID_OK);
}

std::string NetworkDialog::AddressText() const { return std::string(m_address->GetValue().utf8_str()); }

void NetworkDialog::OnInitDialog(wxInitDialogEvent&) {
    m_address->SetValue(wxString::FromUTF8(address.c_str()));
    m_port->SetValue(wxString::Format("%d", port));
}

void NetworkDialog::TryAccept() {
    int value = 0;
    // ParseInt32 must accept the text and the value must lie from 0 to 65535. For "70000" or "abc"
    // the error box appears, the dialog stays open and newPort keeps its earlier value.
    if (!ParseInt32(std::string(m_port->GetValue().utf8_str()), value) || value < 0 ||
        value > 65535) {
        ShowPortError();
        return;
    }
    newPort = value;
    EndModal(wxID_OK);
}

void NetworkDialog::OnOK(wxMouseEvent&) { TryAccept(); }

void NetworkDialog::OnOKCommand(wxCommandEvent&) { TryAccept(); }

void NetworkDialog::OnCancel(wxMouseEvent&) { EndModal(wxID_CANCEL); }

void NetworkDialog::ShowPortError() {
    wxMessageBox("Port must be a number between 0 and 65535", "Configuration Error",
                 wxOK | wxICON_EXCLAMATION, this);
}

bool NetworkDialog::Run(std::string& addr, int& p) {
    NetworkDialog dialog(wxTheApp->GetTopWindow(), addr, p);
    // Any result other than OK leaves addr and p as they were.
    if (dialog.ShowModal() != wxID_OK) return false;
    addr = dialog.AddressText();
    p = dialog.newPort;
    return true;
}
