#include "server/comms/CTCPListener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"
#include "server/comms/ListenSocket.h"

CTCPListener::CTCPListener(CIOManager* manager) : CIO(manager) {}

CTCPListener::~CTCPListener() {
    CloseSocket();
    m_pending.reset();
}

void CTCPListener::CloseSocket() {
    if (m_socket < 0) return;
    Manager().Port().Close(m_socket);
    m_socket = -1;
    m_boundPort = 0;
}

bool CTCPListener::Listen(int port) {
    m_port = port;
    CloseSocket();
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        Failed("Failed to get a socket: ", errno, kRetryListen);
        return false;
    }
    if (const int err = BindToAnyAddress(s, port); err != 0) {
        ::close(s);
        Failed("bind() failed with error: ", err, kRetryListen);
        return false;
    }
    if (::listen(s, 5) != 0) {
        const int err = errno;
        ::close(s);
        Failed("listen() failed with error:", err, kRetryListen);
        return false;
    }
    if (!Manager().Associate(s)) {
        ::close(s);
        Manager().AddTimer(kRetryMs, this, kRetryListen);
        return false;
    }
    m_socket = s;
    if (const int bound = BoundPort(s); bound != 0) m_boundPort = bound;
    m_lastFailure.clear();
    return PostAccept();
}

bool CTCPListener::PostAccept() {
    if (m_socket < 0) return false;
    if (!m_pending) m_pending = std::make_unique<CTCPConnection>(&Manager());
    m_read.pending = true;
    const int err = Manager().Port().StartAccept(m_socket, &m_read, m_pending->AcceptArea());
    if (err != 0) {
        m_read.pending = false;
        Failed("AcceptEx() failed with error: ", err, kRetryAccept);
        return false;
    }
    return true;
}

bool CTCPListener::OnRead(size_t, int error) {
    // The listener belongs to the manager: it is never handed over for destruction, and
    // during shutdown it only stops accepting.
    if (Manager().IsShuttingDown()) return true;
    if (error != 0) {
        // Running out of descriptors, for one: accepting again at once would only spin.
        Failed("AcceptEx() failed with error: ", error, kRetryAccept);
        return true;
    }
    m_lastFailure.clear();
    CTCPConnection* connection = m_pending.release();
    if (!connection->Begin()) delete connection;
    PostAccept();
    return true;
}

bool CTCPListener::OnWrite(size_t, int) {
    theLog.Post("TCP Listener write routine called -- BUG!");
    return true;
}

void CTCPListener::OnEvent(uint32_t key) {
    if (Manager().IsShuttingDown()) return;
    if (key == kRetryListen && m_socket < 0) Listen(m_port);
    else if (key == kRetryAccept && !m_read.pending) PostAccept();
}

void CTCPListener::Failed(const char* text, int err, uint32_t retryKey) {
    // A failure that goes on is logged once, not every time it is retried.
    const std::string failure = std::string(text) + std::to_string(err);
    if (failure != m_lastFailure) {
        theLog.PostSocketError(text, err);
        // The line above names no port; on a machine where another program holds it, the
        // user needs to know which one to free or to change ("TCPPort").
        if (retryKey == kRetryListen)
            theLog.Print(CLog::kError, "Clients cannot connect on TCP port %d until it is free; "
                         "tried again every %d s", m_port, static_cast<int>(kRetryMs / 1000));
    }
    m_lastFailure = failure;
    Manager().AddTimer(kRetryMs, this, retryKey);
}
