#include "client/loggers/RigctldSource.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "client/core/ClientLog.h"

namespace {

constexpr size_t kMaxReply = 128;   // a frequency line is far shorter

bool WaitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, RigctldSource::kWaitMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & events) != 0;
    }
}

// Splits "host:port"; false when there is no valid port.
bool SplitAddress(const std::string& address, std::string& host, std::string& port) {
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon + 1 >= address.size()) return false;
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    for (char c : port) {
        if (c < '0' || c > '9') return false;
    }
    return port.size() <= 5 && std::stoi(port) > 0 && std::stoi(port) <= 65535;
}

// Shows a reply in a log line: printable ASCII as it is, other bytes as \xNN.
std::string Printable(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

}  // namespace

RigctldSource::RigctldSource(const std::string& rig1, const std::string& rig2) {
    m_rigs[0].address = rig1;
    m_rigs[1].address = rig2;
}

RigctldSource::~RigctldSource() { DisconnectAll(); }

void RigctldSource::Close(Rig& rig) {
    if (rig.fd >= 0) ::close(rig.fd);
    rig.fd = -1;
}

void RigctldSource::DisconnectAll() {
    for (Rig& rig : m_rigs) Close(rig);
}

bool RigctldSource::Open(Rig& rig) {
    Close(rig);
    std::string host, port;
    if (!SplitAddress(rig.address, host, port)) {
        if (!rig.addressLogged) {
            ClientLog(CLIENT_LOG_MESSAGE, "rigctld address \"%s\" is not host:port",
                      rig.address.c_str());
            rig.addressLogged = true;
        }
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.empty() ? "127.0.0.1" : host.c_str(), port.c_str(), &hints, &found) != 0 ||
        !found) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0;
    if (ok && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        int error = 0;
        socklen_t length = sizeof error;
        ok = errno == EINPROGRESS && WaitFor(fd, POLLOUT) &&
             getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    freeaddrinfo(found);
    if (!ok) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    rig.fd = fd;
    return true;
}

bool RigctldSource::ParseFrequency(const std::string& line, int64_t& hz) {
    size_t i = 0;
    int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        if (value > (INT64_MAX - 9) / 10) return false;
        value = value * 10 + (line[i] - '0');
    }
    if (i == 0) return false;
    if (i < line.size() && line[i] == '.') {
        for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {}
    }
    if (i < line.size() && line[i] == '\r') ++i;
    if (i != line.size()) return false;
    hz = value;
    return true;
}

bool RigctldSource::Ask(Rig& rig, int64_t& hz) {
    if (rig.fd < 0) return false;
    char buffer[kMaxReply];
    // Whatever an earlier, abandoned command left behind is not the answer to this one.
    while (::recv(rig.fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {}
    if (::send(rig.fd, "f\n", 2, MSG_NOSIGNAL) != 2) return false;
    std::string reply;
    for (;;) {
        const size_t end = reply.find('\n');
        if (end != std::string::npos || reply.size() >= kMaxReply) {
            const std::string line = reply.substr(0, end);
            if (ParseFrequency(line, hz)) {
                rig.lastBadReply.clear();
                return true;
            }
            if (line != rig.lastBadReply) {
                ClientLog(CLIENT_LOG_MESSAGE, "Unreadable reply from rigctld at %s: %s",
                          rig.address.c_str(), Printable(line).c_str());
                rig.lastBadReply = line;
            }
            return false;
        }
        if (!WaitFor(rig.fd, POLLIN)) return false;
        const ssize_t n = ::recv(rig.fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        reply.append(buffer, static_cast<size_t>(n));
    }
}

bool RigctldSource::Connect(int index) {
    if (index < 0 || index > 1) return false;
    Rig& rig = m_rigs[index];
    int64_t hz = 0;
    if (Open(rig) && Ask(rig, hz)) return true;
    Close(rig);
    return false;
}

bool RigctldSource::ReadFrequency(int index, int64_t& hz) {
    if (index < 0 || index > 1) return false;
    Rig& rig = m_rigs[index];
    if (Ask(rig, hz)) return true;
    Close(rig);
    return false;
}
