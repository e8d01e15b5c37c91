// Public. A plain settings dialog for the operator windows and logger interfaces until their own
// dialogs exist: it edits the object's name. Modal over the application's top window.
#pragma once

#include <wx/textctrl.h>

#include <string>

#include "client/shell/ClientDialog.h"

class SimpleSettingsDialog : public ClientDialog {
public:
    SimpleSettingsDialog(const wxString& title, const wxSize& design, const std::string& name);
    std::string Name() const;
    wxTextCtrl* NameField() { return m_name; }

    /// Shows the dialog; on OK copies the edited name into `name` and returns true.
    static bool Run(const wxString& title, const wxSize& design, std::string& name);

private:
    wxTextCtrl* m_name;
};
