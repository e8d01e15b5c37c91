// What the form view's live station controls and its Switch menu do, apart from any window:
// the stations' antennas and lock flags as last commanded, the keep-alive's lost flag, and each
// command's sends and log lines. The view calls one member per event and then shows the state
// it reads back. No wx here.
//
// Threads: user-interface thread only.
#pragma once

#include "benchkit/CLogList.h"
#include "benchkit/CSwitchLink.h"
#include "benchkit/SwitchTables.h"

#include <functional>
#include <string>

namespace benchkit {

class FormCommands {
public:
    static constexpr int kNoAntenna = 63;
    static constexpr int kRxDelayLimit = 9999;
    static constexpr int kWaitDelayLimit = 9999;
    static constexpr int kInterruptDelayLimit = 99;
    /// A keep-alive tick after more than this many seconds without a reply reports a loss.
    static constexpr int kLostAfterSeconds = 5;

    /// Nothing is owned; all must outlive this object. markModified is called for every change
    /// of the document.
    FormCommands(CSwitchLink& link, CLogList& log);
    /// The document whose tables the commands use (changes with File New and Open).
    void SetTables(SwitchTables* tables, std::function<void()> markModified);
    /// How the user-interface thread waits the 100 ms after a reset and the 500 ms of the test
    /// command (tests replace it).
    void SetSleep(std::function<void(int ms)> sleep) { m_sleep = std::move(sleep); }

    // Live station state; station 0 to 5.
    int Tx(int s) const { return m_tx[s]; }
    int Rx(int s) const { return m_rx[s]; }
    int Alt(int s) const { return m_alt[s]; }
    bool Locked(int s) const { return m_lock[s]; }
    bool Lost() const { return m_lost; }

    /// Logs "Switch is not connected" and answers false when the link is closed.
    bool NeedLink();

    // Antennas page. antenna 0 to 63.
    void OnTxAntennaChanged(int s, int antenna);
    void OnRxAntennaChanged(int s, int antenna);
    void OnAltAntennaChanged(int s, int antenna);
    void OnLockClicked(int s, bool checked);
    void OnInhibitClicked(int s, bool checked);
    void OnConflictResolverClicked(bool checked);

    // Stations page.
    void OnWaitClicked(int s, bool checked);
    void OnPolarityClicked(int s, bool checked);
    /// Delay edits losing the focus: the value they should show afterwards ("9999" or "99"
    /// when clamped, else the text as it stands).
    std::string OnRxDelayKillFocus(int s, const std::string& text);
    std::string OnWaitDelayKillFocus(const std::string& text);
    std::string OnInterruptDelayKillFocus(const std::string& text);

    // Switch menu.
    void OnConnect(const std::string& portName);
    /// True when the upload ran (the view then checks the Conflict Resolver box).
    bool OnOperate();
    /// True when the reset ran (the view then clears the Conflict Resolver box).
    bool OnReset();
    void OnRelays();
    void OnStatus();
    /// The test command after its dialog's OK.
    void OnTest(const std::string& command, int repeat, bool silent);
    void OnDumpRegisters();
    void OnDumpMemory(const std::string& path);
    /// The Firmware command before the loader takes the port: reset an operating switch, hand
    /// it to its bootloader and close the link.
    void HandOverToBootloader();
    /// Every station back to no antenna (after Reset and Firmware).
    void ClearAntennas();

    /// The reader's 2-second tick.
    void OnKeepaliveTick();

private:
    void SendStationSettings();
    std::string DelayLeft(const std::string& text, int limit, int32_t& stored,
                          const std::function<void(int)>& send);
    void Modified() {
        if (m_markModified) m_markModified();
    }
    void Sleep(int ms);

    CSwitchLink& m_link;
    CLogList& m_log;
    SwitchTables* m_tables = nullptr;
    std::function<void()> m_markModified;
    std::function<void(int)> m_sleep;
    int m_tx[kStations], m_rx[kStations], m_alt[kStations];
    bool m_lock[kStations] {};
    bool m_lost = false;
};

}  // namespace benchkit
