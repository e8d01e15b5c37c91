/*
 * Builds the panels' shared wx dialogs and helpers. The server form shows four labelled text
 * fields, filled from a ServerFields and read back as one in address, port, station, radio order.
 * The About box pairs the drawn icon with the program's name and version, and the message box logs
 * its text before showing it modally.
 */
#include "panels/common/PanelDialogs.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {
// Index i pairs this label with edit i, with window id 1000 + i, and with the same position in
// ServerFields.
const char* const kServerLabels[4] = {"Server name or address", "Server port", "Station", "Radio"};
}

CServerDialog::CServerDialog(wxWindow* parent, const ServerFields& fields)
    : wxDialog(parent, wxID_ANY, "Server Information") {
    const std::string values[4] = {fields.address, fields.port, fields.station, fields.radio};
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 4; ++i) {
        column->Add(new wxStaticText(this, wxID_ANY, kServerLabels[i]), 0, wxLEFT | wxRIGHT | wxTOP, 8);
        m_edits[i] = new wxTextCtrl(this, 1000 + i, wxString::FromUTF8(values[i]), wxDefaultPosition,
                                    wxSize(DluX(150), -1));
        column->Add(m_edits[i], 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    }
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    m_edits[0]->SetFocus();
    m_edits[0]->SelectAll();
}

ServerFields CServerDialog::Fields() const {
    // Values are read back as UTF-8, matching the FromUTF8 used when the fields were filled.
    auto text = [this](int i) { return std::string(m_edits[i]->GetValue().utf8_str()); };
    return {text(0), text(1), text(2), text(3)};
}

CAboutDlg::CAboutDlg(wxWindow* parent, const wxString& program, const wxString& version)
    : wxDialog(parent, wxID_ANY, "About " + program) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap icon;
    icon.CopyFromIcon(PanelIcon());
    row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, 10);
    row->Add(new wxStaticText(this, wxID_ANY, program + " Version " + version), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
}

// Draws two blue squares, one light-blue square and a red circle on white in a 32 by 32 bitmap,
// then converts it to an icon.
wxIcon PanelIcon() {
    wxBitmap bitmap(32, 32);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(wxColour(0, 0, 255)));
        dc.DrawRectangle(2, 2, 13, 13);
        dc.DrawRectangle(17, 2, 13, 13);
        dc.SetBrush(wxBrush(wxColour(128, 128, 255)));
        dc.DrawRectangle(2, 17, 13, 13);
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        dc.DrawCircle(23, 23, 7);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

void PanelMessageBox(const std::string& text, const wxString& caption, wxWindow* parent) {
    // The text is logged before the box opens, so it is recorded even while ShowModal blocks until
    // the user closes the box.
    PanelLogLine(text);
    // The toolkit's own dialog class (not the desktop's native box), so that it is a window of
    // this program like any other.
    wxGenericMessageDialog box(parent, wxString::FromUTF8(text), caption, wxOK);
    box.ShowModal();
}
