// Public. The base of every settings dialog of the client: a wxDialog that goes on screen at
// once. User-interface thread only.
#pragma once

#include <wx/dialog.h>

class ClientDialog : public wxDialog {
public:
    ClientDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE);
};
