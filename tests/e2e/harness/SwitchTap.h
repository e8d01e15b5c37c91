// The wire between the server and the Emulator: the server's switch address is the tap's port;
// every byte is forwarded both ways, and between the server's commands the tap asks the
// Emulator for its relay report, a second path that shows what the box really switched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tests/e2e/harness/Testkit.h"

namespace testkit {

class SwitchTap {
public:
    /// Listens on a free port for the server's link; false when it cannot.
    bool Listen() { return m_wire.Listen(); }
    int Port() const { return m_wire.Port(); }
    /// Takes the server's (re)connection and joins it to the Emulator's TCP port.
    bool Attach(int emulatorPort, int timeoutMs);
    /// Forwards bytes both ways for up to ms; false once either side has closed.
    bool Pump(int ms);
    /// Asks the Emulator for its relays between two commands of the server.
    bool ReadRelays(uint64_t& relays, int timeoutMs);
    /// The box grants requests in its own time: asks until the relays are as expected (or the
    /// attempts run out) and gives the last report.
    uint64_t RelaysOnceSettled(uint64_t expected, int timeoutMs);
    /// Everything the server sent to the box.
    const std::string& Commands() const { return m_commands; }
    void CloseLinks();

    /// "|" + 11 digits + ";": the first digit holds relays 60..63, each next one the six below.
    static bool DecodeRelayReport(const std::string& report, uint64_t& relays);

private:
    TcpListener m_wire;
    std::unique_ptr<TcpConn> m_toServer;
    std::unique_ptr<TcpConn> m_toBox;
    std::string m_commands;
    std::string m_fromBox;
    bool m_boxIdle = true;
};

}  // namespace testkit
