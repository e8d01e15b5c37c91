/*
 * Shows a resizable dialog with one text field prefilled with a name, and hands back the edited
 * name only when the user confirms with OK.
 */
#include "client/shell/SimpleSettingsDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "client/shell/ClientForms.h"

SimpleSettingsDialog::SimpleSettingsDialog(const wxString& title, const wxSize& design,
                                           const std::string& name)
    : ClientDialog(wxTheApp->GetTopWindow(), wxID_ANY, title, wxDefaultPosition, design,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Name"), 0, wxALL, 5);
    // The name travels as UTF-8: it is converted here and converted back in Name, so non-ASCII
    // text survives the round trip.
    m_name = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(name.c_str()));
    top->Add(m_name, 0, wxALL | wxEXPAND, 5);
    top->AddStretchSpacer(1);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 5);
    SetSizer(top);
    SizeAtLeast(this, design);
}

std::string SimpleSettingsDialog::Name() const { return std::string(m_name->GetValue().utf8_str()); }

bool SimpleSettingsDialog::Run(const wxString& title, const wxSize& design, std::string& name) {
    SimpleSettingsDialog dialog(title, design, name);
    // Any result other than OK, including closing the window, leaves name untouched.
    if (dialog.ShowModal() != wxID_OK) return false;
    name = dialog.Name();
    return true;
}
