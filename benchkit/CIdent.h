// The unit-ID dialog: shows the switch's unit ID (0 to 99) for editing; the last ID shown is
// kept for the whole run.
#pragma once

#include <wx/dialog.h>

class wxSpinCtrl;

class CIdent : public wxDialog {
public:
    explicit CIdent(wxWindow* parent);
    void SetId(int id);
    int GetId() const { return m_id; }

private:
    void OnOK(wxCommandEvent&);
    wxSpinCtrl* m_spin;
    int m_id = 0;
};
