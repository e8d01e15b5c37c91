/*
 * Works as a forwarding proxy between the server and the Emulator. Attach accepts the server's
 * connection on the tap's listener and opens a connection to the Emulator; after that, Pump copies
 * bytes each way and records what the server sent. ReadRelays injects its own "|;" query to the
 * box once the server's last chunk ended on ';', then picks the report out of the box's bytes.
 * Those bytes still go on to the server. DecodeRelayReport turns the 13-character report into a
 * 64-bit relay mask.
 */
#include "tests/e2e/harness/SwitchTap.h"

#include <poll.h>

namespace testkit {

namespace {

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}";

// Each character's value is its position in the 64-character alphabet above. A character outside
// it gives -1, which fails the decode.
int DigitValue(char c) {
    for (int i = 0; i < 64; ++i)
        if (kDigits[i] == c) return i;
    return -1;
}

}  // namespace

bool SwitchTap::DecodeRelayReport(const std::string& report, uint64_t& relays) {
    if (report.size() != 13 || report[0] != '|' || report[12] != ';') return false;
    relays = 0;
    for (int d = 0; d < 11; ++d) {
        const int v = DigitValue(report[1 + d]);
        if (v < 0) return false;
        // Digit 0 starts at relay 60 and each later digit starts six lower, so digit 10 covers
        // relays 0 to 5. For example, "|00000000007;" has value 7 in digit 10, which sets bits 0
        // to 2 and gives mask 7, the relays 0, 1 and 2.
        const int base = d == 0 ? 60 : 60 - 6 * d;
        for (int b = 0; b < 6; ++b)
            if ((v >> b) & 1) relays |= uint64_t(1) << (base + b);
    }
    return true;
}

bool SwitchTap::Attach(int emulatorPort, int timeoutMs) {
    m_toServer = m_wire.Accept(timeoutMs);
    if (!m_toServer) return false;
    m_toBox = std::make_unique<TcpConn>();
    return m_toBox->Connect(emulatorPort, timeoutMs);
}

void SwitchTap::CloseLinks() {
    if (m_toServer) m_toServer->Close();
    if (m_toBox) m_toBox->Close();
}

bool SwitchTap::Pump(int ms) {
    if (!m_toServer || !m_toBox) return false;
    pollfd fds[2] = {{m_toServer->Fd(), POLLIN, 0}, {m_toBox->Fd(), POLLIN, 0}};
    // A time-out or a poll error returns true: nothing moved, but neither link is known to be
    // closed.
    if (::poll(fds, 2, ms) <= 0) return true;
    if (fds[0].revents) {
        const std::string in = m_toServer->ReadSome(10);
        m_toServer->Take();
        if (m_toServer->PeerClosed()) return false;
        if (!in.empty()) {
            m_commands += in;
            // The box counts as idle only when the server's latest chunk ends a command, so the
            // tap's own query is never spliced into the middle of one.
            m_boxIdle = in.back() == ';';
            m_toBox->Send(in);
        }
    }
    if (fds[1].revents) {
        const std::string out = m_toBox->ReadSome(10);
        m_toBox->Take();
        if (m_toBox->PeerClosed()) return false;
        m_fromBox += out;
        m_toServer->Send(out);
    }
    return true;
}

bool SwitchTap::ReadRelays(uint64_t& relays, int timeoutMs) {
    // Up to 200 pumps of 10 ms each let the server finish its command. After that, the box's
    // earlier bytes are dropped, so an old report cannot match.
    for (int i = 0; i < 200 && !m_boxIdle; ++i) Pump(10);
    m_fromBox.clear();
    m_toBox->Send("|;");
    // Each round pumps for up to 20 ms, so timeoutMs/20 rounds bound the wait. The report is the
    // text from the first '|' to the next ';'.
    for (int i = 0; i < timeoutMs / 20; ++i) {
        const size_t at = m_fromBox.find('|');
        if (at != std::string::npos && m_fromBox.find(';', at) != std::string::npos)
            return DecodeRelayReport(m_fromBox.substr(at, m_fromBox.find(';', at) - at + 1), relays);
        if (!Pump(20)) return false;
    }
    return false;
}

uint64_t SwitchTap::RelaysOnceSettled(uint64_t expected, int timeoutMs) {
    // The mask starts with every bit set until a report comes. A failed read ends the loop, and
    // the function returns whatever relays held last.
    uint64_t relays = ~uint64_t(0);
    for (int i = 0; i < 50; ++i) {
        if (!ReadRelays(relays, timeoutMs) || relays == expected) break;
        Pump(100);
    }
    return relays;
}

}  // namespace testkit
