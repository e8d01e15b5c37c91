#include "client/loggers/RigctldSource.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "client/core/ClientLog.h"
#include "platform/Time.h"

namespace {

// Waits until fd is ready for events, the deadline (RigctldSource::NowMs) has passed or wakeFd
// (when not -1) is readable: 1 when ready, 0 at the deadline, -1 when woken or on an error.
int WaitFor(int fd, short events, int64_t deadlineMs, int wakeFd) {
    for (;;) {
        const int64_t left = deadlineMs - RigctldSource::NowMs();
        if (left <= 0) return 0;
        pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(p, wakeFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (wakeFd >= 0 && p[1].revents != 0)) return -1;
        if (n == 0) return 0;
        return 1;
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

// What a rig's reader thread and the user-interface thread share.
struct RigctldSource::Link {
    std::string address, host, port;
    int wake[2] = {-1, -1};   // a byte written to wake[1] stops the reader at once
    std::atomic<bool> stop{false};

    std::mutex mutex;   // guards what follows
    bool linked = false;
    int64_t hz = 0;
    std::vector<std::string> log;

    ~Link() {
        for (int fd : wake) {
            if (fd >= 0) ::close(fd);
        }
    }
    void Log(std::string line) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(std::move(line));
    }
    /// Waits until the time given (RigctldSource::NowMs); false when the reader is to stop.
    bool Pause(int64_t untilMs) {
        while (!stop) {
            const int64_t left = untilMs - RigctldSource::NowMs();
            if (left <= 0) return true;
            pollfd p{wake[0], POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) > 0) return false;
        }
        return false;
    }
};

int64_t RigctldSource::NowMs() { return static_cast<int64_t>(platform::TickMs()); }

RigctldReply::State RigctldReply::Take(const char* data, std::size_t length) {
    for (std::size_t i = 0; i < length && m_state == State::More; ++i) {
        if (data[i] == '\n') {
            m_state = RigctldSource::ParseFrequency(m_line, m_hz) ? State::Frequency
                                                                  : State::Unreadable;
        } else if (m_line.size() >= kMaxReply) {
            m_state = State::Unreadable;
        } else {
            m_line += data[i];
        }
    }
    return m_state;
}

RigctldSource::ReplyEnd RigctldSource::ReadReply(int fd, int64_t deadlineMs, int wakeFd,
                                                 RigctldReply& reply) {
    char buffer[RigctldReply::kMaxReply];
    while (reply.Current() == RigctldReply::State::More) {
        const int ready = WaitFor(fd, POLLIN, deadlineMs, wakeFd);
        if (ready == 0) return ReplyEnd::TimedOut;
        if (ready < 0) return ReplyEnd::Stopped;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) return ReplyEnd::Closed;
        reply.Take(buffer, static_cast<std::size_t>(n));
    }
    return ReplyEnd::Done;
}

namespace {

// Connects to the rig's daemon; -1 when it cannot be reached before the deadline.
int Open(RigctldSource::Link& link, int64_t deadlineMs) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const char* host = link.host.empty() ? "127.0.0.1" : link.host.c_str();
    if (getaddrinfo(host, link.port.c_str(), &hints, &found) != 0 || !found) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0;
    if (ok && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        int error = 0;
        socklen_t length = sizeof error;
        ok = errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadlineMs, link.wake[0]) > 0 &&
             getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    freeaddrinfo(found);
    if (!ok && fd >= 0) ::close(fd);
    return ok ? fd : -1;
}

// What a reader remembers between replies, so that a fault is logged once until it changes.
struct ReplyLog {
    std::string lastBadReply;
    bool slowLogged = false;
};

// Sends "f" and reads the reply; false on any failure (logged once until it changes).
bool Ask(RigctldSource::Link& link, int fd, int64_t& hz, ReplyLog& logged) {
    char buffer[RigctldReply::kMaxReply];
    // Whatever an earlier, abandoned command left behind is not the answer to this one.
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {}
    if (::send(fd, "f\n", 2, MSG_NOSIGNAL) != 2) return false;
    RigctldReply reply;
    const auto end = RigctldSource::ReadReply(
        fd, RigctldSource::NowMs() + RigctldSource::kReplyMs, link.wake[0], reply);
    if (end == RigctldSource::ReplyEnd::TimedOut && !logged.slowLogged) {
        // A daemon that trickles is shown with what it sent; one that accepts and never answers
        // (a rig on a serial line that hangs) is named too.
        link.Log(reply.Line().empty()
                     ? "No reply from rigctld at " + link.address + " in time"
                     : "No whole reply from rigctld at " + link.address + " in time: " +
                           Printable(reply.Line()));
        logged.slowLogged = true;
    }
    if (end != RigctldSource::ReplyEnd::Done) return false;
    if (reply.Current() == RigctldReply::State::Frequency) {
        hz = reply.Hz();
        logged = ReplyLog{};
        return true;
    }
    if (reply.Line() != logged.lastBadReply) {
        link.Log("Unreadable reply from rigctld at " + link.address + ": " +
                 Printable(reply.Line()));
        logged.lastBadReply = reply.Line();
    }
    return false;
}

}  // namespace

void RigctldSource::Run(std::shared_ptr<Link> link) {
    int fd = -1;
    int64_t nextAttempt = NowMs();
    ReplyLog logged;
    while (!link->stop) {
        if (fd < 0) {
            if (!link->Pause(nextAttempt)) break;
            const int64_t started = NowMs();
            nextAttempt = started + kRetryMs;
            fd = Open(*link, started + kConnectMs);
            if (fd < 0) continue;
        }
        const int64_t asked = NowMs();
        int64_t hz = 0;
        if (!Ask(*link, fd, hz, logged)) {
            ::close(fd);
            fd = -1;
            std::lock_guard<std::mutex> lock(link->mutex);
            // A rig that was linked is tried again at once, one that was not in a while.
            if (link->linked) nextAttempt = NowMs();
            link->linked = false;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(link->mutex);
            link->linked = true;
            link->hz = hz;
        }
        if (!link->Pause(asked + kReadMs)) break;
    }
    if (fd >= 0) ::close(fd);
}

RigctldSource::RigctldSource(const std::string& rig1, const std::string& rig2) {
    m_rigs[0].address = rig1;
    m_rigs[1].address = rig2;
}

RigctldSource::~RigctldSource() { DisconnectAll(); }

void RigctldSource::WriteLog(Link& link) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(link.mutex);
        lines.swap(link.log);
    }
    for (const std::string& line : lines) ClientLog(CLIENT_LOG_MESSAGE, "%s", line.c_str());
}

void RigctldSource::Stop(Rig& rig) {
    if (!rig.link) return;
    rig.link->stop = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(rig.link->wake[1], &byte, 1);
    WriteLog(*rig.link);
    // The reader holds the link too and ends by itself; nothing here waits for it.
    rig.link.reset();
}

void RigctldSource::DisconnectAll() {
    for (Rig& rig : m_rigs) Stop(rig);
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

bool RigctldSource::Connect(int index) {
    if (index < 0 || index > 1) return false;
    Rig& rig = m_rigs[index];
    if (rig.link) {
        WriteLog(*rig.link);
        std::lock_guard<std::mutex> lock(rig.link->mutex);
        return rig.link->linked;
    }
    auto link = std::make_shared<Link>();
    if (!SplitAddress(rig.address, link->host, link->port)) {
        if (!rig.addressLogged) {
            ClientLog(CLIENT_LOG_MESSAGE, "rigctld address \"%s\" is not host:port",
                      rig.address.c_str());
            rig.addressLogged = true;
        }
        return false;
    }
    if (::pipe2(link->wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    link->address = rig.address;
    rig.link = link;
    std::thread(&RigctldSource::Run, std::move(link)).detach();
    return false;
}

bool RigctldSource::ReadFrequency(int index, int64_t& hz) {
    if (index < 0 || index > 1 || !m_rigs[index].link) return false;
    Link& link = *m_rigs[index].link;
    WriteLog(link);
    std::lock_guard<std::mutex> lock(link.mutex);
    if (!link.linked) return false;
    hz = link.hz;
    return true;
}
