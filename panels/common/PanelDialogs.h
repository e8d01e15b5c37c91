// Public. The wx parts that Tessel and Twirl share: the server dialog, the about box, the
// program icon and the message box that also logs its text.
#pragma once

#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/textctrl.h>

#include "panels/common/PanelText.h"

/// Dialog units of the panels' dialogs in pixels (8-point dialog font: 6 x 13 per character
/// cell, a unit being a quarter of its width and an eighth of its height).
inline int DluX(int x) { return (x * 3 + 1) / 2; }
inline int DluY(int y) { return (y * 13 + 4) / 8; }
inline wxPoint DluPoint(int x, int y) { return wxPoint(DluX(x), DluY(y)); }
inline wxSize DluSize(int w, int h) { return wxSize(DluX(w), DluY(h)); }

/// "Server Information": the server's name or address, port, station and radio.
class CServerDialog : public wxDialog {
public:
    CServerDialog(wxWindow* parent, const ServerFields& fields);
    /// The four texts as the operator left them.
    ServerFields Fields() const;

private:
    wxTextCtrl* m_edits[4];
};

/// "About Tessel" / "About Twirl" with the program's icon and version line.
class CAboutDlg : public wxDialog {
public:
    CAboutDlg(wxWindow* parent, const wxString& program, const wxString& version);
};

/// The program's icon, drawn: a knob-and-buttons badge in the panel's colours.
wxIcon PanelIcon();

/// A modal message box with only an OK button, captioned with the program's name; the text
/// also goes to standard error.
void PanelMessageBox(const std::string& text, const wxString& caption, wxWindow* parent);
