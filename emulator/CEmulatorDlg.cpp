/*
 * Runs the emulator's window. CreateControls lays out controls scaled to the screen's dots per
 * inch. Start, from the button or from Start() when unattended, locks the link controls, opens a
 * serial or TCP link and resets the firmware. The link's reader thread only queues calls through
 * OnLinkBytes and OnLinkError; OnReceive then runs the firmware on the user-interface thread, with
 * m_replyTo naming the sender for Send. ShowOutputs mirrors the firmware's outputs. ShowError logs
 * every error, then shows a deferred box or, when unattended, the notice line.
 */
#include "emulator/CEmulatorDlg.h"

#include "emulator/CAboutDlg.h"
#include "platform/SystemError.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

// Static so that OnRun can still read it after the window has been destroyed; only a fatal error
// sets it, to 1.
int CEmulatorDlg::s_exitCode = 0;

namespace {

// Control identifiers of the window.
const int kTransmitId = 1000;   // 1000 to 1005, station 1 to 6
const int kComComboId = 1007;
const int kStartId = 1008;
const int kSerialRadioId = 1013;
const int kTcpRadioId = 1014;
const int kPortEditId = 1016;
const int kAboutCommand = 16;

const char kTitle[] = "ZEVO II Emulator";
const char kAboutItem[] = "&About Emulator...";
const char kDefaultTcpPort[] = "28050";
const int kDefaultComIndex = 24;   // COM25

// Positions in pixels at 96 dots per inch.
const int kRelayX = 17, kRelayY = 62, kRelayDx = 30, kRelayDy = 22, kRelaysPerRow = 16;
const int kStationX = 80, kStationY = 156, kStationDx = 30, kRowDy = 22;
const int kCellW = 20, kCellH = 12;
const int kLeftX = 10;

// Prefixes each line with the local time as HH:MM:SS; localtime_r fills a struct owned by the
// caller instead of a shared static one.
void LogLine(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    std::fprintf(stderr, "%02d:%02d:%02d %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec, text.c_str());
    std::fflush(stderr);
}

}  // namespace

CEmulatorDlg::CEmulatorDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
      m_font(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).FaceName("Arial")),
      m_firmware(*this),
      m_link(*this) {
    CreateControls();
    Bind(wxEVT_BUTTON, &CEmulatorDlg::OnStart, this, kStartId);
    // One handler covers the whole range of Transmit ids; OnTransmit turns the id back into a
    // station number.
    Bind(wxEVT_CHECKBOX, &CEmulatorDlg::OnTransmit, this, kTransmitId,
         kTransmitId + emulator::kStationCount - 1);
    Bind(wxEVT_RADIOBUTTON, &CEmulatorDlg::OnSerialSelected, this, kSerialRadioId);
    Bind(wxEVT_RADIOBUTTON, &CEmulatorDlg::OnTcpSelected, this, kTcpRadioId);
    Bind(wxEVT_MENU, &CEmulatorDlg::OnAbout, this, kAboutCommand);
    Bind(wxEVT_CONTEXT_MENU, &CEmulatorDlg::OnContextMenu, this);
    Bind(wxEVT_CHAR_HOOK, &CEmulatorDlg::OnCharHook, this);
    // Closing the window ends the program (a dialog would only hide itself).
    Bind(wxEVT_CLOSE_WINDOW, &CEmulatorDlg::OnClose, this);
}

CEmulatorDlg::~CEmulatorDlg() {
    m_link.Stop();   // no reader may queue calls to a window that is going
}

void CEmulatorDlg::CreateControls() {
    // Scale factor from the screen's horizontal dots per inch, never below 1: at 144 dpi f is 1.5
    // and px(30) is 45, while lower densities keep the 96-dpi layout.
    double f = wxScreenDC().GetPPI().x / 96.0;
    if (f < 1) f = 1;
    auto px = [f](int v) { return int(std::lround(v * f)); };
    auto cell = [&](const wxString& text, int x, int y) {
        auto* t = new wxStaticText(this, wxID_ANY, text, wxPoint(x, y), wxSize(px(kCellW), px(kCellH)),
                                   wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        t->SetFont(m_font);
        return t;
    };

    // The link: Serial or TCP, the COM port or the TCP port, Start.
    m_serialRadio = new wxRadioButton(this, kSerialRadioId, "Serial", wxPoint(px(kLeftX), px(12)),
                                      wxDefaultSize, wxRB_GROUP);
    m_tcpRadio = new wxRadioButton(this, kTcpRadioId, "TCP", wxPoint(px(90), px(12)));
    m_comCombo = new wxChoice(this, kComComboId, wxPoint(px(160), px(8)), wxSize(px(100), -1));
    for (int n = emulator::kFirstComNumber; n <= emulator::kLastComNumber; ++n) {
        m_comCombo->Append(wxString::Format("COM%d", n));
    }
    m_comCombo->SetSelection(kDefaultComIndex);
    // The port box sits where the combo is, and only one of the two is shown and enabled at a
    // time; Serial starts out selected, which matches m_tcpSelected starting false.
    m_portEdit = new wxTextCtrl(this, kPortEditId, kDefaultTcpPort, wxPoint(px(160), px(8)),
                                wxSize(px(100), -1));
    m_portEdit->Hide();
    m_portEdit->Disable();
    m_serialRadio->SetValue(true);
    m_start = new wxButton(this, kStartId, "Start", wxPoint(px(280), px(8)));

    // Fixed labels at the left edge.
    new wxStaticText(this, wxID_ANY, "Relays", wxPoint(px(kLeftX), px(42)));
    new wxStaticText(this, 1010, "Station", wxPoint(px(kLeftX), px(kStationY)));
    new wxStaticText(this, 1011, "TX Ant", wxPoint(px(kLeftX), px(kStationY + kRowDy)));
    new wxStaticText(this, 1012, "RX Ant", wxPoint(px(kLeftX), px(kStationY + 2 * kRowDy)));
    new wxStaticText(this, 1009, "Inhibit", wxPoint(px(kLeftX), px(kStationY + 3 * kRowDy)));
    new wxStaticText(this, wxID_ANY, "Transmit", wxPoint(px(kLeftX), px(kStationY + 4 * kRowDy)));

    // Four rows of sixteen relays, all visible until the firmware first shows its outputs.
    for (int i = 0; i < emulator::kRelayCount; ++i) {
        // Origin and step are scaled separately before multiplying, so the spacing stays even. At
        // f=1.25, px(17)=21 and px(30)=38, so relay 17 (column 1, row 1) sits at x 59 and y
        // px(62)+px(22)=78+28=106.
        m_relays[size_t(i)] = cell(wxString::Format("%d", i),
                                   px(kRelayX) + px(kRelayDx) * (i % kRelaysPerRow),
                                   px(kRelayY) + px(kRelayDy) * (i / kRelaysPerRow));
    }
    for (int k = 0; k < emulator::kStationCount; ++k) {
        const int x = px(kStationX) + px(kStationDx) * k;
        const size_t s = size_t(k);
        m_stationLabels[s] = cell(wxString::Format("%d", k + 1), x, px(kStationY));
        m_txCells[s] = cell("63", x, px(kStationY) + px(kRowDy));
        m_rxCells[s] = cell("63", x, px(kStationY) + px(2 * kRowDy));
        m_inhibit[s] = cell("X", x, px(kStationY) + px(3 * kRowDy));
        m_transmit[s] = new wxCheckBox(this, kTransmitId + k, "",
                                       wxPoint(x + px(4), px(kStationY) + px(4 * kRowDy) - px(2)));
        // The boxes stay disabled until Start enables them; after that, ShowOutputs enables each
        // one by its firmware bit.
        m_transmit[s]->Disable();
    }
    m_notice = new wxStaticText(this, wxID_ANY, "", wxPoint(px(kLeftX), px(kStationY + 5 * kRowDy + 4)),
                                wxSize(px(480), -1), wxST_NO_AUTORESIZE);

    // The client area is the larger of the dialog-unit template and the scaled content; the
    // content width reaches the right edge of the last relay column plus the left margin.
    const wxSize templ = ConvertDialogToPixels(wxSize(345, 171));
    const int contentW = px(kRelayX) + px(kRelayDx) * (kRelaysPerRow - 1) + px(kCellW) + px(kLeftX);
    const int contentH = px(kStationY + 5 * kRowDy + 24);
    SetClientSize(std::max(templ.x, contentW), std::max(templ.y, contentH));
}

void CEmulatorDlg::SelectLink(const emulator::LinkChoice& choice) {
    // The combo index is the COM number less kFirstComNumber. ChangeValue sets the port text
    // without a text event, and the radio handlers are called directly because SetValue sends no
    // event.
    m_comCombo->SetSelection(choice.comNumber - emulator::kFirstComNumber);
    m_portEdit->ChangeValue(wxString::Format("%d", choice.tcpPort));
    wxCommandEvent dummy;
    if (choice.tcp) {
        m_tcpRadio->SetValue(true);
        OnTcpSelected(dummy);
    } else {
        m_serialRadio->SetValue(true);
        OnSerialSelected(dummy);
    }
}

void CEmulatorDlg::Start() {
    wxCommandEvent dummy;
    OnStart(dummy);
}

void CEmulatorDlg::OnSerialSelected(wxCommandEvent&) {
    m_portEdit->Hide();
    m_portEdit->Disable();
    m_comCombo->Show();
    m_comCombo->Enable();
    m_tcpSelected = false;
}

void CEmulatorDlg::OnTcpSelected(wxCommandEvent&) {
    m_portEdit->Show();
    m_portEdit->Enable();
    m_comCombo->Hide();
    m_comCombo->Disable();
    m_tcpSelected = true;
}

void CEmulatorDlg::OnStart(wxCommandEvent&) {
    if (m_started) return;
    int tcpPort = 0;
    const std::string portText = m_portEdit->GetValue().ToStdString();
    // An invalid port is not fatal and leaves every control enabled; the port text is checked only
    // when TCP is chosen.
    if (m_tcpSelected && !emulator::ParseTcpPort(portText, tcpPort)) {
        // Not a port: say so and let the operator correct it.
        ShowError("Invalid TCP port: " + portText, false);
        return;
    }
    // From here on the link controls stay locked; a link that fails to start is fatal and closes
    // the program, so they are never unlocked.
    m_started = true;
    m_start->Hide();
    m_serialRadio->Disable();
    m_tcpRadio->Disable();
    m_comCombo->Disable();
    m_portEdit->Disable();
    for (auto* box : m_transmit) box->Enable();

    int err = 0;
    if (m_tcpSelected) {
        if (!m_link.StartTcp(tcpPort, err)) {
            ShowError("Could not create ZEVO wakeup event: " + platform::SystemErrorText(err), true);
            return;
        }
    } else {
        // The name is the selection index plus one, so the default index 24 opens COM25.
        const std::string name = wxString::Format("COM%d", m_comCombo->GetSelection() + 1).ToStdString();
        if (!m_link.StartSerial(name, err)) {
            ShowError("Could not open COM port: " + platform::SystemErrorText(err), true);
            return;
        }
    }
    m_firmware.Reset();
}

void CEmulatorDlg::OnTransmit(wxCommandEvent& e) {
    m_firmware.SetTransmit(e.GetId() - kTransmitId + 1, e.IsChecked());
}

void CEmulatorDlg::OnLinkBytes(const std::string& bytes, uint64_t connection) {
    // Runs on the reader thread. The bytes are captured by value, so the queued call owns a copy,
    // and queued calls run in order on the user-interface thread.
    CallAfter([this, bytes, connection] { OnReceive(bytes, connection); });
}

void CEmulatorDlg::OnLinkError(emulator::LinkError kind, int code) {
    CallAfter([this, kind, code] { OnReceiveError(kind, code); });
}

void CEmulatorDlg::OnReceive(const std::string& bytes, uint64_t connection) {
    // Replies to these bytes belong to the host that sent them, not to one that came since.
    m_replyTo = connection;
    m_firmware.Receive(bytes.data(), bytes.size());
    m_replyTo = 0;
    m_link.Consumed(bytes.size());
}

void CEmulatorDlg::OnReceiveError(emulator::LinkError kind, int code) {
    // Serial errors are system error codes and all others are socket errors, so each kind is named
    // by its own function.
    const std::string text = kind == emulator::LinkError::Serial ? platform::SystemErrorText(code)
                                                                 : platform::SocketErrorName(code);
    ShowError("Read Error: " + text, false);
}

void CEmulatorDlg::Send(const std::string& reply) {
    int err = 0;
    const auto result = m_link.Send(reply, err, m_replyTo);
    // With TCP the send result is ignored; serial failures give one of two non-fatal messages,
    // depending on whether the write failed at once or while completing.
    if (m_tcpSelected) return;   // a reply with no host connected is lost
    if (result == emulator::CEmulatorLink::SendResult::FailedAtOnce) {
        ShowError("Could not create write to switch: " + platform::SystemErrorText(err), false);
    } else if (result == emulator::CEmulatorLink::SendResult::FailedCompleting) {
        ShowError("Write failure: " + platform::SystemErrorText(err), false);
    }
}

void CEmulatorDlg::ShowOutputs(const emulator::SwitchDisplay& d) {
    for (int i = 0; i < emulator::kRelayCount; ++i) {
        // Bit i of relays shows relay i: for example, relays 0x5 shows relays 0 and 2 and hides
        // the rest.
        m_relays[size_t(i)]->Show(((d.relays >> i) & 1) != 0);
    }
    for (int k = 0; k < emulator::kStationCount; ++k) {
        const size_t s = size_t(k);
        // Station k+1 uses bit k of each mask, so station 1 is bit 0.
        const unsigned bit = 1u << k;
        m_inhibit[s]->Show((d.inhibitMarks & bit) != 0);
        m_transmit[s]->Enable((d.transmitEnabled & bit) != 0);
        m_transmit[s]->SetValue((d.transmitOn & bit) != 0);
        const wxString tx = wxString::Format("%d", d.txAntenna[k]);
        const wxString rx = wxString::Format("%d", d.rxAntenna[k]);
        // A label is set only when its text differs, so unchanged cells are not relabelled on
        // every update.
        if (m_txCells[s]->GetLabel() != tx) m_txCells[s]->SetLabel(tx);
        if (m_rxCells[s]->GetLabel() != rx) m_rxCells[s]->SetLabel(rx);
    }
}

void CEmulatorDlg::ShowError(const std::string& text, bool fatal) {
    LogLine(text);
    // When unattended, the notice line shows the latest error, and a fatal one sets exit code 1
    // and closes the window from a later queued call.
    if (m_unattended) {
        m_notice->SetLabel(wxString::FromUTF8(text));
        if (fatal) {
            s_exitCode = 1;
            CallAfter([this] { Close(true); });
        }
        return;
    }
    // Never inside the firmware: the box's own event loop would feed it more bytes.
    CallAfter([this, text, fatal] {
        // m_boxOpen stops a second box from opening while one is waiting; the skipped error is
        // still logged, and a fatal one still closes the program.
        if (!m_boxOpen) {
            m_boxOpen = true;
            wxMessageBox(wxString::FromUTF8(text), kTitle, wxOK, this);
            m_boxOpen = false;
        }
        if (fatal) {
            s_exitCode = 1;
            // Close(true) cannot be vetoed and reaches OnClose, which stops the link and destroys
            // the window.
            Close(true);
        }
    });
}

void CEmulatorDlg::OnAbout(wxCommandEvent&) {
    CAboutDlg about(this);
    about.ShowModal();
}

void CEmulatorDlg::OnContextMenu(wxContextMenuEvent&) {
    wxMenu menu;
    menu.Append(kAboutCommand, kAboutItem);
    PopupMenu(&menu);
}

void CEmulatorDlg::OnCharHook(wxKeyEvent& e) {
    // F1 opens the about box; every other key passes on to normal handling.
    if (e.GetKeyCode() == WXK_F1) {
        wxCommandEvent about(wxEVT_MENU, kAboutCommand);
        OnAbout(about);
        return;
    }
    e.Skip();
}

void CEmulatorDlg::OnClose(wxCloseEvent&) {
    m_link.Stop();
    Destroy();
}
