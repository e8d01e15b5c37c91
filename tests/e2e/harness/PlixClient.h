// A PLIX client as a test peer of the server: a TCP connection on 127.0.0.1 that cuts what the
// server sends into messages by their braces (the server's texts hold no braces inside strings
// in the tests), and builds the messages the operators' programs send.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/harness/Testkit.h"

namespace testkit {

class PlixClient {
public:
    static constexpr int kConnectMs = 20000;
    static constexpr int kReplyMs = 5000;
    static constexpr int kQuietMs = 300;   // how long a client waits to see that nothing more comes

    bool Connect(int port) { return m_conn.Connect(port, kConnectMs); }
    bool Send(const std::string& bytes) { return m_conn.Send(bytes); }
    void Close() { m_conn.Close(); }
    bool PeerClosed() const { return m_conn.PeerClosed(); }

    /// Waits until at least n messages have come (counting from the last Take).
    bool WaitFor(size_t n, int timeoutMs = kReplyMs);
    /// Everything that comes within the quiet time.
    void Drain(int ms = kQuietMs);
    const std::vector<std::string>& Messages() const { return m_messages; }
    std::vector<std::string> Names() const;
    std::vector<std::string> Take();
    static std::string NameOf(const std::string& text);

    /// One message as the clients write it.
    static std::string Envelope(const std::string& name, int sequence, const std::string& parameters);

private:
    void Cut();

    TcpConn m_conn;
    std::string m_partial;
    int m_depth = 0;
    std::vector<std::string> m_messages;
};

}  // namespace testkit
