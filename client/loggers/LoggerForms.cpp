/*
 * Builds the logger interfaces' settings forms in code. The LoggerDialogForm constructor lays down
 * one grid per radio. Each interface form's constructor then adds a field grid with AddFieldGrid,
 * fills it with AddTextField, AddSpinField and AddAddressAndPort, and appends check boxes with
 * AddOption. It must end with Finish, which adds OK and Cancel, attaches the sizer and binds the
 * events to the virtual handlers. The per-radio vectors are filled together, so index i in each
 * names the same radio, and the destructor unbinds what Finish bound.
 */
#include "client/loggers/LoggerForms.h"

#include <algorithm>

#include "client/shell/ClientForms.h"
#include "client/shell/SpinControls.h"

namespace {

const char kMinimizeLabel[] = "Minimize when logger is minimized";
// The longest address a field must show whole: a dotted address, and a daemon's with its port.
const char kWidestAddress[] = "255.255.255.255";
const char kWidestDaemon[] = "255.255.255.255:65535";

}  // namespace

LoggerDialogForm::LoggerDialogForm(wxWindow* parent, const wxString& title, const wxSize& size,
                                   int radios)
    : ClientDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE) {
    // m_top is the form's single column; it is attached to the dialog only in Finish, so until
    // then the form has no sizer.
    m_top = new wxBoxSizer(wxVERTICAL);
    m_top->Add(0, 10, 0, 0, 5);
    for (int i = 0; i < radios; ++i) {
        // Three rows of two columns: the "Radio n" box with an empty cell beside it, then Station
        // and Radio, each a label and its number field.
        auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
        grid->SetFlexibleDirection(wxBOTH);
        grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
        auto* use = new wxCheckBox(this, wxID_ANY, wxString::Format("Radio %d", i + 1));
        // Only the first radio starts checked, like a new LoggerInterface, whose only used radio
        // is its first.
        use->SetValue(i == 0);
        grid->Add(use, 0, wxALL, 5);
        grid->Add(0, 0, 1, wxEXPAND, 5);
        auto* stationLabel = new wxStaticText(this, wxID_ANY, "Station");
        grid->Add(stationLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        auto* station = NewSpin(this, 1, 100000, 1, 60);
        grid->Add(station, 0, wxALL, 5);
        auto* radioLabel = new wxStaticText(this, wxID_ANY, "Radio");
        grid->Add(radioLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        // The Radio field starts at the radio's own number, so with two radios the fields read 1
        // and 2; both number fields accept 1 to 100000 and are 60 wide.
        auto* radio = NewSpin(this, 1, 100000, i + 1, 60);
        grid->Add(radio, 0, wxALL, 5);
        m_top->Add(grid, 1, wxEXPAND | wxALL, 5);
        m_use.push_back(use);
        m_stationLabel.push_back(stationLabel);
        m_station.push_back(station);
        m_radioLabel.push_back(radioLabel);
        m_radio.push_back(radio);
    }
    m_top->Add(0, 10, 0, 0, 5);
}

LoggerDialogForm::~LoggerDialogForm() {
    // Undoes each Bind that Finish made; the buttons stay null when Finish never ran, hence their
    // checks.
    Unbind(wxEVT_INIT_DIALOG, &LoggerDialogForm::OnInitDialog, this);
    for (wxCheckBox* use : m_use) use->Unbind(wxEVT_CHECKBOX, &LoggerDialogForm::OnUseRadio, this);
    if (m_ok) m_ok->Unbind(wxEVT_BUTTON, &LoggerDialogForm::OnOK, this);
    if (m_cancel) m_cancel->Unbind(wxEVT_BUTTON, &LoggerDialogForm::OnCancel, this);
}

wxFlexGridSizer* LoggerDialogForm::AddFieldGrid() {
    // Zero rows lets the grid grow a row per added field; the two columns hold label and field.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    m_top->Add(grid, 0, wxEXPAND | wxALL, 5);
    return grid;
}

wxTextCtrl* LoggerDialogForm::AddTextField(wxFlexGridSizer* grid, const char* label,
                                           const char* text, const char* widest) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* field = new wxTextCtrl(this, wxID_ANY, text);
    if (widest) {
        // Two characters to spare: before the dialog is shown GTK reports a little less
        // padding around the text than it then draws.
        const wxSize needed =
            field->GetSizeFromTextSize(field->GetTextExtent(wxString(widest) + "00").x);
        // The default width is kept when it is wider, so widest can only widen the field; -1 keeps
        // the default height.
        field->SetMinSize(wxSize(std::max(needed.x, field->GetSize().x), -1));
    }
    grid->Add(field, 0, wxALL | wxEXPAND, 5);
    return field;
}

wxSpinCtrl* LoggerDialogForm::AddSpinField(wxFlexGridSizer* grid, const char* label, int width,
                                           int min, int max, int initial) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // NewSpin takes minimum, maximum, initial value and width in that order, as the constructor's
    // calls use it too.
    auto* field = NewSpin(this, min, max, initial, width);
    grid->Add(field, 0, wxALL, 5);
    return field;
}

void LoggerDialogForm::AddAddressAndPort(wxFlexGridSizer* grid, wxTextCtrl*& address,
                                         wxSpinCtrl*& port, int defaultPort) {
    address = AddTextField(grid, "Address", "127.0.0.1", kWidestAddress);
    port = AddSpinField(grid, "Port", 90, 1, 65535, defaultPort);
}

wxCheckBox* LoggerDialogForm::AddOption(const char* label) {
    auto* box = new wxCheckBox(this, wxID_ANY, label);
    m_top->Add(box, 0, wxALL, 5);
    return box;
}

void LoggerDialogForm::Finish(const wxSize& size) {
    // The buttons go last so they sit below the interface's own fields; the trailing spacer
    // mirrors the one at the top.
    auto* buttons = new wxStdDialogButtonSizer();
    m_ok = new wxButton(this, wxID_OK);
    buttons->AddButton(m_ok);
    m_cancel = new wxButton(this, wxID_CANCEL);
    buttons->AddButton(m_cancel);
    buttons->Realize();
    m_top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    m_top->Add(0, 10, 0, 0, 5);
    SetSizer(m_top);
    // Every field must be added before this call, since the form is sized here from the controls
    // then held in m_top.
    SizeAtLeast(this, size);

    // Binding to LoggerDialogForm's virtual handlers lets a derived class's override receive the
    // event; the default versions Skip it so normal processing goes on.
    Bind(wxEVT_INIT_DIALOG, &LoggerDialogForm::OnInitDialog, this);
    for (wxCheckBox* use : m_use) use->Bind(wxEVT_CHECKBOX, &LoggerDialogForm::OnUseRadio, this);
    m_ok->Bind(wxEVT_BUTTON, &LoggerDialogForm::OnOK, this);
    m_cancel->Bind(wxEVT_BUTTON, &LoggerDialogForm::OnCancel, this);
}

wxfb_N1mmInterfaceDialog::wxfb_N1mmInterfaceDialog(wxWindow* parent, const wxString& title,
                                                   const wxSize& size)
    : LoggerDialogForm(parent, title, size, 2) {
    wxFlexGridSizer* grid = AddFieldGrid();
    // The N1MM and DXLog forms both default to port 12060.
    AddAddressAndPort(grid, m_address, m_port, 12060);
    m_altF9 = AddOption("Alt-F9 changes antennas");
    m_sendFKeyStatus = AddOption("Send Function Key Status");
    m_minimize = AddOption(kMinimizeLabel);
    Finish(size);
    // Bound after Finish like the shared handlers; this box alone has a handler of its own.
    m_sendFKeyStatus->Bind(wxEVT_CHECKBOX, &wxfb_N1mmInterfaceDialog::OnSendFKeyStatus, this);
}

wxfb_DxlogInterfaceDialog::wxfb_DxlogInterfaceDialog(wxWindow* parent, const wxString& title,
                                                     const wxSize& size)
    : LoggerDialogForm(parent, title, size, 2) {
    wxFlexGridSizer* grid = AddFieldGrid();
    AddAddressAndPort(grid, m_address, m_port, 12060);
    m_antennaKey = AddOption("Alt-Shift-F11 changes antennas");
    m_minimize = AddOption(kMinimizeLabel);
    Finish(size);
}

wxfb_WtInterfaceDialog::wxfb_WtInterfaceDialog(wxWindow* parent, const wxString& title,
                                               const wxSize& size)
    : LoggerDialogForm(parent, title, size, 2) {
    wxFlexGridSizer* grid = AddFieldGrid();
    m_stationName = AddTextField(grid, "Station", "STN1");
    AddAddressAndPort(grid, m_address, m_port, 9871);
    m_minimize = AddOption(kMinimizeLabel);
    Finish(size);
}

wxfb_OrInterfaceDialog::wxfb_OrInterfaceDialog(wxWindow* parent, const wxString& title,
                                               const wxSize& size)
    : LoggerDialogForm(parent, title, size, 2) {
    wxFlexGridSizer* grid = AddFieldGrid();
    // The two rig-control daemons default to consecutive ports 4532 and 4533 on the local host,
    // each field sized for an address with its port.
    m_rigctld1 = AddTextField(grid, "rigctld 1", "127.0.0.1:4532", kWidestDaemon);
    m_rigctld2 = AddTextField(grid, "rigctld 2", "127.0.0.1:4533", kWidestDaemon);
    Finish(size);
}

wxfb_WlInterfaceDialog::wxfb_WlInterfaceDialog(wxWindow* parent, const wxString& title,
                                               const wxSize& size)
    : LoggerDialogForm(parent, title, size, 4) {
    wxFlexGridSizer* grid = AddFieldGrid();
    // Polling interval 100 to 2000 ms, 200 by default, in a field 70 wide.
    m_poll = AddSpinField(grid, "Polling Interval (ms)", 70, 100, 2000, 200);
    m_minimize = AddOption(kMinimizeLabel);
    Finish(size);
}
