#include "server/comms/CTransport_TCP.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "server/comms/CIOManager.h"
#include "platform/SystemError.h"
#include "server/log/CLog.h"
#include "server/comms/ResolverError.h"

CTransport_TCP::CTransport_TCP(const std::string& address, int port, CIOManager* manager)
    : CTransport(manager), m_address(address), m_port(port) {
    char name[64];
    std::snprintf(name, sizeof name, "%s:%d", address.c_str(), port);
    SetName(name);
}

CTransport_TCP::~CTransport_TCP() { CloseSocket(); }

bool CTransport_TCP::Start() {
    Reopen();
    return m_socket >= 0;
}

void CTransport_TCP::SetupFailed(const char* text, int err) {
    char line[160];
    std::snprintf(line, sizeof line, "%s switch %d on %s:%d", text, m_switchID, m_address.c_str(),
                  m_port);
    theLog.PostSocketError(line, err);
}

bool CTransport_TCP::Connect() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(m_port);
    // An empty address is the local computer.
    const int rc = ::getaddrinfo(m_address.empty() ? nullptr : m_address.c_str(), service.c_str(),
                                 &hints, &found);
    if (rc != 0 || !found) {
        SetupFailed("TCP address translation failure: ", ResolverError(rc));
        if (found) ::freeaddrinfo(found);
        return false;
    }
    std::memcpy(&m_remote, found->ai_addr, sizeof m_remote);
    ::freeaddrinfo(found);

    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        SetupFailed("Failed to get a socket: ", errno);
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        SetupFailed("Failed to bind socket: ", errno);
        ::close(s);
        return false;
    }
    if (!Manager().Associate(s)) {
        ::close(s);
        return false;
    }
    // A box does not answer relay commands, so the next change must not wait for its
    // acknowledgement of the last.
    SendWritesAtOnce(s);
    m_socket = s;
    m_read.pending = true;
    const int err = Manager().Port().StartConnect(s, &m_read, reinterpret_cast<sockaddr*>(&m_remote),
                                                  sizeof m_remote);
    if (err != 0) {
        m_read.pending = false;
        SetupFailed("Failed to initiate connection: ", err);
        CloseSocket();
        return false;
    }
    return true;
}

bool CTransport_TCP::ConnectedToItself() const {
    sockaddr_in local{}, remote{};
    socklen_t localLength = sizeof local, remoteLength = sizeof remote;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        ::getpeername(m_socket, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0)
        return false;
    return local.sin_addr.s_addr == remote.sin_addr.s_addr && local.sin_port == remote.sin_port;
}

void CTransport_TCP::CloseSocket() {
    if (m_socket < 0) return;
    Manager().Port().Close(m_socket);
    m_socket = -1;
}

void CTransport_TCP::Reopen() {
    m_connected = false;
    if (m_socket >= 0) {
        CloseSocket();
        PostReopen(m_reportLoss);
        return;
    }
    if (!Connect()) Manager().AddTimer(kRetryMs, this, kKeyRetry);
}

void CTransport_TCP::StartReceive() {
    int err = 0;
    if (!StartSocketRecv(m_socket, &err)) {
        theLog.Print(CLog::kDebug, "TCP receive failed %s", platform::SystemErrorText(err).c_str());
        Reopen();
    }
}

bool CTransport_TCP::OnRead(size_t bytes, int error) {
    m_read.pending = false;
    if (Manager().IsShuttingDown()) return true;   // owned by the switch, never destroyed here
    if (m_reopenPending) return true;
    if (bytes > 0) {
        CancelSilence();
        Deliver(TE_DATA, ReadBuffer(), bytes);
        ArmSilence();
        if (m_socket >= 0 && !m_read.pending) StartReceive();
        return true;
    }
    if (!m_connected) {
        if (error != 0) {
            // A refused or timed-out connect: tried again through the retry timer, so a host
            // that refuses at once does not make the link spin. A box that was never reached
            // is named once, so that a wrong address shows; later attempts stay quiet.
            theLog.Print(m_reachedOrNamed ? CLog::kDebug : CLog::kError, "ZEVO switch connect failed for %s %s",
                         GetName().c_str(), platform::SystemErrorText(error).c_str());
            m_reachedOrNamed = true;
            CloseSocket();
            Manager().AddTimer(kRetryMs, this, kKeyRetry);
            return true;
        }
        if (ConnectedToItself()) {
            // Nothing listens at the box's port and the system, which picks the local port
            // from the same range, connected the socket to itself: every byte sent would come
            // back as the box's answer. Refused and tried again as a refused connect is.
            theLog.Print(m_reachedOrNamed ? CLog::kDebug : CLog::kError,
                         "ZEVO switch connection for %s reached its own socket (nothing listens "
                         "there); closed and tried again", GetName().c_str());
            m_reachedOrNamed = true;
            CloseSocket();
            Manager().AddTimer(kRetryMs, this, kKeyRetry);
            return true;
        }
        m_connected = true;
        m_reportLoss = true;
        m_reachedOrNamed = true;   // from now on the switch reports every loss itself
        StartReceive();
        if (m_socket < 0 || m_reopenPending) return true;
        ArmSilence();
        Deliver(TE_CONNECTED);
        return true;
    }
    if (error != 0) {
        theLog.Print(CLog::kDebug, "ZEVO switch read error for %s %s", GetName().c_str(),
                     platform::SystemErrorText(error).c_str());
    }
    Reopen();   // an error, or the peer closed the connection
    return true;
}

void CTransport_TCP::StartWrite() {
    if (m_socket < 0 || !m_connected) {
        // Nothing to write to: the buffer comes back as a failed write and the queue empties.
        Manager().Post(WriteContext(), 0, ENOTCONN);
        return;
    }
    StartSocketSend(m_socket);
}
