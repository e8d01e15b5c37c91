// Public. Edits the server connection's address and TCP port; the port must be a whole number
// from 0 to 65535 before the dialog can be confirmed, whether by mouse or keyboard.
#pragma once

#include <string>

#include "client/shell/ClientForms.h"

class NetworkDialog : public wxfb_NetworkDialog {
public:
    /// Title "Network", 190 x 242 pixels (or what the controls need).
    NetworkDialog(wxWindow* parent, const std::string& address, int port);

    std::string address;
    int port;
    int newPort = 0;   // set only by a successful OK

    /// The address field's text, taken as typed.
    std::string AddressText() const;
    /// Checks the port field and ends the dialog with OK when it holds a valid port.
    void TryAccept();

    /// The modal dialog that CommunicationsManager::Configure opens.
    static bool Run(std::string& address, int& port);

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnOK(wxMouseEvent& event) override;
    void OnCancel(wxMouseEvent& event) override;
    /// Shows "Port must be a number between 0 and 65535".
    virtual void ShowPortError();

private:
    void OnOKCommand(wxCommandEvent& event);
};
