// The Emulator's window: the relays, each station's antennas, inhibit mark and Transmit box,
// the choice of link and the Start button. It owns the firmware and the link, runs the
// firmware on the user-interface thread and feeds it the bytes that the link's reader thread
// hands over (in order, through queued calls).
#pragma once

#include "emulator/CEmulatorLink.h"
#include "emulator/CSwitchFirmware.h"
#include "emulator/LinkChoice.h"

#include <wx/dialog.h>
#include <wx/font.h>

#include <array>
#include <string>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CEmulatorDlg : public wxDialog,
                     public emulator::ISwitchHost,
                     public emulator::ILinkSink {
public:
    explicit CEmulatorDlg(wxWindow* parent = nullptr);
    ~CEmulatorDlg() override;

    /// Sets the link controls as the operator would.
    void SelectLink(const emulator::LinkChoice& choice);
    /// Unattended runs (--start) show errors on standard error and in a line of the window,
    /// never in a box that waits for a click.
    void SetUnattended(bool unattended) { m_unattended = unattended; }
    /// The Start button.
    void Start();

    /// Exit status for the program: 1 once a fatal error has closed the window.
    static int ExitCode() { return s_exitCode; }

    // The firmware's host (user-interface thread).
    void Send(const std::string& reply) override;
    void ShowOutputs(const emulator::SwitchDisplay& display) override;

    // The link's sink (reader thread): hands everything to the user-interface thread.
    void OnLinkBytes(const std::string& bytes, uint64_t connection) override;
    void OnLinkError(emulator::LinkError kind, int code) override;

    // Controls, for tests.
    wxStaticText* RelayLabel(int relay) const { return m_relays[size_t(relay)]; }
    wxStaticText* InhibitMark(int station) const { return m_inhibit[size_t(station - 1)]; }
    wxStaticText* TxCell(int station) const { return m_txCells[size_t(station - 1)]; }
    wxStaticText* RxCell(int station) const { return m_rxCells[size_t(station - 1)]; }
    wxCheckBox* TransmitBox(int station) const { return m_transmit[size_t(station - 1)]; }
    wxStaticText* Notice() const { return m_notice; }

private:
    void CreateControls();
    void OnStart(wxCommandEvent&);
    void OnTransmit(wxCommandEvent& e);
    void OnSerialSelected(wxCommandEvent&);
    void OnTcpSelected(wxCommandEvent&);
    void OnReceive(const std::string& bytes, uint64_t connection);
    void OnReceiveError(emulator::LinkError kind, int code);
    void OnAbout(wxCommandEvent&);
    void OnContextMenu(wxContextMenuEvent&);
    void OnCharHook(wxKeyEvent& e);
    void OnClose(wxCloseEvent&);
    /// Shows an error: always on standard error; then in a box (later, never inside the
    /// firmware) or, unattended, in the notice line. A fatal one ends the program.
    void ShowError(const std::string& text, bool fatal);

    std::array<wxStaticText*, emulator::kRelayCount> m_relays{};
    std::array<wxStaticText*, emulator::kStationCount> m_stationLabels{};
    std::array<wxStaticText*, emulator::kStationCount> m_inhibit{};
    std::array<wxStaticText*, emulator::kStationCount> m_txCells{};
    std::array<wxStaticText*, emulator::kStationCount> m_rxCells{};
    std::array<wxCheckBox*, emulator::kStationCount> m_transmit{};
    wxFont m_font;
    bool m_tcpSelected = false;
    wxTextCtrl* m_portEdit = nullptr;
    wxChoice* m_comCombo = nullptr;
    wxButton* m_start = nullptr;
    wxRadioButton* m_tcpRadio = nullptr;
    wxRadioButton* m_serialRadio = nullptr;
    wxStaticText* m_notice = nullptr;

    bool m_unattended = false;
    bool m_started = false;
    bool m_boxOpen = false;
    uint64_t m_replyTo = 0;   // while the firmware works on a host's bytes: that host
    emulator::CSwitchFirmware m_firmware;
    emulator::CEmulatorLink m_link;
    static int s_exitCode;
};
