/*
 * Builds three small wxWidgets dialogs from static tables: a colour dialog whose four buttons each
 * open a colour chooser on one field of a working copy of the colours, a frequency dialog with one
 * text field, and a grid of relative-antenna buttons that pass each press to the panel. The colour
 * dialog edits m_values, which Edit loads before ShowModal and copies back only on OK. m_chooser
 * lives as long as the dialog, so colours set in one chooser carry over to the next. The relative
 * dialog's button handlers hold the panel by reference, so the panel must outlive the dialog.
 */
#include "panels/tessel/app/TesselDialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "panels/common/PanelDialogs.h"
#include "panels/tessel/app/TesselControls.h"

namespace {
// The relative-antenna commands: position 1 to 4, next, previous.
constexpr int32_t kPosition = 5;
// Each command code goes to TesselPanel::SendRelative together with an antenna number. kPosition
// uses 0 to 3 for "Ant 1" to "Ant 4"; kNext and kPrevious always pass 0.
constexpr int32_t kNext = 6;
constexpr int32_t kPrevious = 7;
}  // namespace

CColorsDialog::CColorsDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Colors") {
    struct Row {
        int id;
        const char* label;
        // A pointer to a member lets one shared lambda shape pick which field of m_values a button
        // edits.
        ColorRef TesselColors::*value;
    };
    // The first number in each row is the button's window id, 3 to 6.
    static const Row kRows[] = {{3, "Unavailable", &TesselColors::unavailable},
                                {4, "Available", &TesselColors::available},
                                {5, "Selected", &TesselColors::selected},
                                {6, "Text", &TesselColors::text}};
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (const Row& row : kRows) {
        auto* b = new wxButton(this, row.id, row.label, wxDefaultPosition, DluSize(60, 14));
        const auto value = row.value;
        // The lambda captures this and the member pointer, not the field itself, so it edits
        // whatever copy Edit has loaded into m_values when the button is pressed.
        b->Bind(wxEVT_BUTTON, [this, value](wxCommandEvent&) { Choose(m_values.*value); });
        column->Add(b, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    }
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();   // Enter stores, as OK is the default
    // The chooser opens with its full custom-colour part shown.
    m_chooser.SetChooseFull(true);
}

// The chooser starts at the field's current colour. Cancel leaves both the field and m_chooser
// unchanged. OK stores the whole colour data back, custom colours included, and converts only red,
// green and blue into a ColorRef.
void CColorsDialog::Choose(ColorRef& value) {
    m_chooser.SetColour(ToColour(value));
    wxColourDialog chooser(this, &m_chooser);
    if (chooser.ShowModal() != wxID_OK) return;
    m_chooser = chooser.GetColourData();
    const wxColour c = m_chooser.GetColour();
    value = MakeColorRef(c.Red(), c.Green(), c.Blue());
}

// The caller's colours change only on OK. Colours picked before a Cancel stay in m_values, but the
// next Edit overwrites them.
bool CColorsDialog::Edit(TesselColors& colors) {
    m_values = colors;
    if (ShowModal() != wxID_OK) return false;
    colors = m_values;
    return true;
}

CFrequencyDlg::CFrequencyDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Frequency") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // wxTE_PROCESS_ENTER makes Enter raise wxEVT_TEXT_ENTER in the field. The binding below turns
    // that into OK, so Enter accepts the typed text.
    m_edit = new wxTextCtrl(this, 1001, "", wxDefaultPosition, DluSize(80, 14), wxTE_PROCESS_ENTER);
    m_edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    column->Add(m_edit, 0, wxEXPAND | wxALL, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    // Focus goes to the field so the user can type at once.
    m_edit->SetFocus();
}

CRelative::CRelative(wxWindow* parent, TesselPanel& panel)
    : wxDialog(parent, wxID_ANY, "Relative Antennas") {
    struct Command {
        int id;
        const char* label;
        int32_t code;
        int32_t antenna;
    };
    static const Command kCommands[] = {{3, "Ant 1", kPosition, 0}, {4, "Ant 2", kPosition, 1},
                                        {5, "Ant 3", kPosition, 2}, {6, "Ant 4", kPosition, 3},
                                        {7, "Previous", kPrevious, 0}, {8, "Next", kNext, 0}};
    // Two columns with 4-pixel gaps, so the six buttons fall into three rows: Ant 1 and 2, Ant 3
    // and 4, then Previous and Next.
    auto* grid = new wxGridSizer(2, 4, 4);
    for (const Command& c : kCommands) {
        auto* b = new wxButton(this, c.id, c.label);
        const int32_t code = c.code, antenna = c.antenna;
        // Each press sends at once through the panel and does not close the dialog. Only OK or
        // Cancel ends it.
        b->Bind(wxEVT_BUTTON, [&panel, code, antenna](wxCommandEvent&) { panel.SendRelative(code, antenna); });
        grid->Add(b, 0, wxEXPAND);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
}
