/*
 * Runs one IPv4 UDP socket bound on every local address, with one receive kept outstanding, and
 * hands each datagram to OnMessage. Bind closes any earlier socket, binds through
 * BindToAnyAddress, registers the socket with the manager and starts the first receive. OnRead
 * delivers the datagram and starts the next receive. Each failing step goes through Failed, which
 * logs a repeating failure once and sets a timer. OnEvent takes that timer and retries the bind or
 * the receive. m_lastFailure is shared by all these paths: a success clears it, so the next
 * failure is logged again.
 */
#include "server/comms/CUDPListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"
#include "server/comms/ListenSocket.h"

CUDPListener::CUDPListener(CIOManager* manager) : CIO(manager) {}

CUDPListener::~CUDPListener() { CloseSocket(); }

void CUDPListener::CloseSocket() {
    // Bind and the destructor call this whether or not a socket is open; -1 marks no socket, so a
    // second call does nothing.
    if (m_socket < 0) return;
    Manager().Port().Close(m_socket);
    m_socket = -1;
    // GetPort reads 0 from here on, from any thread, until a new bind succeeds.
    m_boundPort = 0;
}

bool CUDPListener::Bind(int port) {
    // Stored before anything can fail, so the retry in OnEvent binds the same port.
    m_port = port;
    CloseSocket();
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        const int err = errno;
        Failed("socket" + std::to_string(err), kRetryBind, false, "Failed to get a socket: ", err);
        return false;
    }
    if (const int err = BindToAnyAddress(s, port); err != 0) {
        ::close(s);
        Failed("bind" + std::to_string(err), kRetryBind, false, "bind() failed with error: ", err);
        return false;
    }
    if (!Manager().Associate(s)) {
        ::close(s);
        // This failure is retried on the timer without a log line and without touching
        // m_lastFailure.
        Manager().AddTimer(kRetryMs, this, kRetryBind);
        return false;
    }
    m_socket = s;
    // If getsockname fails, the earlier value stays, which after CloseSocket is 0.
    if (const int bound = BoundPort(s); bound != 0) m_boundPort = bound;
    m_lastFailure.clear();
    return StartReceive();
}

bool CUDPListener::StartReceive() {
    if (m_socket < 0) return false;
    m_source = platform::DatagramSource{};
    // OnEvent starts a retry only while this is false, so it is cleared again below when the start
    // fails.
    m_read.pending = true;
    const int err = Manager().Port().StartRecvFrom(m_socket, &m_read, m_read.buffer,
                                                   kReadBufferSize, &m_source);
    if (err != 0) {
        m_read.pending = false;
        Failed("receive" + std::to_string(err), kRetryReceive, true, "UDP receive failed: ", err);
        return false;
    }
    return true;
}

bool CUDPListener::OnRead(size_t bytes, int error) {
    if (error != 0) {
        // A receive that keeps failing is not started again at once: that would spin.
        if (!Manager().IsShuttingDown())
            Failed("receive" + std::to_string(error), kRetryReceive, true, "UDP receive failed: ",
                   error);
        return true;
    }
    m_lastFailure.clear();
    // kMaxDatagram is 1023, so text holds 1024 bytes with room for the NUL; a datagram of 1024
    // bytes or more is dropped here.
    if (bytes > kMaxDatagram) {
        theLog.Post("Received long UDP message - ignored");
    } else if (bytes > 0) {
        char text[kMaxDatagram + 1];
        std::memcpy(text, ReadBuffer(), bytes);
        text[bytes] = '\0';
        // Stays "<unknown>" when the sender is not IPv4.
        char address[INET_ADDRSTRLEN] = "<unknown>";
        if (m_source.address.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&m_source.address);
            ::inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
        }
        OnMessage(text, bytes, address);
    }
    if (!Manager().IsShuttingDown()) StartReceive();
    return true;
}

bool CUDPListener::OnWrite(size_t, int) {
    theLog.Post("UDP Listener write routine called -- BUG!");
    return true;
}

void CUDPListener::OnEvent(uint32_t key) {
    if (Manager().IsShuttingDown()) return;
    // A timer left over after a bind that already succeeded does nothing, and a receive still
    // pending blocks a second one.
    if (key == kRetryBind && m_socket < 0) Bind(m_port);
    else if (key == kRetryReceive && !m_read.pending) StartReceive();
}

void CUDPListener::OnMessage(const char*, size_t, const char*) {}

void CUDPListener::Failed(const std::string& failure, uint32_t retryKey, bool systemText,
                          const char* text, int err) {
    // A failure that goes on is logged once, not every time it is retried.
    if (failure != m_lastFailure) {
        // The key is the step plus the error number, so "bind98" after "bind98" stays silent while
        // "bind13" is logged.
        if (systemText) theLog.PostSystemError(text, err);
        else theLog.PostSocketError(text, err);
        // The line above names no port; the user needs it to free the port or change it.
        if (retryKey == kRetryBind)
            theLog.Print(CLog::kError, "N1MM Logger datagrams cannot arrive on UDP port %d until it is "
                         "free; tried again every %d s", m_port, static_cast<int>(kRetryMs / 1000));
    }
    m_lastFailure = failure;
    // The timer is set on every failure, whether or not it was logged.
    Manager().AddTimer(kRetryMs, this, retryKey);
}
