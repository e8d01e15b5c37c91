// Public. The panel client's one TCP connection to the server: name resolution, a blocking
// connect, then a non-blocking socket whose read readiness the program's event loop watches
// (FdWatch). A send writes every byte of the message, waiting briefly when the socket's buffer is
// full, so that a message never goes out in part. No wx; user-interface thread only.
#pragma once

#include <cstddef>
#include <string>

class CTCP {
public:
    /// Result of Receive when nothing can be read just now.
    static constexpr long kWouldBlock = -2;
    /// The longest wait for room in the socket's send buffer before a send counts as failed.
    static constexpr int kSendWaitMs = 5000;

    /// Which step of Connect failed.
    enum class Failure { None, Resolve, Socket, Connect };

    CTCP() = default;
    virtual ~CTCP();
    CTCP(const CTCP&) = delete;
    CTCP& operator=(const CTCP&) = delete;

    /// Closes any earlier socket, resolves the address (a host name or a dotted IPv4 address),
    /// connects (blocking) and makes the socket non-blocking. On failure `error` holds the
    /// operator's text: "Could not find server : " with the resolver's reason, "Failed to get a
    /// network socket" or "Unable to connect to server"; after a failed connect the socket stays
    /// open until the next attempt or Close.
    bool Connect(const std::string& address, long port, std::string& error);
    /// The step at which the last Connect failed.
    Failure LastFailure() const { return m_failure; }
    /// Sends all bytes; false when the connection failed or stayed full for kSendWaitMs.
    bool Send(const std::string& text);
    /// Reads up to capacity bytes: the count, 0 when the server closed, -1 on an error,
    /// kWouldBlock when nothing is there.
    long Receive(char* buffer, std::size_t capacity);
    /// True when the socket reports a pending error (the error is cleared).
    bool TakeError();
    void Close();
    int Fd() const { return m_fd; }

    /// The resolver's failure text as the panel shows it, cut to 79 characters.
    static std::string ResolverErrorText(int code);

private:
    int m_fd = -1;
    Failure m_failure = Failure::None;
};
