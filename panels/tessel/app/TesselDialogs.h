// Internal. Tessel's small dialogs: the four panel colours, the frequency entry and the
// relative-antenna commands.
#pragma once

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "panels/tessel/TesselPanel.h"

/// "Colors": a colour chooser for each of Unavailable, Available, Selected and Text. One object
/// lives for the whole run, so the chooser keeps its custom colours.
class CColorsDialog : public wxDialog {
public:
    explicit CColorsDialog(wxWindow* parent);
    /// Runs the dialog on a copy of the colours; true with the new ones on OK.
    bool Edit(TesselColors& colors);

private:
    void Choose(ColorRef& value);
    TesselColors m_values;
    wxColourData m_chooser;
};

/// "Frequency": one field, empty at every showing.
class CFrequencyDlg : public wxDialog {
public:
    explicit CFrequencyDlg(wxWindow* parent);
    std::string Text() const { return std::string(m_edit->GetValue().utf8_str()); }

private:
    wxTextCtrl* m_edit;
};

/// "Relative Antennas": each button sends at once; the dialog stays open.
class CRelative : public wxDialog {
public:
    CRelative(wxWindow* parent, TesselPanel& panel);
};
