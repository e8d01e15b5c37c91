/*
 * Modal configuration dialogs for the logger interfaces. Each dialog copies its logger's own
 * fields into members when it is built. LoadOwn fills the controls from those copies, and StoreOwn
 * reads the controls back into them. RunLoggerDialog hands the copies to the logger only when the
 * dialog ends with OK, so Cancel leaves the logger's own fields untouched. The radio settings take
 * another path: the base is built on the vector that the logger's Radios() gives, and OnOK writes
 * use, station and radio into m_radios itself.
 */
#include "client/loggers/LoggerDialogs.h"

#include <wx/app.h>

#include "client/loggers/DxlogInterface.h"
#include "client/loggers/N1mmInterface.h"
#include "client/loggers/OrInterface.h"
#include "client/loggers/WlInterface.h"
#include "client/loggers/WtInterface.h"

namespace {

// Text and Utf8 convert between the UTF-8 strings the loggers hold and wxWidgets' text.
wxString Text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string Utf8(const wxTextCtrl* field) { return std::string(field->GetValue().utf8_str()); }

// Shows the dialog; on OK hands its copies back through apply.
template <class Dialog, class Logger, class Apply>
bool Run(Logger& logger, Apply apply) {
    Dialog dialog(logger);
    if (dialog.ShowModal() != wxID_OK) return false;
    apply(dialog);
    return true;
}

}  // namespace

// The dialog's parent is the application's top window.
template <class Form>
LoggerDialog<Form>::LoggerDialog(const wxString& title, const wxSize& size,
                                 std::vector<LoggerRadio>& radios)
    : Form(wxTheApp->GetTopWindow(), title, size), m_radios(radios) {}

template <class Form>
void LoggerDialog<Form>::OnInitDialog(wxInitDialogEvent&) {
    // The loop is bounded by both the form's radio count and m_radios.size(). Rows beyond a
    // shorter list keep the form's defaults.
    for (size_t i = 0; i < this->RadioCount() && i < m_radios.size(); ++i) {
        this->m_use[i]->SetValue(m_radios[i].use);
        this->m_station[i]->SetValue(m_radios[i].station);
        this->m_radio[i]->SetValue(m_radios[i].radio);
    }
    LoadOwn();
    // OnUseRadio is called with a dummy event so that each grid's enabled state matches its check
    // box as the dialog opens.
    wxCommandEvent none;
    OnUseRadio(none);
    this->CentreOnScreen();
}

template <class Form>
void LoggerDialog<Form>::OnUseRadio(wxCommandEvent&) {
    // One handler for every radio's check box: each grid follows its box.
    for (size_t i = 0; i < this->RadioCount(); ++i) {
        const bool on = this->m_use[i]->GetValue();
        this->m_stationLabel[i]->Enable(on);
        this->m_station[i]->Enable(on);
        this->m_radioLabel[i]->Enable(on);
        this->m_radio[i]->Enable(on);
    }
}

template <class Form>
void LoggerDialog<Form>::OnOK(wxCommandEvent&) {
    // The order matters: radios, then StoreOwn, then EndModal, so every value is set before Run's
    // apply reads the copies.
    for (size_t i = 0; i < this->RadioCount() && i < m_radios.size(); ++i) {
        m_radios[i].use = this->m_use[i]->GetValue();
        m_radios[i].station = this->m_station[i]->GetValue();
        m_radios[i].radio = this->m_radio[i]->GetValue();
    }
    StoreOwn();
    this->EndModal(wxID_OK);
}

template <class Form>
void LoggerDialog<Form>::OnCancel(wxCommandEvent&) {
    // Nothing is stored back, so the copies are dropped with the dialog.
    this->EndModal(wxID_CANCEL);
}

N1mmInterfaceDialog::N1mmInterfaceDialog(N1mmInterface& logger)
    : LoggerDialog("N1MM Logger Interface Configuration", wxSize(313, 434), logger.Radios()),
      address(logger.statusAddress),
      port(logger.statusPort),
      antennaKey(logger.antennaKey),
      sendCaption(logger.sendCaption),
      minimize(logger.minimize) {}

void N1mmInterfaceDialog::LoadOwn() {
    m_address->SetValue(Text(address));
    m_port->SetValue(port);
    m_altF9->SetValue(antennaKey);
    m_sendFKeyStatus->SetValue(sendCaption);
    m_minimize->SetValue(minimize);
}

void N1mmInterfaceDialog::StoreOwn() {
    address = Utf8(m_address);
    port = m_port->GetValue();
    antennaKey = m_altF9->GetValue();
    sendCaption = m_sendFKeyStatus->GetValue();
    minimize = m_minimize->GetValue();
}

DxlogInterfaceDialog::DxlogInterfaceDialog(DxlogInterface& logger)
    : LoggerDialog("DXLog Interface Configuration", wxSize(313, 423), logger.Radios()),
      address(logger.statusAddress),
      port(logger.statusPort),
      antennaKey(logger.antennaKey),
      minimize(logger.minimize) {}

void DxlogInterfaceDialog::LoadOwn() {
    m_address->SetValue(Text(address));
    m_port->SetValue(port);
    m_antennaKey->SetValue(antennaKey);
    m_minimize->SetValue(minimize);
}

void DxlogInterfaceDialog::StoreOwn() {
    address = Utf8(m_address);
    port = m_port->GetValue();
    antennaKey = m_antennaKey->GetValue();
    minimize = m_minimize->GetValue();
}

WtInterfaceDialog::WtInterfaceDialog(WtInterface& logger)
    : LoggerDialog("Win-Test Interface Configuration", wxSize(285, 433), logger.Radios()),
      station(logger.station),
      address(logger.address),
      port(logger.port),
      minimize(logger.minimize) {}

void WtInterfaceDialog::LoadOwn() {
    m_stationName->SetValue(Text(station));
    m_address->SetValue(Text(address));
    m_port->SetValue(port);
    m_minimize->SetValue(minimize);
}

void WtInterfaceDialog::StoreOwn() {
    station = Utf8(m_stationName);
    address = Utf8(m_address);
    port = m_port->GetValue();
    minimize = m_minimize->GetValue();
}

// Copies both rigctld strings; the dialog has no address, port or minimise fields.
OrInterfaceDialog::OrInterfaceDialog(OrInterface& logger)
    : LoggerDialog("OmniRig Interface Configuration", wxSize(285, 296), logger.Radios()),
      rigctld{logger.rigctld[0], logger.rigctld[1]} {}

void OrInterfaceDialog::LoadOwn() {
    m_rigctld1->SetValue(Text(rigctld[0]));
    m_rigctld2->SetValue(Text(rigctld[1]));
}

void OrInterfaceDialog::StoreOwn() {
    rigctld[0] = Utf8(m_rigctld1);
    rigctld[1] = Utf8(m_rigctld2);
}

WlInterfaceDialog::WlInterfaceDialog(WlInterface& logger)
    : LoggerDialog("WriteLog Interface Configuration", wxSize(285, 531), logger.Radios()),
      poll(logger.pollInterval),
      minimize(logger.minimize) {}

void WlInterfaceDialog::LoadOwn() {
    m_poll->SetValue(poll);
    m_minimize->SetValue(minimize);
}

void WlInterfaceDialog::StoreOwn() {
    poll = m_poll->GetValue();
    minimize = m_minimize->GetValue();
}

// Tries each logger type in turn with dynamic_cast, and the first match shows its dialog. Each
// lambda copies the dialog's fields onto that logger's public members.
bool RunLoggerDialog(LoggerInterface& logger) {
    if (auto* n1mm = dynamic_cast<N1mmInterface*>(&logger)) {
        return Run<N1mmInterfaceDialog>(*n1mm, [n1mm](N1mmInterfaceDialog& d) {
            n1mm->statusAddress = d.address;
            n1mm->statusPort = d.port;
            n1mm->antennaKey = d.antennaKey;
            n1mm->sendCaption = d.sendCaption;
            n1mm->minimize = d.minimize;
        });
    }
    if (auto* dxlog = dynamic_cast<DxlogInterface*>(&logger)) {
        return Run<DxlogInterfaceDialog>(*dxlog, [dxlog](DxlogInterfaceDialog& d) {
            dxlog->statusAddress = d.address;
            dxlog->statusPort = d.port;
            dxlog->antennaKey = d.antennaKey;
            dxlog->minimize = d.minimize;
        });
    }
    if (auto* wt = dynamic_cast<WtInterface*>(&logger)) {
        return Run<WtInterfaceDialog>(*wt, [wt](WtInterfaceDialog& d) {
            wt->station = d.station;
            wt->address = d.address;
            wt->port = d.port;
            wt->minimize = d.minimize;
        });
    }
    if (auto* omnirig = dynamic_cast<OrInterface*>(&logger)) {
        return Run<OrInterfaceDialog>(*omnirig, [omnirig](OrInterfaceDialog& d) {
            omnirig->rigctld[0] = d.rigctld[0];
            omnirig->rigctld[1] = d.rigctld[1];
        });
    }
    if (auto* writelog = dynamic_cast<WlInterface*>(&logger)) {
        return Run<WlInterfaceDialog>(*writelog, [writelog](WlInterfaceDialog& d) {
            writelog->pollInterval = d.poll;
            writelog->minimize = d.minimize;
        });
    }
    // A logger of any other type shows no dialog and returns false.
    return false;
}
