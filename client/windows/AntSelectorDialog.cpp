/*
 * Runs the selector's settings dialog on a private copy of the settings: Run builds it over the
 * application's top window and copies the copy back to the caller only after OK. OnInitDialog
 * loads the controls and applies each group's enable rule, and the checkbox and choice handlers
 * re-run those rules as the operator changes them. Colour, font and button-layout handlers work
 * straight on the copy, while OnOK reads every control back into it.
 */
#include "client/windows/AntSelectorDialog.h"

#include <wx/app.h>
#include <wx/settings.h>

#include "client/windows/WxStyle.h"

namespace {

void EnableAll(std::initializer_list<wxWindow*> windows, bool enable) {
    for (wxWindow* w : windows) w->Enable(enable);
}

// A stored choice outside the list keeps the first entry.
void Choose(wxChoice* choice, int value) {
    // The form preselects entry 0, so a stored gap of 5, for example, leaves "No Gap" selected.
    if (value >= 0 && value < static_cast<int>(choice->GetCount())) choice->SetSelection(value);
}

wxColour LoggerColour(int value) {
    // A negative logger colour stands for the system's window text colour.
    return value < 0 ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)
                     : ToWxColour(static_cast<ColourValue>(value));
}

}  // namespace

AntSelectorDialog::AntSelectorDialog(wxWindow* parent, const SelectorSettings& s)
    : wxfb_AntSelectorDialog(parent, wxID_ANY, "Configure Antenna Selector", wxDefaultPosition,
                             wxSize(414, 790), wxDEFAULT_DIALOG_STYLE),
      settings(s) {}

bool AntSelectorDialog::Run(SelectorSettings& s) {
    // The dialog lives on the stack; Cancel leaves the caller's settings untouched even if a
    // picker changed the copy.
    AntSelectorDialog dialog(wxTheApp->GetTopWindow(), s);
    if (dialog.ShowModal() != wxID_OK) return false;
    s = dialog.settings;
    return true;
}

void AntSelectorDialog::OnInitDialog(wxInitDialogEvent&) {
    const SelectorSettings& s = settings;
    m_title->SetValue(wxString::FromUTF8(s.name.c_str()));
    m_showTxRxState->SetValue(s.showtxrxstate);
    // The swatches and font samples show colour and font fields that have no other control; OnOK
    // does not read them back, so what the pickers leave in the copy is what Run returns.
    PaintSwatch(m_backgroundSwatch, WindowColour(s.backgroundcolor));
    PaintSwatch(m_inoperativeSwatch, WindowColour(s.inoperativecolor));
    PaintSwatch(m_inhibitedSwatch, WindowColour(s.inhibitedcolor));
    PaintSwatch(m_receiveSwatch, WindowColour(s.receivecolor));
    PaintSwatch(m_transmitSwatch, WindowColour(s.transmitcolor));
    StatusRule();

    m_returnToLogger->SetValue(s.returntologger);
    m_allowResize->SetValue(s.allowresize);
    m_showRadioInTitle->SetValue(s.showradiointitle);
    m_showFrequencyInTitle->SetValue(s.showfrequencyintitle);
    m_showFocus->SetValue(s.showfocus);
    m_station->SetValue(s.station);
    m_radio->SetValue(s.radio);
    LoggerFocusRule();

    m_showAntenna->SetValue(s.showantenna);
    m_showRxAntenna->SetValue(s.showrxantenna);
    m_showRxOnly->SetValue(s.showrxantennaonly);
    ShowFontSample(FontFromDescription(s.antennafont),
                   ToWxColour(static_cast<ColourValue>(s.antennafontcolor)), m_antennaFontSample);
    // LabelRule runs here before the TR buttons checkbox holds its stored value; TrButtonsRule
    // below runs it again once both values are in place.
    AntennaNameRule();

    m_showTrButtons->SetValue(s.showtrbuttons);
    m_txLabel->SetValue(wxString::FromUTF8(s.txlabel.c_str()));
    m_rxLabel->SetValue(wxString::FromUTF8(s.rxlabel.c_str()));
    TrButtonsRule();

    m_showLogger->SetValue(s.showlogger);
    ShowFontSample(FontFromDescription(s.loggerfont), LoggerColour(s.loggerfontcolor),
                   m_loggerFontSample);
    m_loggerStation->SetValue(s.loggerStation);
    m_loggerRadio->SetValue(s.loggerRadio);
    m_timeout->SetValue(s.loggerTimeout);
    LoggerMessageRule();

    m_doubleClick->SetValue(s.doubleclick);
    m_rightClick->SetValue(s.rightclick);
    m_rows->SetValue(s.rows);
    m_columns->SetValue(s.columns);
    Choose(m_gap, s.gap);
    m_gapLocation->SetValue(s.gaplocation);
    GapRule();

    Choose(m_layout, s.layout);
    Choose(m_trType, s.trtype);
    // Centred only after every control is filled.
    CentreOnParent();
}

void AntSelectorDialog::LoggerFocusRule() {
    // The fixed station and radio apply only while the logger's focus is not followed.
    EnableAll({m_stationLabel, m_station, m_radioLabel, m_radio}, !m_showFocus->GetValue());
}

void AntSelectorDialog::AntennaNameRule() {
    EnableAll({m_showRxAntenna, m_showRxOnly, m_antennaFont, m_antennaFontSample},
              m_showAntenna->GetValue());
    LabelRule();
}

void AntSelectorDialog::LabelRule() {
    // Example: antenna names on, RX antenna off and TR buttons off disable both labels; turning TR
    // buttons on enables them.
    const bool on = (m_showAntenna->GetValue() && m_showRxAntenna->GetValue()) ||
                    m_showTrButtons->GetValue();
    EnableAll({m_txLabelLabel, m_txLabel, m_rxLabelLabel, m_rxLabel}, on);
}

void AntSelectorDialog::TrButtonsRule() {
    m_configureTrButtons->Enable(m_showTrButtons->GetValue());
    LabelRule();
}

void AntSelectorDialog::LoggerMessageRule() {
    EnableAll({m_loggerFont, m_loggerFontSample, m_loggerStationLabel, m_loggerStation,
               m_loggerRadioLabel, m_loggerRadio, m_timeoutLabel, m_timeout},
              m_showLogger->GetValue());
}

void AntSelectorDialog::GapRule() {
    // Entry 0 is "No Gap" in the form's list, so the location is enabled only for the two gap
    // entries.
    EnableAll({m_gapLocationLabel, m_gapLocation}, m_gap->GetSelection() != 0);
}

void AntSelectorDialog::StatusRule() {
    // The four colour buttons and the TR type follow the TX/RX state checkbox; their swatches are
    // not in the list.
    EnableAll({m_trType, m_inoperativeColor, m_receiveColor, m_inhibitedColor, m_transmitColor},
              m_showTxRxState->GetValue());
}

void AntSelectorDialog::OnBackgroundColor(wxCommandEvent&) {
    PickColour(this, settings.backgroundcolor, m_backgroundSwatch);
}
void AntSelectorDialog::OnStationWithLoggerFocus(wxCommandEvent&) { LoggerFocusRule(); }
void AntSelectorDialog::OnShowAntennaName(wxCommandEvent&) { AntennaNameRule(); }
void AntSelectorDialog::OnAntennaFont(wxCommandEvent&) {
    PickFont(this, settings.antennafont, settings.antennafontcolor, m_antennaFontSample);
}
void AntSelectorDialog::OnShowLoggerMessages(wxCommandEvent&) { LoggerMessageRule(); }
void AntSelectorDialog::OnLoggerFont(wxCommandEvent&) {
    PickFont(this, settings.loggerfont, settings.loggerfontcolor, m_loggerFontSample);
}
void AntSelectorDialog::OnShowTrButtons(wxCommandEvent&) { TrButtonsRule(); }
void AntSelectorDialog::OnConfigureTrButtons(wxCommandEvent&) {
    // Button layouts are edited on the copy's own button configurations, under the title given.
    settings.trbuttonconfig.Configure("Transmit and Receive buttons");
}
void AntSelectorDialog::OnConfigureButtons(wxCommandEvent&) {
    settings.buttonconfig.Configure("Antenna selection buttons");
}
void AntSelectorDialog::OnGapChoice(wxCommandEvent&) { GapRule(); }
void AntSelectorDialog::OnShowTxRxState(wxCommandEvent&) { StatusRule(); }
void AntSelectorDialog::OnInoperativeColor(wxCommandEvent&) {
    PickColour(this, settings.inoperativecolor, m_inoperativeSwatch);
}
void AntSelectorDialog::OnReceiveColor(wxCommandEvent&) {
    PickColour(this, settings.receivecolor, m_receiveSwatch);
}
void AntSelectorDialog::OnInhibitedColor(wxCommandEvent&) {
    PickColour(this, settings.inhibitedcolor, m_inhibitedSwatch);
}
void AntSelectorDialog::OnTransmitColor(wxCommandEvent&) {
    PickColour(this, settings.transmitcolor, m_transmitSwatch);
}
// Ends the dialog without reading any control back.
void AntSelectorDialog::OnCancel(wxCommandEvent&) { EndModalCancel(this); }

void AntSelectorDialog::OnOK(wxCommandEvent&) {
    SelectorSettings& s = settings;
    // Text returns as UTF-8, the same encoding OnInitDialog read it with.
    s.name = m_title->GetValue().ToStdString(wxConvUTF8);
    s.showfrequencyintitle = m_showFrequencyInTitle->GetValue();
    s.showradiointitle = m_showRadioInTitle->GetValue();
    s.returntologger = m_returnToLogger->GetValue();
    s.allowresize = m_allowResize->GetValue();
    // Disabled controls are read too, so the fixed station and radio keep their values while focus
    // is followed.
    s.showfocus = m_showFocus->GetValue();
    s.station = m_station->GetValue();
    s.radio = m_radio->GetValue();
    s.showantenna = m_showAntenna->GetValue();
    s.showrxantenna = m_showRxAntenna->GetValue();
    s.showrxantennaonly = m_showRxOnly->GetValue();
    s.showlogger = m_showLogger->GetValue();
    s.loggerStation = m_loggerStation->GetValue();
    s.loggerRadio = m_loggerRadio->GetValue();
    s.loggerTimeout = m_timeout->GetValue();
    s.showtrbuttons = m_showTrButtons->GetValue();
    s.txlabel = m_txLabel->GetValue().ToStdString(wxConvUTF8);
    s.rxlabel = m_rxLabel->GetValue().ToStdString(wxConvUTF8);
    s.doubleclick = m_doubleClick->GetValue();
    s.rightclick = m_rightClick->GetValue();
    s.rows = m_rows->GetValue();
    s.columns = m_columns->GetValue();
    // Choices are stored as list positions: gap 0 to 2, layout 0 to 8 and TR type 0 to 2, in the
    // order of the form's lists.
    s.gap = m_gap->GetSelection();
    s.gaplocation = m_gapLocation->GetValue();
    s.layout = m_layout->GetSelection();
    s.showtxrxstate = m_showTxRxState->GetValue();
    s.trtype = m_trType->GetSelection();
    // wxID_OK is what makes Run copy the edited values back.
    EndModal(wxID_OK);
}
