/*
 * Carries out the form view's station and Switch menu commands on a serial link and a log, keeping
 * the antennas and lock flags as last commanded and whether the link was lost. Station index s, 0
 * to 5, is sent to the link as s + 1. Table edits are stored and marked modified before NeedLink
 * is asked, so the document changes even when the send is refused.
 */
#include "benchkit/FormCommands.h"

#include "benchkit/FormPages.h"

#include <chrono>
#include <thread>

namespace benchkit {

namespace {
// Milliseconds waited after a reset and after a test command.
const int kResetSettleMs = 100;
const int kTestSettleMs = 500;
}  // namespace

FormCommands::FormCommands(CSwitchLink& link, CLogList& log) : m_link(link), m_log(log) {
    // The antenna arrays have no initializer, so they must be set here before Tx, Rx or Alt is
    // read.
    ClearAntennas();
}

void FormCommands::SetTables(SwitchTables* tables, std::function<void()> markModified) {
    m_tables = tables;
    m_markModified = std::move(markModified);
}

void FormCommands::Sleep(int ms) {
    if (m_sleep) m_sleep(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool FormCommands::NeedLink() {
    if (m_link.IsConnected()) return true;
    m_log.AddLine("Switch is not connected");
    return false;
}

void FormCommands::ClearAntennas() {
    for (int s = 0; s < kStations; ++s) m_tx[s] = m_rx[s] = m_alt[s] = kNoAntenna;
}

// ---- Antennas page ----

void FormCommands::OnTxAntennaChanged(int s, int antenna) {
    // Without a link or a document nothing is stored, sent or logged.
    if (!m_link.IsConnected() || !m_tables) return;
    m_tx[s] = antenna;
    // Locked: one send sets receive to the same antenna, e.g. antenna 5 sends (s + 1, 5, 5);
    // unlocked, receive goes as -1 and m_rx stays as it was.
    if (m_lock[s]) {
        m_rx[s] = antenna;
        m_link.SendAntenna(s + 1, antenna, antenna, m_tables->m_relays);
    } else {
        m_link.SendAntenna(s + 1, antenna, -1, m_tables->m_relays);
    }
}

void FormCommands::OnRxAntennaChanged(int s, int antenna) {
    if (!m_link.IsConnected() || !m_tables) return;
    m_rx[s] = antenna;
    m_link.SendAntenna(s + 1, -1, antenna, m_tables->m_relays);
}

void FormCommands::OnAltAntennaChanged(int s, int antenna) {
    if (!m_link.IsConnected() || !m_tables) return;
    m_alt[s] = antenna;
    m_link.SendAlternate(s + 1, antenna, m_tables->m_relays);
}

void FormCommands::OnLockClicked(int s, bool checked) {
    if (checked) {
        // Locking copies transmit to receive; a send is made only when they differed and a
        // document is set, and the link is not checked here.
        if (m_rx[s] != m_tx[s] && m_tables) m_link.SendAntenna(s + 1, -1, m_tx[s], m_tables->m_relays);
        m_rx[s] = m_tx[s];
    }
    m_lock[s] = checked;
}

void FormCommands::OnInhibitClicked(int s, bool checked) {
    if (checked) m_link.SetInhibit(s + 1);
    else m_link.ClearInhibit(s + 1);
}

void FormCommands::OnConflictResolverClicked(bool checked) {
    if (m_link.IsConnected()) m_link.SetConflictResolver(checked);
}

// ---- Stations page ----

void FormCommands::OnWaitClicked(int s, bool checked) {
    if (!m_tables) return;
    m_tables->m_waitFlags[s] = checked ? 1 : 0;
    Modified();
    if (NeedLink()) m_link.SetWaitMode(s + 1, checked);
}

void FormCommands::OnPolarityClicked(int s, bool checked) {
    if (m_link.IsConnected()) m_link.SetPolarity(s + 1, checked);
}

std::string FormCommands::DelayLeft(const std::string& text, int limit, int32_t& stored,
                                    const std::function<void(int)>& send) {
    // Example with limit 9999: "12345" parses to 12345, stores 9999 and shows "9999"; "50" is
    // shown as typed; text starting with a non-digit gives 0. An unchanged value returns before
    // Modified and the send.
    const long typed = DelayFromText(text);
    const int value = typed > limit ? limit : int(typed);
    const std::string shown = typed > limit ? std::to_string(limit) : text;
    if (value == stored) return shown;
    stored = value;
    Modified();
    if (NeedLink()) send(value);
    return shown;
}

std::string FormCommands::OnRxDelayKillFocus(int s, const std::string& text) {
    if (!m_tables) return text;
    return DelayLeft(text, kRxDelayLimit, m_tables->m_rxDelays[s],
                     [&](int v) { m_link.SetRxDelay(s + 1, v); });
}

std::string FormCommands::OnWaitDelayKillFocus(const std::string& text) {
    if (!m_tables) return text;
    return DelayLeft(text, kWaitDelayLimit, m_tables->m_waitDelay, [&](int v) { m_link.SetWaitDelay(v); });
}

std::string FormCommands::OnInterruptDelayKillFocus(const std::string& text) {
    if (!m_tables) return text;
    return DelayLeft(text, kInterruptDelayLimit, m_tables->m_interruptDelay,
                     [&](int v) { m_link.SetInterruptDelay(v); });
}

// ---- Switch menu ----

void FormCommands::OnConnect(const std::string& portName) {
    // Cleared so that a fresh connection's first good tick logs no re-acquisition.
    m_lost = false;
    m_link.Open(portName);
}

void FormCommands::SendStationSettings() {
    for (int s = 0; s < kStations; ++s) {
        m_link.SetWaitMode(s + 1, m_tables->m_waitFlags[s] != 0);
        m_link.SetRxDelay(s + 1, m_tables->m_rxDelays[s]);
    }
    m_link.SetWaitDelay(m_tables->m_waitDelay);
    m_link.SetInterruptDelay(m_tables->m_interruptDelay);
}

bool FormCommands::OnOperate() {
    if (!NeedLink() || !m_tables) return false;
    SendStationSettings();
    m_link.UploadTables(*m_tables);
    m_log.AddLine("Switch is in operate mode");
    return true;
}

bool FormCommands::OnReset() {
    if (!NeedLink() || !m_tables) return false;
    m_link.Reset();
    // The switch gets kResetSettleMs before the document's station settings go out again.
    Sleep(kResetSettleMs);
    ClearAntennas();
    SendStationSettings();
    m_log.AddLine("Switch was reset");
    return true;
}

void FormCommands::OnRelays() {
    if (NeedLink()) m_link.QueryRelays();
}

void FormCommands::OnStatus() {
    if (NeedLink()) m_link.QueryStatus();
}

void FormCommands::OnTest(const std::string& command, int repeat, bool silent) {
    if (!NeedLink()) return;
    // Keep-alive and normal output are off while the command is written repeat times, then
    // restored after a Poll and kTestSettleMs; a repeat of 0 still logs completion.
    m_link.SetKeepalive(false);
    m_link.SetSilent(silent);
    for (int i = 0; i < repeat; ++i) m_link.Write(command);
    m_log.AddLine("Test completed");
    m_link.Poll();
    Sleep(kTestSettleMs);
    m_link.SetSilent(false);
    m_link.SetKeepalive(true);
    m_link.Poll();
}

void FormCommands::OnDumpRegisters() {
    if (NeedLink()) m_link.StartDump(0, 31, "");
}

void FormCommands::OnDumpMemory(const std::string& path) {
    if (NeedLink()) m_link.StartDump(0, CSwitchLink::kDumpBytes - 1, path);
}

void FormCommands::HandOverToBootloader() {
    // Each step has its own guard, so Close runs even on a link that never connected.
    if (m_link.IsOperating()) m_link.Reset();
    if (m_link.IsConnected()) m_link.EnterBootloader();
    m_link.Close();
}

void FormCommands::OnKeepaliveTick() {
    const int64_t now = m_link.Now();
    // Example: last reply at 100, a tick at 105 is within the limit; at 106 the loss is logged
    // once, and stays unlogged until a reply within the limit logs the re-acquisition.
    if (now - m_link.GetLastReplyTime() <= kLostAfterSeconds) {
        if (m_lost) {
            m_lost = false;
            m_log.AddLine("Re-acquired communication with switch");
        }
    } else if (!m_lost) {
        m_lost = true;
        m_log.AddLine("Lost communication with switch");
    }
    m_link.CheckDumpTimeout(kLostAfterSeconds);
    m_link.Poll();
}

}  // namespace benchkit
