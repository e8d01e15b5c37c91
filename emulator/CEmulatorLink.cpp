/*
 * Runs one reader thread that either listens on a TCP port for one host at a time or reads a
 * serial line, and hands each received chunk to the sink with a connection number, while Send
 * writes replies from the caller's thread. StartTcp or StartSerial creates the wake-up eventfd and
 * the thread through StartThread; Stop sets m_stopping, wakes both kinds of wait (the condition
 * variable and the eventfd polled by WaitReadable) and joins. Flow control runs through m_backlog:
 * Hand adds each chunk before the sink sees it, Consumed subtracts, and WaitForRoom holds the
 * reader before its next read while the total has reached kMaxBacklog. The client socket and the
 * connection counter are shared with Send under m_mutex.
 */
#include "emulator/CEmulatorLink.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace emulator {

namespace {

// Parsed in StartSerial before the port is opened; if it cannot be parsed, StartSerial fails with
// EINVAL.
const char kSwitchLineSettings[] = "baud=9600 parity=N data=8 stop=1";
// Size of the reader's stack buffer, so each chunk handed to the sink holds at most this many
// bytes.
const size_t kReadChunk = 512;
// Connection number passed with every serial chunk; TCP hosts are numbered from m_connection
// instead.
const uint64_t kSerialConnection = 1;

}  // namespace

CEmulatorLink::CEmulatorLink(ILinkSink& sink) : m_sink(sink) {}

CEmulatorLink::~CEmulatorLink() { Stop(); }

// A second start while a reader is still joinable is refused with EALREADY. The eventfd is created
// before the thread because WaitReadable polls it from its first pass; if the thread cannot be
// created, the eventfd is closed again so that m_wakeFd is back at -1.
bool CEmulatorLink::StartThread(void (CEmulatorLink::*body)(), int& err) {
    if (m_reader.joinable()) {
        err = EALREADY;
        return false;
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        err = errno;
        return false;
    }
    // Cleared here so that a link started again after Stop does not see the old flag and end its
    // new reader at once.
    m_stopping = false;
    try {
        m_reader = std::thread(body, this);
    } catch (const std::system_error& e) {
        // std::thread reports a failed creation as a system_error, and its code is passed back as
        // the errno.
        err = e.code().value();
        ::close(m_wakeFd);
        m_wakeFd = -1;
        return false;
    }
    err = 0;
    return true;
}

bool CEmulatorLink::StartTcp(int port, int& err) {
    // m_tcp chooses the branch in Send and m_port the listening port; both are set before the
    // reader starts.
    m_tcp = true;
    m_port = port;
    return StartThread(&CEmulatorLink::TcpReader, err);
}

bool CEmulatorLink::StartSerial(const std::string& portName, int& err) {
    m_tcp = false;
    platform::SerialSettings settings;
    if (!platform::ParseSerialSettings(kSwitchLineSettings, settings)) {
        err = EINVAL;
        return false;
    }
    if (!m_serial.Open(portName, settings, &err)) return false;
    if (!StartThread(&CEmulatorLink::SerialReader, err)) {
        // The port opened above is closed again, so a failed start leaves nothing open.
        m_serial.Close();
        return false;
    }
    return true;
}

void CEmulatorLink::Stop() {
    if (m_reader.joinable()) {
        // Set before the notify and the eventfd write, so that WaitForRoom's predicate and
        // WaitReadable's checks both see it once they wake.
        m_stopping = true;
        {
            std::lock_guard<std::mutex> lock(m_backlogMutex);   // no reader misses the wake-up
        }
        m_room.notify_all();
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
        m_reader.join();
    }
    // Closed only after the join, because the reader polls it until it ends; the client socket and
    // the serial port are closed after that, and a second Stop finds each of them already closed.
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
    CloseClient();
    m_serial.Close();
}

// The eventfd is always in slot 0 and is checked first, so a stop wins over data that is ready at
// the same moment. With a timeout, the time left is worked out again from a steady deadline on
// each pass, so a restart after EINTR does not lengthen the wait: a 1000 ms wait interrupted after
// 300 ms polls again for about 700 ms.
bool CEmulatorLink::WaitReadable(int fd, int timeoutMs, short* revents) {
    struct pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    // With fd -1 only the eventfd is polled, so the call simply sleeps for timeoutMs or until
    // Stop.
    const int count = fd >= 0 ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_stopping) return false;
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            wait = int(left);
        }
        const int r = ::poll(fds, nfds_t(count), wait);
        if (r < 0 && errno == EINTR) continue;
        if (m_stopping || (r > 0 && fds[0].revents)) return false;
        // Any event on fd counts, including POLLHUP and POLLERR, so it is the caller's read that
        // finds a closed or failed descriptor; revents lets SerialReader tell the two cases apart.
        if (r > 0 && count == 2 && fds[1].revents) {
            if (revents) *revents = fds[1].revents;
            return true;
        }
        if (r < 0) return false;
    }
}

// Taken under m_mutex, so Send, which writes while it holds the lock, never writes to a descriptor
// that is being closed here.
void CEmulatorLink::CloseClient() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_client >= 0) {
        ::close(m_client);
        m_client = -1;
    }
}

void CEmulatorLink::TcpReader() {
    bool errorPosted = false;
    // Closes the descriptor it is given, reports only the first failure of a run, then sleeps
    // kRetryMs or until Stop before the caller's continue tries again.
    auto fail = [&](int err, int fd) {
        if (fd >= 0) ::close(fd);
        if (!errorPosted) m_sink.OnLinkError(LinkError::Socket, err);
        errorPosted = true;
        WaitReadable(-1, kRetryMs);   // retry in a second, or stop
    };
    while (!m_stopping) {
        // Listen until one host connects.
        const int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (ls < 0) {
            fail(errno, -1);
            continue;
        }
        const int on = 1;
        ::setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        struct sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(uint16_t(m_port));
        if (::bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(ls, 1) != 0) {
            fail(errno, ls);
            continue;
        }
        // Waiting for readability instead of blocking in accept keeps the thread wakeable by Stop.
        if (!WaitReadable(ls, -1)) {
            ::close(ls);
            break;
        }
        const int client = ::accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
        // Saved before close, which may change errno.
        const int acceptErr = errno;
        ::close(ls);   // while one host is connected, a second one is refused
        if (client < 0) {
            fail(acceptErr, -1);
            continue;
        }
        // An accepted host ends the run of failures, so the next failure is reported again. The
        // send timeout below turns kSendTimeoutMs into seconds and microseconds: 2000 ms becomes 2
        // s and 0 µs.
        errorPosted = false;
        // A host that stops reading must not hold the user-interface thread in Send for long.
        struct timeval tv {kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // The socket is published and numbered together under m_mutex, so a Send carrying a number
        // only reaches the host whose bytes carried that number.
        uint64_t connection = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_client = client;
            connection = ++m_connection;
        }
        // Read until the host goes.
        char buf[kReadChunk];
        // WaitForRoom is checked before each recv, so while the backlog is full the bytes stay in
        // the socket and TCP flow control slows the host.
        while (WaitForRoom() && WaitReadable(client, -1)) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n > 0) {
                Hand(buf, size_t(n), connection);
                continue;
            }
            // n == 0 means the host closed its end: nothing is reported and the loop ends.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) m_sink.OnLinkError(LinkError::Socket, errno);
            break;
        }
        // The outer loop then opens a new listener for the next host.
        CloseClient();
    }
}

void CEmulatorLink::SerialReader() {
    bool errorPosted = false;
    char buf[kReadChunk];
    while (!m_stopping) {
        short revents = 0;
        if (!WaitForRoom() || !WaitReadable(m_serial.Fd(), -1, &revents)) break;
        int err = 0;
        const ssize_t n = m_serial.Read(buf, sizeof buf);
        if (n > 0) {
            Hand(buf, size_t(n), kSerialConnection);
            continue;
        }
        // EAGAIN after poll reported the line readable is only a spurious wake, unless poll also
        // flagged a hang-up or error; in that case it becomes EIO, so the line is not polled again
        // at full speed.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!(revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
            err = EIO;
        } else {
            err = n == 0 ? EIO : errno;   // 0 bytes from a terminal: the line hung up
        }
        // The first failure is reported; a line that keeps failing is tried again once a
        // second instead of at full speed.
        if (!errorPosted) m_sink.OnLinkError(LinkError::Serial, err);
        errorPosted = true;
        WaitReadable(-1, kRetryMs);
    }
}

bool CEmulatorLink::WaitForRoom() {
    std::unique_lock<std::mutex> lock(m_backlogMutex);
    m_room.wait(lock, [this] { return m_backlog < kMaxBacklog || m_stopping; });
    return !m_stopping;
}

// The bytes are counted before the sink sees them, so a Consumed from the owner, which may follow
// as soon as the sink has them, never subtracts bytes that have not been counted yet.
void CEmulatorLink::Hand(const char* data, size_t count, uint64_t connection) {
    {
        std::lock_guard<std::mutex> lock(m_backlogMutex);
        m_backlog += count;
    }
    m_sink.OnLinkBytes(std::string(data, count), connection);
}

void CEmulatorLink::Consumed(size_t count) {
    {
        std::lock_guard<std::mutex> lock(m_backlogMutex);
        // Clamped at zero, so a count larger than the backlog empties it instead of wrapping the
        // unsigned total: a backlog of 100 followed by Consumed(150) leaves 0.
        m_backlog -= std::min(count, m_backlog);
    }
    m_room.notify_all();
}

CEmulatorLink::SendResult CEmulatorLink::Send(const std::string& text, int& err,
                                              uint64_t connection) {
    err = 0;
    if (m_tcp) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A connection of 0 matches whichever host is connected; any other number must be the
        // current host's.
        if (m_client < 0 || (connection != 0 && connection != m_connection)) {
            return SendResult::NoClient;
        }
        size_t done = 0;
        while (done < text.size()) {
            // MSG_NOSIGNAL makes a write to a host that has gone fail with an error instead of
            // raising SIGPIPE.
            const ssize_t n = ::send(m_client, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? errno : EIO;
                // The result tells whether any byte went out: for 300 bytes, if 200 are sent and
                // the next send fails, the result is FailedCompleting with that send's errno. A
                // send that returns 0 counts as EIO.
                return done == 0 ? SendResult::FailedAtOnce : SendResult::FailedCompleting;
            }
            done += size_t(n);
        }
        return SendResult::Sent;
    }
    if (!m_serial.IsOpen()) return SendResult::NoClient;
    if (m_serial.WriteAll(text.data(), text.size(), kSendTimeoutMs)) return SendResult::Sent;
    err = errno;
    // A timeout counts as a partly written reply; any other errno counts as a failure before
    // anything went out.
    return err == ETIMEDOUT ? SendResult::FailedCompleting : SendResult::FailedAtOnce;
}

}  // namespace emulator
