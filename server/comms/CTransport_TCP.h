// Public. The link to a switch box (or the Emulator) over TCP: the server connects to the
// box's address and port and keeps one receive of up to 1024 bytes outstanding. A lost
// connection is reported once and reconnected (at once, unless the one before was lost at once
// too: see CTransport::PostReopen); a connect that fails is tried again after
// 2000 ms, for ever (a box that was never reached is logged once), and so is a connect that
// reached its own socket. Owned by its switch; worker thread (Start before the worker exists).
#pragma once

#include <netinet/in.h>

#include <string>

#include "server/comms/CTransport.h"

class CTransport_TCP : public CTransport {
public:
    /// The address may be empty (the local computer) or a host name or dotted IPv4 address.
    CTransport_TCP(const std::string& address, int port, CIOManager* manager = nullptr);
    ~CTransport_TCP() override;

    bool Start() override;
    bool IsOpen() const override { return m_socket >= 0; }
    bool IsConnected() const { return m_connected; }

    bool OnRead(size_t bytes, int error) override;
    void StartWrite() override;

private:
    // Starts a connect; true when it is under way. Logs its own failures.
    bool Connect();
    // Closes what is open and reports a loss, or connects again (see the .cpp).
    void Reopen() override;
    void CloseSocket();
    // True when the connected socket's own address is its peer's (a connect to itself).
    bool ConnectedToItself() const;
    void StartReceive();
    void SetupFailed(const char* text, int err);

    bool m_connected = false;
    std::string m_address;
    int m_port = 0;
    bool m_reportLoss = false;
    bool m_reachedOrNamed = false;   // connected once, or the failed first connect was logged
    int m_socket = -1;
    sockaddr_in m_remote{};
};
