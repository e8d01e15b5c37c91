#include "benchkit/CIdent.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

CIdent::CIdent(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Switch ID") {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Switch ID"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_spin = new wxSpinCtrl(this, 1039, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 99, 0);
    row->Add(m_spin, 1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxALL | wxEXPAND, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CIdent::OnOK, this, wxID_OK);
}

void CIdent::SetId(int id) {
    m_id = id;
    m_spin->SetValue(id);
}

void CIdent::OnOK(wxCommandEvent&) {
    m_id = m_spin->GetValue();
    EndModal(wxID_OK);
}
