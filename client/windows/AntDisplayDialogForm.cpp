/*
 * Builds the settings dialog's controls in seven horizontal rows inside a vertical box sizer. The
 * rows are the title, the three display flags, the section tree beside the per-section fields,
 * font and initial width, the colour buttons with their swatches, bold and italic, and New,
 * Delete, OK and Cancel. Each control event is bound to a virtual handler so the derived dialog's
 * overrides receive it, and the destructor unbinds the same list. Only the tree row takes extra
 * height when the dialog grows.
 */
#include "client/windows/AntDisplayDialogForm.h"

#include <wx/sizer.h>

#include "client/shell/ClientForms.h"
#include "client/windows/DialogHelpers.h"

namespace {

// Margin in pixels on every side (wxALL) of each control.
constexpr int kBorder = 5;

// All four spin controls come from here. NewSpin gets low again as its fourth argument and the
// same 50 for each.
wxSpinCtrl* Spin(wxWindow* parent, int low, int high) {
    return NewSpin(parent, low, high, low, 50);
}

// A blank 24 by 16 bitmap shown at exactly that size, which the dialog repaints with a colour.
wxStaticBitmap* Swatch(wxWindow* parent) {
    return new wxStaticBitmap(parent, wxID_ANY, wxBitmap(24, 16), wxDefaultPosition, wxSize(24, 16));
}

}  // namespace

wxfb_AntDisplayDialog::wxfb_AntDisplayDialog(wxWindow* parent, wxWindowID id,
                                             const wxString& title, const wxPoint& pos,
                                             const wxSize& size, long style)
    : ClientDialog(parent, id, title, pos, size, style) {
    // No minimum or maximum size hint is set here.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    m_titleLabel = new wxStaticText(this, wxID_ANY, "Title");
    m_title = new wxTextCtrl(this, wxID_ANY, "");
    m_title->SetMinSize(wxSize(200, -1));
    row1->Add(m_titleLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    row1->Add(m_title, 0, wxALL, kBorder);
    top->Add(row1, 0, wxEXPAND);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    m_selectAntennas = new wxCheckBox(this, wxID_ANY, "Select Antennas");
    m_returnToLogger = new wxCheckBox(this, wxID_ANY, "Return to Logger After Input");
    m_allowResizing = new wxCheckBox(this, wxID_ANY, "Allow Resizing");
    for (wxWindow* w : {static_cast<wxWindow*>(m_selectAntennas), static_cast<wxWindow*>(m_returnToLogger),
                        static_cast<wxWindow*>(m_allowResizing)}) {
        row2->Add(w, 0, wxALL, kBorder);
    }
    top->Add(row2, 0, wxEXPAND);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    // Hiding the root shows the sections as a flat list. Single selection matters because the
    // fields beside the tree edit one entry at a time. 180 by 250 is only the starting size;
    // wxEXPAND lets the tree follow the row's height.
    m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(180, 250),
                            wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE);
    row3->Add(m_tree, 0, wxALL | wxEXPAND, kBorder);
    auto* fields = new wxBoxSizer(wxVERTICAL);
    auto* pair = new wxBoxSizer(wxHORIZONTAL);
    m_stationLabel = new wxStaticText(this, wxID_ANY, "Station");
    // Station and radio accept 1 to 1000.
    m_station = Spin(this, 1, 1000);
    m_radioLabel = new wxStaticText(this, wxID_ANY, "Radio");
    m_radio = Spin(this, 1, 1000);
    pair->Add(m_stationLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    pair->Add(m_station, 0, wxALL, kBorder);
    pair->Add(m_radioLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    pair->Add(m_radio, 0, wxALL, kBorder);
    fields->Add(pair, 0);
    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    m_labelLabel = new wxStaticText(this, wxID_ANY, "Label");
    m_label = new wxTextCtrl(this, wxID_ANY, "");
    m_label->SetMinSize(wxSize(150, -1));
    labelRow->Add(m_labelLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    labelRow->Add(m_label, 0, wxALL, kBorder);
    fields->Add(labelRow, 0);
    m_showTxRx = new wxCheckBox(this, wxID_ANY, "Show TX and RX Antennas");
    m_center = new wxCheckBox(this, wxID_ANY, "Center Selected Antenna");
    fields->Add(m_showTxRx, 0, wxALL, kBorder);
    fields->Add(m_center, 0, wxALL, kBorder);
    auto* maxRow = new wxBoxSizer(wxHORIZONTAL);
    m_maxAntennasLabel = new wxStaticText(this, wxID_ANY, "Maximum Antennas");
    // Maximum Antennas accepts 1 to 100 here.
    m_maxAntennas = Spin(this, 1, 100);
    maxRow->Add(m_maxAntennasLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    maxRow->Add(m_maxAntennas, 0, wxALL, kBorder);
    fields->Add(maxRow, 0);
    // The fields column takes the row's spare width, and the tree keeps its own width.
    row3->Add(fields, 1, wxEXPAND);
    top->Add(row3, 1, wxEXPAND);

    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    m_font = new wxButton(this, wxID_ANY, "Font");
    // Fixed at 200 pixels and not auto-resized, so a long font description does not reflow the
    // row.
    m_fontSample = new wxStaticText(this, wxID_ANY, "Font Name", wxDefaultPosition, wxSize(200, -1),
                                    wxST_NO_AUTORESIZE);
    m_initialWidthLabel = new wxStaticText(this, wxID_ANY, "Initial Width");
    // Initial width accepts 1 to 99; the frame multiplies it by the display font's average
    // character width.
    m_initialWidth = Spin(this, 1, 99);
    row4->Add(m_font, 0, wxALL, kBorder);
    row4->Add(m_fontSample, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    row4->Add(m_initialWidthLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    row4->Add(m_initialWidth, 0, wxALL, kBorder);
    top->Add(row4, 0, wxEXPAND);

    auto* row5 = new wxBoxSizer(wxHORIZONTAL);
    m_selectedColor = new wxButton(this, wxID_ANY, "Selected Color");
    m_selectedSwatch = Swatch(this);
    m_unavailableColor = new wxButton(this, wxID_ANY, "Unavailable Color");
    m_unavailableSwatch = Swatch(this);
    m_backgroundColor = new wxButton(this, wxID_ANY, "Background Color");
    m_backgroundSwatch = Swatch(this);
    // Each colour button is followed by its swatch.
    for (auto [button, swatch] : {std::pair{m_selectedColor, m_selectedSwatch},
                                  std::pair{m_unavailableColor, m_unavailableSwatch},
                                  std::pair{m_backgroundColor, m_backgroundSwatch}}) {
        row5->Add(button, 0, wxALL, kBorder);
        row5->Add(swatch, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    }
    top->Add(row5, 0, wxEXPAND);

    auto* row6 = new wxBoxSizer(wxHORIZONTAL);
    m_boldSelected = new wxCheckBox(this, wxID_ANY, "Bold Selected Antenna");
    m_italicUnavailable = new wxCheckBox(this, wxID_ANY, "Italicize Unavailable Antennas");
    row6->Add(m_boldSelected, 0, wxALL, kBorder);
    row6->Add(m_italicUnavailable, 0, wxALL, kBorder);
    top->Add(row6, 0, wxEXPAND);

    auto* row7 = new wxBoxSizer(wxHORIZONTAL);
    m_new = new wxButton(this, wxID_ANY, "New");
    m_delete = new wxButton(this, wxID_ANY, "Delete");
    // The stock ids mark these as the dialog's OK and Cancel buttons. Their clicks go to the
    // handlers bound below, which end the modal loop themselves.
    m_ok = new wxButton(this, wxID_OK, "OK");
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    row7->Add(m_new, 0, wxALL, kBorder);
    row7->Add(m_delete, 0, wxALL, kBorder);
    // The stretch spacer pushes OK and Cancel to the right edge.
    row7->AddStretchSpacer();
    row7->Add(m_ok, 0, wxALL, kBorder);
    row7->Add(m_cancel, 0, wxALL, kBorder);
    top->Add(row7, 0, wxEXPAND);

    // Layout runs once the sizer is attached, and the constructor's size is applied after that.
    SetSizer(top);
    Layout();
    SizeAtLeast(this, size);

    // Binding through pointers to virtual members calls the most-derived override, so
    // AntDisplayDialog's handlers run even though the bind names this class.
    Bind(wxEVT_INIT_DIALOG, &wxfb_AntDisplayDialog::OnInitDialog, this);
    m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, &wxfb_AntDisplayDialog::OnBeginDrag, this);
    m_tree->Bind(wxEVT_TREE_END_DRAG, &wxfb_AntDisplayDialog::OnEndDrag, this);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &wxfb_AntDisplayDialog::OnSelChanged, this);
    // Moving the mouse out of the label field copies its text to the selected tree entry.
    m_label->Bind(wxEVT_LEAVE_WINDOW, &wxfb_AntDisplayDialog::OnLabelLeave, this);
    m_font->Bind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnFont, this);
    m_selectedColor->Bind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnSelectedColor, this);
    m_unavailableColor->Bind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnUnavailableColor, this);
    m_backgroundColor->Bind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnBackgroundColor, this);
    // New and Delete respond to the mouse button going down on them, not to the button's click
    // event. Their handlers therefore take wxMouseEvent, and keyboard activation of these buttons
    // does not reach them.
    m_new->Bind(wxEVT_LEFT_DOWN, &wxfb_AntDisplayDialog::OnNew, this);
    m_delete->Bind(wxEVT_LEFT_DOWN, &wxfb_AntDisplayDialog::OnDelete, this);
    m_cancel->Bind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnCancel, this);
    m_ok->Bind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnOK, this);
}

// Undoes each Bind above with the same event, handler and object.
wxfb_AntDisplayDialog::~wxfb_AntDisplayDialog() {
    Unbind(wxEVT_INIT_DIALOG, &wxfb_AntDisplayDialog::OnInitDialog, this);
    m_tree->Unbind(wxEVT_TREE_BEGIN_DRAG, &wxfb_AntDisplayDialog::OnBeginDrag, this);
    m_tree->Unbind(wxEVT_TREE_END_DRAG, &wxfb_AntDisplayDialog::OnEndDrag, this);
    m_tree->Unbind(wxEVT_TREE_SEL_CHANGED, &wxfb_AntDisplayDialog::OnSelChanged, this);
    m_label->Unbind(wxEVT_LEAVE_WINDOW, &wxfb_AntDisplayDialog::OnLabelLeave, this);
    m_font->Unbind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnFont, this);
    m_selectedColor->Unbind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnSelectedColor, this);
    m_unavailableColor->Unbind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnUnavailableColor, this);
    m_backgroundColor->Unbind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnBackgroundColor, this);
    m_new->Unbind(wxEVT_LEFT_DOWN, &wxfb_AntDisplayDialog::OnNew, this);
    m_delete->Unbind(wxEVT_LEFT_DOWN, &wxfb_AntDisplayDialog::OnDelete, this);
    m_cancel->Unbind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnCancel, this);
    m_ok->Unbind(wxEVT_BUTTON, &wxfb_AntDisplayDialog::OnOK, this);
}
