/*
 * Completes operations on non-blocking descriptors through an epoll instance and a queue of
 * packets. Associate registers a descriptor edge-triggered under a fresh id; each descriptor holds
 * at most one pending read-side and one write-side operation, which Start tries at once and
 * Progress retries whenever an event names the descriptor, queuing one packet when it finishes.
 * Wait hands out queued packets first and blocks in epoll_wait only on an empty queue; an eventfd
 * under id 0 wakes it when Post, a start or Close queues into an empty queue. One mutex guards the
 * entries, the id map, the queue and the look counter.
 */
#include "platform/CompletionPort.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/Time.h"

namespace platform {

namespace {

constexpr int kMaxEvents = 64;

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

}  // namespace

CompletionPort::~CompletionPort() {
    // Descriptors still associated are closed too; their pending operations give no packet.
    for (auto& [fd, entry] : m_entries) ::close(fd);
    if (m_wake >= 0) ::close(m_wake);
    if (m_epoll >= 0) ::close(m_epoll);
}

int CompletionPort::Open() {
    if (m_epoll >= 0) return 0;
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) return errno;
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // On any failure what was already created is closed and m_epoll stays -1, so IsOpen reports
    // false and Associate and Wait fail with EBADF.
    if (wake < 0) {
        const int err = errno;
        ::close(ep);
        return err;
    }
    epoll_event ev{};
    // Level-triggered, unlike the descriptors: the eventfd keeps reporting until HandleEvents
    // reads its counter back to zero. Descriptor ids start at 1, so 0 is never theirs.
    ev.events = EPOLLIN;
    ev.data.u64 = 0;   // id 0 is the wake-up
    if (::epoll_ctl(ep, EPOLL_CTL_ADD, wake, &ev) != 0) {
        const int err = errno;
        ::close(wake);
        ::close(ep);
        return err;
    }
    m_epoll = ep;
    m_wake = wake;
    return 0;
}

int CompletionPort::Associate(int fd) {
    if (m_epoll < 0) return EBADF;
    if (fd < 0) return EBADF;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return errno;
    // Set only when not already set; every operation relies on system calls returning EAGAIN
    // instead of blocking.
    if (!(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return errno;

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.count(fd)) return EEXIST;
    const uint64_t id = m_nextId++;
    epoll_event ev{};
    // Both directions are registered once, edge-triggered, so an event comes only when readiness
    // changes; this is why Start tries each operation at once.
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = id;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0) return errno;
    Entry& e = m_entries[fd];
    e.fd = fd;
    e.id = id;
    // The id map lets HandleEvents drop events for a descriptor closed since they were reported: a
    // later association of the same number gets a new id.
    m_ids[id] = fd;
    return 0;
}

void CompletionPort::Post(void* context, uint32_t key, size_t bytes, int error) {
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wasEmpty = m_ready.empty();
        m_ready.push_back(Packet{context, key, bytes, error});
    }
    if (wasEmpty) Wake();
}

// No lock and no wake-up of its own: callers hold m_mutex and wake only when the queue was empty
// before.
void CompletionPort::Queue(const Packet& packet) { m_ready.push_back(packet); }

void CompletionPort::Wake() {
    if (m_wake < 0) return;
    const uint64_t one = 1;
    // A full counter (impossible in practice) still leaves the descriptor readable.
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

WaitResult CompletionPort::Wait(int timeoutMs, Packet& packet) {
    if (m_epoll < 0) {
        packet = Packet{};
        packet.error = EBADF;
        return WaitResult::Error;
    }
    const uint64_t start = TickMs();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // An operation that finishes as soon as it is started (a peer that never stops
            // sending) queues its next packet at once, so the queue might never run dry and the
            // descriptors that wait for readiness would never be looked at. At most
            // kPacketsPerLook packets come out between two looks; what a look finishes is
            // queued behind the packets already there, which are at most one per operation.
            if (!m_ready.empty()) {
                if (m_sinceLook >= kPacketsPerLook) {
                    LookAtDescriptors();
                    m_sinceLook = 0;
                }
                packet = m_ready.front();
                m_ready.pop_front();
                ++m_sinceLook;
                return WaitResult::Packet;
            }
        }
        int wait = timeoutMs;
        // Remaining time is measured from one start point, so retries do not extend the limit:
        // with timeoutMs 100 and 30 ms spent the next wait is 70, with 120 spent it is 0.
        // kInfinite, -1, passes through and blocks.
        if (timeoutMs >= 0) {
            const uint64_t spent = TickMs() - start;
            wait = spent >= static_cast<uint64_t>(timeoutMs)
                       ? 0
                       : static_cast<int>(static_cast<uint64_t>(timeoutMs) - spent);
        }
        epoll_event events[kMaxEvents];
        const int n = ::epoll_wait(m_epoll, events, kMaxEvents, wait);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            packet = Packet{};
            packet.error = err;
            return WaitResult::Error;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            HandleEvents(events, n);
            // The wait just looked at every descriptor, so the count toward the next forced look
            // starts over.
            m_sinceLook = 0;
        }
        // A wait of no time is one look: events that made no packet (a socket that can take
        // more bytes, with no send pending) do not make it look again.
        if (wait == 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A positive wait that runs out with nothing comes back round with wait 0, does that
            // one last look and returns Timeout here.
            if (m_ready.empty()) return WaitResult::Timeout;
        }
    }
}

void CompletionPort::HandleEvents(const epoll_event* events, int n) {
    bool woke = false;
    for (int i = 0; i < n; ++i) {
        const uint64_t id = events[i].data.u64;
        // Id 0 is the eventfd; it is drained once after the loop, however many times it was
        // reported.
        if (id == 0) {
            woke = true;
            continue;
        }
        auto idIt = m_ids.find(id);
        if (idIt == m_ids.end()) continue;   // closed since the event was queued
        auto it = m_entries.find(idIt->second);
        if (it == m_entries.end()) continue;
        Entry& e = it->second;
        // The event carries the descriptor's readiness now: a direction it does not name has
        // nothing new (each operation was tried when it started).
        const uint32_t ready = events[i].events;
        // EPOLLRDHUP, EPOLLHUP and EPOLLERR also rouse a pending read, so it finishes with 0 bytes
        // or the socket's error instead of waiting for data that never comes.
        if (e.read.kind != Kind::None && (ready & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
            Progress(e, e.read);
        // The write side ignores EPOLLRDHUP: the peer closing its sending half does not stop
        // writes.
        if (e.write.kind != Kind::None && (ready & (EPOLLOUT | EPOLLHUP | EPOLLERR)))
            Progress(e, e.write);
    }
    if (woke) {
        uint64_t value = 0;
        // Reading returns the counter and resets it to zero, so the eventfd stops reporting until
        // the next Wake.
        [[maybe_unused]] ssize_t r = ::read(m_wake, &value, sizeof value);
    }
}

void CompletionPort::LookAtDescriptors() {
    epoll_event events[kMaxEvents];
    int n;
    do {
        n = ::epoll_wait(m_epoll, events, kMaxEvents, 0);
    } while (n < 0 && errno == EINTR);
    // A failing look is no packet's failure: the next wait that finds the queue empty
    // reports it.
    if (n > 0) HandleEvents(events, n);
}

int CompletionPort::Start(int fd, bool writing, const Operation& op) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(fd);
    if (it == m_entries.end()) return EBADF;
    Entry& e = it->second;
    Operation& slot = writing ? e.write : e.read;
    if (slot.kind != Kind::None) return EBUSY;
    slot = op;
    // Try at once: with edge-triggered readiness a descriptor that is already readable gives
    // no new event. A finished operation's packet is only queued, never delivered here.
    const bool wasEmpty = m_ready.empty();
    if (Progress(e, slot) && wasEmpty) Wake();
    return 0;
}

// Returns false when the system call would block, leaving op pending for the next event; on
// finishing it resets op to None, freeing the direction for the next start, then queues the
// packet.
bool CompletionPort::Progress(Entry& e, Operation& op) {
    Packet done;
    done.context = op.context;
    bool finished = false;
    switch (op.kind) {
    case Kind::None:
        return false;
    case Kind::Recv:
    case Kind::Read: {
        ssize_t n;
        do {
            n = op.kind == Kind::Recv ? ::recv(e.fd, op.buffer, op.length, 0)
                                      : ::read(e.fd, op.buffer, op.length);
        } while (n < 0 && errno == EINTR);
        if (n >= 0) {
            done.bytes = static_cast<size_t>(n);
            finished = true;
        } else if (!WouldBlock(errno)) {
            done.error = errno;
            finished = true;
        }
        break;
    }
    case Kind::RecvFrom: {
        DatagramSource* src = op.source;
        sockaddr_storage scratch{};
        socklen_t len = sizeof(sockaddr_storage);
        ssize_t n;
        do {
            // MSG_TRUNC makes recvfrom return the datagram's full length: a 1500-byte datagram
            // into a 512-byte buffer reports 1500 bytes with 512 stored.
            n = ::recvfrom(e.fd, op.buffer, op.length, MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(src ? &src->address : &scratch), &len);
        } while (n < 0 && errno == EINTR);
        if (n >= 0) {
            if (src) src->length = len;
            done.bytes = static_cast<size_t>(n);
            finished = true;
        } else if (!WouldBlock(errno)) {
            done.error = errno;
            finished = true;
        }
        break;
    }
    case Kind::Send:
    case Kind::SendParts:
    case Kind::Write: {
        // Sends until every byte has gone or the call would block: with length 10000, a first call
        // taking 6000 and a second that would block, op.done stays 6000 and the next EPOLLOUT
        // resumes from there.
        while (op.done < op.length) {
            const ssize_t n = WriteSome(e.fd, op);
            if (n > 0) {
                op.done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && WouldBlock(errno)) break;
            done.error = n < 0 ? errno : EIO;
            finished = true;
            break;
        }
        if (!finished && op.done >= op.length) finished = true;
        // Set on error as well, so the packet reports what went before the failure.
        done.bytes = op.done;
        break;
    }
    case Kind::Accept: {
        AcceptTarget* t = op.accept;
        for (;;) {
            sockaddr_storage peer{};
            socklen_t len = sizeof peer;
            const int s = ::accept4(e.fd, reinterpret_cast<sockaddr*>(&peer), &len,
                                    SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (s >= 0) {
                if (t) {
                    t->fd = s;
                    t->peer = peer;
                    t->peerLength = len;
                } else {
                    ::close(s);
                }
                finished = true;
                break;
            }
            const int err = errno;
            // A connection that went away before it was taken is not this accept's failure.
            if (err == EINTR || err == ECONNABORTED || err == EPROTO) continue;
            if (WouldBlock(err)) break;
            done.error = err;
            finished = true;
            break;
        }
        break;
    }
    case Kind::Connect: {
        // The connect call itself was made when the operation started; here only the
        // outcome is read once the socket turns writable or fails.
        int soError = 0;
        socklen_t len = sizeof soError;
        // SO_ERROR holds the outcome of the non-blocking connect; reading it also clears it.
        if (::getsockopt(e.fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        if (soError != 0) {
            done.error = soError;
            finished = true;
        } else {
            sockaddr_storage peer{};
            socklen_t plen = sizeof peer;
            if (::getpeername(e.fd, reinterpret_cast<sockaddr*>(&peer), &plen) == 0) {
                finished = true;
            } else if (errno != ENOTCONN) {
                done.error = errno;
                finished = true;
            }
            // ENOTCONN with no socket error: still connecting.
        }
        break;
    }
    }
    if (!finished) return false;
    op = Operation{};
    Queue(done);
    return true;
}

ssize_t CompletionPort::WriteSome(int fd, const Operation& op) {
    // MSG_NOSIGNAL: a peer that closed its end gives EPIPE instead of a SIGPIPE to the process.
    if (op.kind == Kind::Send) return ::send(fd, op.buffer + op.done, op.length - op.done, MSG_NOSIGNAL);
    if (op.kind == Kind::Write) return ::write(fd, op.buffer + op.done, op.length - op.done);
    // The parts not yet sent, the first of them from where the last send stopped.
    iovec left[kMaxSendParts];
    size_t count = 0;
    size_t skip = op.done;
    // Example: parts of 4, 6 and 5 bytes with done 7: the first is skipped leaving skip 3, the
    // second starts 3 bytes in with 3 bytes, the third goes whole, 8 bytes in two entries.
    for (size_t i = 0; i < op.partCount; ++i) {
        const iovec& part = op.parts[i];
        if (skip >= part.iov_len) {
            skip -= part.iov_len;
            continue;
        }
        left[count++] = iovec{static_cast<char*>(part.iov_base) + skip, part.iov_len - skip};
        skip = 0;
    }
    msghdr message{};
    message.msg_iov = left;
    message.msg_iovlen = count;
    return ::sendmsg(fd, &message, MSG_NOSIGNAL);
}

// Each starter fills an Operation and hands it to Start with its direction: recv, read, recvfrom
// and accept read; send, send parts and write write.
int CompletionPort::StartRecv(int fd, void* context, void* buffer, size_t length) {
    Operation op;
    op.kind = Kind::Recv;
    op.context = context;
    op.buffer = static_cast<char*>(buffer);
    op.length = length;
    return Start(fd, false, op);
}

int CompletionPort::StartRead(int fd, void* context, void* buffer, size_t length) {
    Operation op;
    op.kind = Kind::Read;
    op.context = context;
    op.buffer = static_cast<char*>(buffer);
    op.length = length;
    return Start(fd, false, op);
}

int CompletionPort::StartRecvFrom(int fd, void* context, void* buffer, size_t length,
                                  DatagramSource* source) {
    Operation op;
    op.kind = Kind::RecvFrom;
    op.context = context;
    op.buffer = static_cast<char*>(buffer);
    op.length = length;
    op.source = source;
    return Start(fd, false, op);
}

int CompletionPort::StartSend(int fd, void* context, const void* data, size_t length) {
    Operation op;
    op.kind = Kind::Send;
    op.context = context;
    op.buffer = static_cast<char*>(const_cast<void*>(data));
    op.length = length;
    return Start(fd, true, op);
}

int CompletionPort::StartSendParts(int fd, void* context, const iovec* parts, size_t count) {
    // More than kMaxSendParts parts are refused at once with EINVAL; the parts are copied into the
    // operation and length is their sum, so only the bytes must outlive the call.
    if (count > kMaxSendParts) return EINVAL;
    Operation op;
    op.kind = Kind::SendParts;
    op.context = context;
    for (size_t i = 0; i < count; ++i) {
        op.parts[i] = parts[i];
        op.length += parts[i].iov_len;
    }
    op.partCount = count;
    return Start(fd, true, op);
}

int CompletionPort::StartWrite(int fd, void* context, const void* data, size_t length) {
    Operation op;
    op.kind = Kind::Write;
    op.context = context;
    op.buffer = static_cast<char*>(const_cast<void*>(data));
    op.length = length;
    return Start(fd, true, op);
}

int CompletionPort::StartAccept(int fd, void* context, AcceptTarget* target) {
    // Reset to -1 first, so a target whose accept failed or was cancelled shows no descriptor.
    if (target) target->fd = -1;
    Operation op;
    op.kind = Kind::Accept;
    op.context = context;
    op.accept = target;
    return Start(fd, false, op);
}

// Not routed through Start, since connect itself must be issued first; the lock is held across the
// call while it takes the write slot.
int CompletionPort::StartConnect(int fd, void* context, const sockaddr* address,
                                 socklen_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(fd);
    if (it == m_entries.end()) return EBADF;
    Entry& e = it->second;
    if (e.write.kind != Kind::None) return EBUSY;
    Packet done;
    done.context = context;
    int r;
    do {
        r = ::connect(fd, address, length);
    } while (r != 0 && errno == EINTR);
    // In progress: the write slot waits as Connect, and Progress reads the outcome when the socket
    // turns writable or fails.
    if (r != 0 && errno == EINPROGRESS) {
        e.write.kind = Kind::Connect;
        e.write.context = context;
        return 0;
    }
    // Finished at once, either way: the outcome still comes as the packet.
    done.error = r == 0 ? 0 : errno;
    const bool wasEmpty = m_ready.empty();
    Queue(done);
    if (wasEmpty) Wake();
    return 0;
}

void CompletionPort::Close(int fd) {
    if (fd < 0) return;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool wasEmpty = m_ready.empty();
        auto it = m_entries.find(fd);
        if (it != m_entries.end()) {
            Entry& e = it->second;
            // Removed from epoll before close, and its id erased below, so an event already
            // reported for it finds no id in HandleEvents and is dropped.
            if (m_epoll >= 0) ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
            for (Operation* op : {&e.read, &e.write}) {
                if (op->kind == Kind::None) continue;
                Packet aborted;
                aborted.context = op->context;
                aborted.error = ECANCELED;
                Queue(aborted);
                queued = wasEmpty;
            }
            m_ids.erase(e.id);
            m_entries.erase(it);
        }
        ::close(fd);
    }
    if (queued) Wake();
}

}  // namespace platform
