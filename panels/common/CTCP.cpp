/*
 * An IPv4 TCP client on one descriptor, m_fd, which is -1 whenever no socket is open. Connect
 * closes any earlier socket, resolves the host, connects with a blocking call and only then
 * switches to non-blocking mode. On failure it records the failing step in m_failure and a message
 * in error. Send, Receive and TakeError return false or -1 at once while m_fd is -1.
 */
#include "panels/common/CTCP.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr std::size_t kMaxResolverText = 79;
}

CTCP::~CTCP() { Close(); }

// EAI_SYSTEM takes its text from errno and other codes from gai_strerror. The text is cut to
// kMaxResolverText characters.
std::string CTCP::ResolverErrorText(int code) {
    std::string text = code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code);
    if (text.size() > kMaxResolverText) text.resize(kMaxResolverText);
    return text;
}

bool CTCP::Connect(const std::string& address, long port, std::string& error) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(address.c_str(), nullptr, &hints, &result);
    if (rc != 0 || result == nullptr) {
        m_failure = Failure::Resolve;
        // A zero code with no result is reported as EAI_NONAME.
        error = "Could not find server : " + ResolverErrorText(rc != 0 ? rc : EAI_NONAME);
        return false;
    }
    // Only the first resolved address is used, copied out before the list is freed.
    sockaddr_in target = *reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    freeaddrinfo(result);

    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_failure = Failure::Socket;
        error = "Failed to get a network socket";
        return false;
    }
    if (port < 0 || port > 65535) {
        m_failure = Failure::Connect;
        error = "Unable to connect to server";
        return false;
    }
    target.sin_port = htons(static_cast<uint16_t>(port));
    int c;
    do {
        c = connect(m_fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    } while (c != 0 && errno == EINTR);
    if (c != 0) {
        m_failure = Failure::Connect;
        error = "Unable to connect to server";
        return false;
    }
    m_failure = Failure::None;
    const int flags = fcntl(m_fd, F_GETFL, 0);
    // Set only after connect succeeds, so the connect itself blocks.
    fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    return true;
}

bool CTCP::Send(const std::string& text) {
    if (m_fd < 0) return false;
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return rather than SIGPIPE. On EAGAIN the loop
        // waits up to kSendWaitMs for room, then gives up.
        const ssize_t n = send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{m_fd, POLLOUT, 0};
            if (poll(&p, 1, kSendWaitMs) == 1 && (p.revents & POLLOUT)) continue;
        }
        return false;
    }
    return true;
}

long CTCP::Receive(char* buffer, std::size_t capacity) {
    if (m_fd < 0) return -1;
    for (;;) {
        const ssize_t n = recv(m_fd, buffer, capacity, 0);
        // Zero means the peer closed; kWouldBlock means no data yet.
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kWouldBlock;
        return -1;
    }
}

bool CTCP::TakeError() {
    if (m_fd < 0) return false;
    int value = 0;
    socklen_t size = sizeof value;
    return getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &value, &size) == 0 && value != 0;
}

void CTCP::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}
