/*
 * Builds the selector dialog's form in code. One vertical sizer holds rows and labelled boxes in
 * order: title, title options, selection, display, TR buttons and labels, exclusive selection,
 * selection buttons, TX/RX status, then OK and Cancel. Controls inside a labelled box are created
 * with that box as their parent. The constructor binds the active controls to virtual handlers
 * that AntSelectorDialog overrides, and the destructor unbinds the same set; the form itself holds
 * no settings.
 */
#include "client/windows/AntSelectorDialogForm.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "client/shell/ClientForms.h"
#include "client/windows/DialogHelpers.h"

namespace {

// The position in this list is the stored gap value, and AntSelectorDialog::GapRule treats entry 0
// as no gap.
const wxString kGapChoices[] = {"No Gap", "Gap After Row", "Gap After Column"};
// Nine layouts; the stored layout is an index into this list, so reordering it changes what saved
// settings mean.
const wxString kLayoutChoices[] = {"Normal",          "Rotate 90",
                                   "Rotate 180",      "Rotate 270",
                                   "Flip Vertical",   "Flip Horizontal",
                                   "Rotate 90 Flip Horizontal", "Rotate 90 Flip Vertical",
                                   "Whatever"};
// The stored TR type is an index into this list.
const wxString kTrTypeChoices[] = {"TX Antenna", "TX & RX Antennas", "Background"};

wxSpinCtrl* Spin(wxWindow* parent, int min, int max) {
    // Each spin control of the form is made here from its range; the dialog sets the real values
    // in OnInitDialog.
    return NewSpin(parent, min, max, min, 50);
}

wxStaticBitmap* Swatch(wxWindow* parent) {
    // An empty 20 x 20 bitmap, painted later by the dialog's PaintSwatch.
    return new wxStaticBitmap(parent, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(20, 20));
}

}  // namespace

wxfb_AntSelectorDialog::wxfb_AntSelectorDialog(wxWindow* parent, wxWindowID id,
                                               const wxString& title, const wxPoint& pos,
                                               const wxSize& size, long style)
    : ClientDialog(parent, id, title, pos, size, style) {
    // Clears any minimum and maximum size, so the sizer and SizeAtLeast settle the size.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Controls in plain rows get a 5-pixel border, and those inside labelled boxes get 3.
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    m_titleLabel = new wxStaticText(this, wxID_ANY, "Title");
    // Widths are fixed: 150 for the title, 50 for the TX and RX labels, and 200 and 170 for the
    // two font samples.
    m_title = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
    m_backgroundColor = new wxButton(this, wxID_ANY, "Background Color");
    m_backgroundSwatch = Swatch(this);
    row1->Add(m_titleLabel, 0, flags, 5);
    row1->Add(m_title, 0, flags, 5);
    row1->Add(m_backgroundColor, 0, flags, 5);
    row1->Add(m_backgroundSwatch, 0, flags, 5);
    top->Add(row1);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    m_showFrequencyInTitle = new wxCheckBox(this, wxID_ANY, "Show Frequency in Title");
    m_showRadioInTitle = new wxCheckBox(this, wxID_ANY, "Show Radio in Title");
    row2->Add(m_showFrequencyInTitle, 0, flags, 5);
    row2->Add(m_showRadioInTitle, 0, flags, 5);
    top->Add(row2);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    m_returnToLogger = new wxCheckBox(this, wxID_ANY, "Return to Logger After Input");
    m_allowResize = new wxCheckBox(this, wxID_ANY, "Allow Resizing");
    row3->Add(m_returnToLogger, 0, flags, 5);
    row3->Add(m_allowResize, 0, flags, 5);
    top->Add(row3);

    auto* selection = new wxStaticBoxSizer(wxHORIZONTAL, this, "Selection");
    // Box children take the static box as parent, as wxStaticBoxSizer expects.
    wxWindow* box = selection->GetStaticBox();
    // Checking it disables the station and radio beside it through LoggerFocusRule.
    m_showFocus = new wxCheckBox(box, wxID_ANY, "Station with Logger Focus");
    m_stationLabel = new wxStaticText(box, wxID_ANY, "Station");
    // Station and radio run from 1 to 100, as do the logger pair, rows, columns and gap location.
    m_station = Spin(box, 1, 100);
    m_radioLabel = new wxStaticText(box, wxID_ANY, "Radio");
    m_radio = Spin(box, 1, 100);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_showFocus, m_stationLabel, m_station,
                                                        m_radioLabel, m_radio}) {
        selection->Add(w, 0, flags, 3);
    }
    // wxEXPAND stretches the box across the dialog's width; the plain rows above keep their
    // natural width.
    top->Add(selection, 0, wxEXPAND | wxALL, 5);

    auto* display = new wxStaticBoxSizer(wxVERTICAL, this, "Display");
    box = display->GetStaticBox();
    auto* names = new wxBoxSizer(wxHORIZONTAL);
    m_showAntenna = new wxCheckBox(box, wxID_ANY, "Show Antenna Name");
    m_showRxAntenna = new wxCheckBox(box, wxID_ANY, "Show RX Antenna");
    m_showRxOnly = new wxCheckBox(box, wxID_ANY, "Show RX Only");
    names->Add(m_showAntenna, 0, flags, 3);
    names->Add(m_showRxAntenna, 0, flags, 3);
    names->Add(m_showRxOnly, 0, flags, 3);
    display->Add(names);
    auto* antennaFont = new wxBoxSizer(wxHORIZONTAL);
    // Opens the font picker through OnAntennaFont; the sample beside it shows the chosen font and
    // colour.
    m_antennaFont = new wxButton(box, wxID_ANY, "Antenna Font");
    m_antennaFontSample = new wxStaticText(box, wxID_ANY, "Antenna Font", wxDefaultPosition,
                                           wxSize(200, -1));
    antennaFont->Add(m_antennaFont, 0, flags, 3);
    antennaFont->Add(m_antennaFontSample, 0, flags, 3);
    display->Add(antennaFont);
    auto* logger = new wxBoxSizer(wxHORIZONTAL);
    m_showLogger = new wxCheckBox(box, wxID_ANY, "Show Logger Messages");
    m_loggerStationLabel = new wxStaticText(box, wxID_ANY, "Station");
    m_loggerStation = Spin(box, 1, 100);
    m_loggerRadioLabel = new wxStaticText(box, wxID_ANY, "Radio");
    m_loggerRadio = Spin(box, 1, 100);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_showLogger, m_loggerStationLabel,
                                                        m_loggerStation, m_loggerRadioLabel,
                                                        m_loggerRadio}) {
        logger->Add(w, 0, flags, 3);
    }
    display->Add(logger);
    auto* loggerFont = new wxBoxSizer(wxHORIZONTAL);
    m_loggerFont = new wxButton(box, wxID_ANY, "Logger Font");
    m_loggerFontSample = new wxStaticText(box, wxID_ANY, "Logger message font",
                                          wxDefaultPosition, wxSize(170, -1));
    m_timeoutLabel = new wxStaticText(box, wxID_ANY, "Timeout");
    // 0 to 10 seconds; with 0, AntSelector::ShowLogger shows logger lines with no hold time.
    m_timeout = Spin(box, 0, 10);
    loggerFont->Add(m_loggerFont, 0, flags, 3);
    loggerFont->Add(m_loggerFontSample, 0, flags, 3);
    loggerFont->Add(m_timeoutLabel, 0, flags, 3);
    loggerFont->Add(m_timeout, 0, flags, 3);
    display->Add(loggerFont);
    top->Add(display, 0, wxEXPAND | wxALL, 5);

    auto* trRow = new wxBoxSizer(wxHORIZONTAL);
    auto* trButtons = new wxStaticBoxSizer(wxVERTICAL, this, "Transmit and Recieve Buttons");
    box = trButtons->GetStaticBox();
    m_showTrButtons = new wxCheckBox(box, wxID_ANY, "Show TX and RX Buttons");
    // Enabled only while TX and RX buttons are shown, through TrButtonsRule.
    m_configureTrButtons = new wxButton(box, wxID_ANY, "Configure TR Buttons");
    trButtons->Add(m_showTrButtons, 0, wxALL, 3);
    trButtons->Add(m_configureTrButtons, 0, wxALL, 3);
    // Both boxes take proportion 1, so they share the row's width equally.
    trRow->Add(trButtons, 1, wxEXPAND | wxALL, 5);
    auto* trLabels = new wxStaticBoxSizer(wxVERTICAL, this, "Transmit and Receive Labels");
    box = trLabels->GetStaticBox();
    auto* txRow = new wxBoxSizer(wxHORIZONTAL);
    m_txLabelLabel = new wxStaticText(box, wxID_ANY, "TX Label");
    m_txLabel = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(50, -1));
    txRow->Add(m_txLabelLabel, 0, flags, 3);
    txRow->Add(m_txLabel, 0, flags, 3);
    auto* rxRow = new wxBoxSizer(wxHORIZONTAL);
    m_rxLabelLabel = new wxStaticText(box, wxID_ANY, "RX Label");
    m_rxLabel = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(50, -1));
    rxRow->Add(m_rxLabelLabel, 0, flags, 3);
    rxRow->Add(m_rxLabel, 0, flags, 3);
    trLabels->Add(txRow);
    trLabels->Add(rxRow);
    trRow->Add(trLabels, 1, wxEXPAND | wxALL, 5);
    // The TR row expands so its two boxes fill the dialog's width.
    top->Add(trRow, 0, wxEXPAND);

    auto* exclusive = new wxStaticBoxSizer(wxHORIZONTAL, this, "Exclusive Selection");
    box = exclusive->GetStaticBox();
    m_doubleClick = new wxCheckBox(box, wxID_ANY, "Double Click");
    m_rightClick = new wxCheckBox(box, wxID_ANY, "Right Click or Touch and Hold");
    exclusive->Add(m_doubleClick, 0, flags, 3);
    exclusive->Add(m_rightClick, 0, flags, 3);
    top->Add(exclusive, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStaticBoxSizer(wxVERTICAL, this, "Selection Buttons");
    box = buttons->GetStaticBox();
    auto* gridSize = new wxBoxSizer(wxHORIZONTAL);
    m_rowsLabel = new wxStaticText(box, wxID_ANY, "Rows");
    m_rows = Spin(box, 1, 100);
    m_columnsLabel = new wxStaticText(box, wxID_ANY, "Columns");
    m_columns = Spin(box, 1, 100);
    // Opens the button configuration through OnConfigureButtons; rows and columns set the grid
    // size.
    m_configureButtons = new wxButton(box, wxID_ANY, "Configure Buttons");
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_rowsLabel, m_rows, m_columnsLabel,
                                                        m_columns, m_configureButtons}) {
        gridSize->Add(w, 0, flags, 3);
    }
    buttons->Add(gridSize);
    auto* gapRow = new wxBoxSizer(wxHORIZONTAL);
    m_gap = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, WXSIZEOF(kGapChoices),
                         kGapChoices);
    // Each choice starts at entry 0, which AntSelectorDialog's Choose keeps when a stored value is
    // out of range.
    m_gap->SetSelection(0);
    m_gapLocationLabel = new wxStaticText(box, wxID_ANY, "Gap After");
    m_gapLocation = Spin(box, 1, 100);
    m_layout = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            WXSIZEOF(kLayoutChoices), kLayoutChoices);
    m_layout->SetSelection(0);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_gap, m_gapLocationLabel, m_gapLocation,
                                                        m_layout}) {
        gapRow->Add(w, 0, flags, 3);
    }
    buttons->Add(gapRow);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);

    auto* status = new wxStaticBoxSizer(wxVERTICAL, this, "Transmit / Receive Status");
    box = status->GetStaticBox();
    m_showTxRxState = new wxCheckBox(box, wxID_ANY, "Show TX/RX state");
    status->Add(m_showTxRxState, 0, wxALL, 3);
    // Two rows of five cells with 3-pixel gaps, filled in order: inoperative button and swatch,
    // receive button and swatch, then the TR type; next the inhibited and transmit pairs, leaving
    // the last cell empty. Inhibited therefore sits under inoperative, and transmit under receive.
    auto* colours = new wxFlexGridSizer(2, 5, 3, 3);
    m_inoperativeColor = new wxButton(box, wxID_ANY, "Inoperative Color");
    m_inoperativeSwatch = Swatch(box);
    m_receiveColor = new wxButton(box, wxID_ANY, "Receive Color");
    m_receiveSwatch = Swatch(box);
    m_trType = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            WXSIZEOF(kTrTypeChoices), kTrTypeChoices);
    m_trType->SetSelection(0);
    m_inhibitedColor = new wxButton(box, wxID_ANY, "Inhibited Color");
    m_inhibitedSwatch = Swatch(box);
    m_transmitColor = new wxButton(box, wxID_ANY, "Transmit Color");
    m_transmitSwatch = Swatch(box);
    colours->Add(m_inoperativeColor);
    colours->Add(m_inoperativeSwatch, 0, wxALIGN_CENTER_VERTICAL);
    colours->Add(m_receiveColor);
    colours->Add(m_receiveSwatch, 0, wxALIGN_CENTER_VERTICAL);
    colours->Add(m_trType);
    colours->Add(m_inhibitedColor);
    colours->Add(m_inhibitedSwatch, 0, wxALIGN_CENTER_VERTICAL);
    colours->Add(m_transmitColor);
    colours->Add(m_transmitSwatch, 0, wxALIGN_CENTER_VERTICAL);
    status->Add(colours, 0, wxALL, 3);
    top->Add(status, 0, wxEXPAND | wxALL, 5);

    auto* last = new wxBoxSizer(wxHORIZONTAL);
    // Standard OK and Cancel ids; their bound handlers do not call Skip, so OnOK and OnCancel end
    // the dialog themselves.
    m_ok = new wxButton(this, wxID_OK, "OK");
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    last->Add(m_ok, 0, wxALL, 5);
    last->Add(m_cancel, 0, wxALL, 5);
    // Right-aligned beneath the boxes.
    top->Add(last, 0, wxALIGN_RIGHT);

    SetSizer(top);
    Layout();
    // Runs after Layout; AntSelectorDialog passes 414 x 790 as the requested size.
    SizeAtLeast(this, size);

    // The handlers are virtual, so binding the base's member pointers reaches AntSelectorDialog's
    // overrides. OnInitDialog fills the controls when the modal dialog initialises.
    Bind(wxEVT_INIT_DIALOG, &wxfb_AntSelectorDialog::OnInitDialog, this);
    m_backgroundColor->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnBackgroundColor, this);
    // Only the checkboxes and the gap choice that drive enable rules are bound; other checkboxes,
    // text fields and spins are read only in OnOK.
    m_showFocus->Bind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnStationWithLoggerFocus, this);
    m_showAntenna->Bind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowAntennaName, this);
    m_antennaFont->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnAntennaFont, this);
    m_showLogger->Bind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowLoggerMessages, this);
    m_loggerFont->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnLoggerFont, this);
    m_showTrButtons->Bind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowTrButtons, this);
    m_configureTrButtons->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnConfigureTrButtons, this);
    m_configureButtons->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnConfigureButtons, this);
    m_gap->Bind(wxEVT_CHOICE, &wxfb_AntSelectorDialog::OnGapChoice, this);
    m_showTxRxState->Bind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowTxRxState, this);
    m_inoperativeColor->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnInoperativeColor, this);
    m_receiveColor->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnReceiveColor, this);
    m_inhibitedColor->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnInhibitedColor, this);
    m_transmitColor->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnTransmitColor, this);
    m_cancel->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnCancel, this);
    m_ok->Bind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnOK, this);
}

wxfb_AntSelectorDialog::~wxfb_AntSelectorDialog() {
    // Each Unbind repeats a Bind above with the same event, method and object, so any handler
    // added to the constructor needs its pair here. The controls are still alive, because child
    // windows are destroyed by the window base destructor, which runs after this one.
    Unbind(wxEVT_INIT_DIALOG, &wxfb_AntSelectorDialog::OnInitDialog, this);
    m_backgroundColor->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnBackgroundColor, this);
    m_showFocus->Unbind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnStationWithLoggerFocus, this);
    m_showAntenna->Unbind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowAntennaName, this);
    m_antennaFont->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnAntennaFont, this);
    m_showLogger->Unbind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowLoggerMessages, this);
    m_loggerFont->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnLoggerFont, this);
    m_showTrButtons->Unbind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowTrButtons, this);
    m_configureTrButtons->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnConfigureTrButtons, this);
    m_configureButtons->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnConfigureButtons, this);
    m_gap->Unbind(wxEVT_CHOICE, &wxfb_AntSelectorDialog::OnGapChoice, this);
    m_showTxRxState->Unbind(wxEVT_CHECKBOX, &wxfb_AntSelectorDialog::OnShowTxRxState, this);
    m_inoperativeColor->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnInoperativeColor, this);
    m_receiveColor->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnReceiveColor, this);
    m_inhibitedColor->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnInhibitedColor, this);
    m_transmitColor->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnTransmitColor, this);
    m_cancel->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnCancel, this);
    m_ok->Unbind(wxEVT_BUTTON, &wxfb_AntSelectorDialog::OnOK, this);
}
