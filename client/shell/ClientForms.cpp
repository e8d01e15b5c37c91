/*
 * Builds the three dialog forms of the client. Each constructor creates its controls as children
 * of the dialog, nests them in sizers, sizes the dialog with SizeAtLeast once the sizer is set,
 * and then binds each control's events to a virtual handler; each destructor unbinds the same
 * list. The base handlers skip their event, so until a derived dialog overrides one, wx's default
 * processing still runs.
 */
#include "client/shell/ClientForms.h"

#include "client/shell/SpinControls.h"

// Layout runs first so the best size reflects the sizer just installed. The best size becomes the
// minimum, so the user cannot shrink the dialog below what its controls need. Each axis takes the
// larger of design and best: a design of 300x200 with a best size of 250x260 gives 300x260. A
// default design size (-1) loses to any best size.
void SizeAtLeast(wxWindow* window, const wxSize& design) {
    window->Layout();
    const wxSize best = window->GetBestSize();
    window->SetMinSize(best);
    window->SetSize(wxSize(std::max(design.x, best.x), std::max(design.y, best.y)));
}

wxfb_ConfigDialog::wxfb_ConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : ClientDialog(parent, id, title, pos, size, style) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // With the root hidden, the items added under it show as the top level of the tree.
    m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
    top->Add(m_tree, 1, wxALL | wxEXPAND, 5);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    m_add = new wxButton(this, wxID_ANY, "Add");
    m_delete = new wxButton(this, wxID_ANY, "Delete");
    m_edit = new wxButton(this, wxID_ANY, "Edit");
    row1->Add(m_add, 0, wxALL, 5);
    row1->Add(m_delete, 0, wxALL, 5);
    row1->Add(m_edit, 0, wxALL, 5);
    top->Add(row1, 0, 0, 5);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    m_ok = new wxButton(this, wxID_OK, "OK");
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    row2->Add(m_ok, 0, wxALL, 5);
    row2->Add(m_cancel, 0, wxALL, 5);
    top->Add(row2, 0, 0, 5);
    SetSizer(top);
    SizeAtLeast(this, size);

    Bind(wxEVT_CLOSE_WINDOW, &wxfb_ConfigDialog::OnClose, this);
    Bind(wxEVT_INIT_DIALOG, &wxfb_ConfigDialog::OnInitDialog, this);
    m_tree->Bind(wxEVT_LEFT_DCLICK, &wxfb_ConfigDialog::OnTreeDoubleClick, this);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &wxfb_ConfigDialog::OnTreeSelChanged, this);
    // Bound to both the press and the double click, because in a fast double click the second
    // press arrives as a double-click event; without this, that second press would not reach
    // OnAdd.
    m_add->Bind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnAdd, this);
    m_add->Bind(wxEVT_LEFT_DCLICK, &wxfb_ConfigDialog::OnAdd, this);
    m_delete->Bind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnDelete, this);
    m_edit->Bind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnEdit, this);
    // OK and Cancel react to the mouse press. Their base handlers skip it, so the press goes on to
    // the button, and the button's click then reaches wxDialog's own OK or Cancel handling.
    m_ok->Bind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnOK, this);
    m_cancel->Bind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnCancel, this);
}

// Unbinds while the child controls still exist, since wxWindow destroys them later in its own
// destructor. No event raised during teardown then reaches a handler of a dialog whose derived
// part is already gone.
wxfb_ConfigDialog::~wxfb_ConfigDialog() {
    Unbind(wxEVT_CLOSE_WINDOW, &wxfb_ConfigDialog::OnClose, this);
    Unbind(wxEVT_INIT_DIALOG, &wxfb_ConfigDialog::OnInitDialog, this);
    m_tree->Unbind(wxEVT_LEFT_DCLICK, &wxfb_ConfigDialog::OnTreeDoubleClick, this);
    m_tree->Unbind(wxEVT_TREE_SEL_CHANGED, &wxfb_ConfigDialog::OnTreeSelChanged, this);
    m_add->Unbind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnAdd, this);
    m_add->Unbind(wxEVT_LEFT_DCLICK, &wxfb_ConfigDialog::OnAdd, this);
    m_delete->Unbind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnDelete, this);
    m_edit->Unbind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnEdit, this);
    m_ok->Unbind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnOK, this);
    m_cancel->Unbind(wxEVT_LEFT_DOWN, &wxfb_ConfigDialog::OnCancel, this);
}

wxfb_NetworkDialog::wxfb_NetworkDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxPoint& pos, const wxSize& size, long style)
    : ClientDialog(parent, id, title, pos, size, style) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_addressLabel = new wxStaticText(this, wxID_ANY, "Address");
    m_addressLabel->Wrap(-1);
    top->Add(m_addressLabel, 0, wxALL, 5);
    m_address = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
    top->Add(m_address, 0, wxALL, 5);
    m_portLabel = new wxStaticText(this, wxID_ANY, "Port");
    m_portLabel->Wrap(-1);
    top->Add(m_portLabel, 0, wxALL, 5);
    m_port = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    top->Add(m_port, 0, wxALL, 5);
    // Proportion-1 spacers above OK and below Cancel share any extra height equally, which keeps
    // the two buttons in the vertical middle as the dialog grows.
    top->Add(0, 0, 1, wxEXPAND, 5);
    m_ok = new wxButton(this, wxID_OK, "OK");
    top->Add(m_ok, 0, wxALL, 5);
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    top->Add(m_cancel, 0, wxALL, 5);
    top->Add(0, 0, 1, wxEXPAND, 5);
    SetSizer(top);
    SizeAtLeast(this, size);

    Bind(wxEVT_INIT_DIALOG, &wxfb_NetworkDialog::OnInitDialog, this);
    m_ok->Bind(wxEVT_LEFT_DOWN, &wxfb_NetworkDialog::OnOK, this);
    m_cancel->Bind(wxEVT_LEFT_DOWN, &wxfb_NetworkDialog::OnCancel, this);
}

wxfb_NetworkDialog::~wxfb_NetworkDialog() {
    Unbind(wxEVT_INIT_DIALOG, &wxfb_NetworkDialog::OnInitDialog, this);
    m_ok->Unbind(wxEVT_LEFT_DOWN, &wxfb_NetworkDialog::OnOK, this);
    m_cancel->Unbind(wxEVT_LEFT_DOWN, &wxfb_NetworkDialog::OnCancel, this);
}

wxfb_ManualEntry::wxfb_ManualEntry(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style)
    : ClientDialog(parent, id, title, pos, size, style) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Fixed 10-pixel gaps with proportion 0 pad the top of the form, the space before the buttons
    // and the bottom.
    top->Add(0, 10, 0, 0, 5);
    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_stationLabel = new wxStaticText(this, wxID_ANY, "Station");
    m_stationLabel->Wrap(-1);
    grid->Add(m_stationLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Station and radio range from 1 to 100000, start at 1 and are designed 60 pixels wide;
    // NewSpin widens them when their widest value and arrows need more room.
    m_station = NewSpin(this, 1, 100000, 1, 60);
    grid->Add(m_station, 0, wxALL, 5);
    m_radioLabel = new wxStaticText(this, wxID_ANY, "Radio");
    m_radioLabel->Wrap(-1);
    grid->Add(m_radioLabel, 0, wxALL, 5);
    m_radio = NewSpin(this, 1, 100000, 1, 60);
    grid->Add(m_radio, 0, wxALL, 5);
    top->Add(grid, 0, wxEXPAND, 5);
    top->Add(0, 5, 0, 0, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_frequencyLabel = new wxStaticText(this, wxID_ANY, "Frequency");
    m_frequencyLabel->Wrap(-1);
    row->Add(m_frequencyLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // wxTE_PROCESS_ENTER makes Enter in this field raise wxEVT_TEXT_ENTER, which is bound to
    // OnEnter below.
    m_frequency = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_PROCESS_ENTER);
    row->Add(m_frequency, 0, wxALL, 5);
    top->Add(row, 0, 0, 5);
    top->Add(0, 10, 0, 0, 5);
    // Once Realize runs, the standard button sizer places OK and Cancel in the platform's order;
    // buttons created with only wxID_OK and wxID_CANCEL get stock labels.
    m_buttons = new wxStdDialogButtonSizer();
    m_buttonsOK = new wxButton(this, wxID_OK);
    m_buttons->AddButton(m_buttonsOK);
    m_buttonsCancel = new wxButton(this, wxID_CANCEL);
    m_buttons->AddButton(m_buttonsCancel);
    m_buttons->Realize();
    top->Add(m_buttons, 0, wxEXPAND | wxALL, 5);
    top->Add(0, 10, 0, 0, 5);
    SetSizer(top);
    SizeAtLeast(this, size);

    // These buttons are bound to wxEVT_BUTTON rather than the mouse press, and the skipping base
    // handlers let wxDialog's own OK and Cancel handling run.
    Bind(wxEVT_ACTIVATE, &wxfb_ManualEntry::OnActivate, this);
    m_frequency->Bind(wxEVT_TEXT_ENTER, &wxfb_ManualEntry::OnEnter, this);
    m_buttonsCancel->Bind(wxEVT_BUTTON, &wxfb_ManualEntry::OnCancel, this);
    m_buttonsOK->Bind(wxEVT_BUTTON, &wxfb_ManualEntry::OnOK, this);
}

wxfb_ManualEntry::~wxfb_ManualEntry() {
    Unbind(wxEVT_ACTIVATE, &wxfb_ManualEntry::OnActivate, this);
    m_frequency->Unbind(wxEVT_TEXT_ENTER, &wxfb_ManualEntry::OnEnter, this);
    m_buttonsCancel->Unbind(wxEVT_BUTTON, &wxfb_ManualEntry::OnCancel, this);
    m_buttonsOK->Unbind(wxEVT_BUTTON, &wxfb_ManualEntry::OnOK, this);
}
