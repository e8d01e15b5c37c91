/*
 * A modal dialog edits an ID from 0 to 99: SetId fills the spin control, OK copies its value into
 * m_id, and closing any other way leaves m_id as it was.
 */
#include "benchkit/CIdent.h"

#include "benchkit/DialogLayout.h"

#include <wx/spinctrl.h>

CIdent::CIdent(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Switch ID") {
    m_spin = new wxSpinCtrl(this, 1039, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 99, 0);
    LayOutLabelledControl(this, "Switch ID", m_spin);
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
