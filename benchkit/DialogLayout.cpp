/*
 * Builds a dialog's layout: the label beside its stretching control in one row, the standard OK
 * and Cancel buttons below, then sizes the dialog to fit.
 */
#include "benchkit/DialogLayout.h"

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

void LayOutLabelledControl(wxDialog* dialog, const wxString& label, wxWindow* control) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(dialog, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row->Add(control, 1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxALL | wxEXPAND, 10);
    top->Add(dialog->CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    dialog->SetSizerAndFit(top);
}
