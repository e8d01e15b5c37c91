/*
 * Builds PLIX message texts for radio 1/1, reads a server's replies on many sockets with kernel
 * receive stamps, and times how long a State takes to reach every client. ReadStamped does one
 * non-blocking recvmsg and takes the SCM_TIMESTAMPNS stamp from it. Reader::Feed splits the byte
 * stream into brace-balanced messages and keeps the stamp of each completed State. WaitForStates
 * polls all readers until each has counted enough States, and DeliveredUs takes the latest stamp.
 * ReferenceFanOut runs the same measurement against a bare relay thread over loopback, so a
 * server's figures can be set against the sockets' own cost.
 */
#include "bench/PlixPeers.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace bench {

std::string Envelope(const std::string& name, int sequence, const std::string& parameters) {
    // The name and parameters are inserted unescaped, so parameters must already be the text of a
    // JSON object.
    return "{ \"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\": 1, \"Parameters\" : " + parameters + " }";
}

std::string Hello(bool bidirectional, int rows, int columns) {
    // Hello always carries sequence 1, so later messages on a connection start at 2.
    return Envelope("Hello", 1,
                    std::string("{ \"Protocol\" : \"PLIX\", \"Name\" : \"bench\", \"Bidirectional\" : ") +
                        (bidirectional ? "true" : "false") +
                        ", \"Radios\" : [ { \"Station\" : 1, \"Radio\" : 1 } ], \"Rows\" : " + std::to_string(rows) +
                        ", \"Columns\" : " + std::to_string(columns) + " }");
}

std::string Radio(int sequence, int frequency) {
    return Envelope("Radio", sequence,
                    "{ \"Station\" : 1, \"Radio\" : 1, \"Frequency\" : " + std::to_string(frequency) + " }");
}

std::string SelectBoth(int sequence, int antenna) {
    const std::string a = std::to_string(antenna);
    return Envelope("Antenna", sequence,
                    "{ \"Station\" : 1, \"Radio\" : 1, \"Antennas\" : [ { \"TX\" : 1, \"Antenna\" : " + a +
                        " }, { \"RX\" : 1, \"Antenna\" : " + a + " } ] }");
}

int64_t RealNowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // CLOCK_REALTIME is used because SO_TIMESTAMPNS stamps are on that clock; a steady-clock start
    // could not be subtracted from them.
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// For example, stamps 1,500,000 ns apart give 1500.0 microseconds.
double MicrosSince(int64_t startNs, int64_t endNs) { return double(endNs - startNs) / 1000.0; }

bool StampArrivals(int fd) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

long ReadStamped(int fd, std::string& out, int64_t& stampNs) {
    char buffer[65536];
    iovec io{buffer, sizeof buffer};
    // The buffer holds one timespec control message and is aligned so that the CMSG macros can
    // walk it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    // With MSG_DONTWAIT an empty socket returns -1 at once instead of blocking, which is why
    // callers poll before reading.
    const ssize_t n = ::recvmsg(fd, &m, MSG_DONTWAIT);
    if (n <= 0) return n == 0 ? 0 : -1;
    out.append(buffer, size_t(n));
    // If several stamps arrive, the last one wins; with none, stampNs keeps the value it came in
    // with.
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec at{};
        std::memcpy(&at, CMSG_DATA(c), sizeof at);
        stampNs = int64_t(at.tv_sec) * 1000000000 + at.tv_nsec;
    }
    return long(n);
}

void Reader::Feed(const char* data, size_t n, int64_t arrivalNs) {
    const std::string_view in(data, n);
    size_t i = 0;
    while (i < n) {
        // At depth 0 the reader is between messages, and text before the next '{' is dropped.
        if (depth == 0) {
            i = in.find('{', i);
            if (i == std::string_view::npos) return;
            depth = 1;
            message += '{';
            ++i;
            continue;
        }
        // Everything up to the next brace belongs to the message.
        const size_t brace = in.find_first_of("{}", i);
        if (brace == std::string_view::npos) {
            message.append(in.substr(i));
            return;
        }
        // The appended piece includes the brace itself. Depth and message persist across calls, so
        // a message split over several reads is still assembled whole.
        message.append(in.substr(i, brace + 1 - i));
        i = brace + 1;
        if (in[brace] == '{') {
            ++depth;
        } else if (--depth == 0) {
            ++messages;
            if (message.find("\"Message\" : \"State\"") != std::string::npos) {
                ++states;
                // Only the chunk that closed the State supplies the stamp, so the stamp is the
                // arrival of the State's final bytes.
                stateArrivalNs = arrivalNs;
            }
            message.clear();
        }
    }
}

bool Reader::ReadAvailable() {
    std::string got;
    int64_t stamp = 0;
    const long n = ReadStamped(conn->Fd(), got, stamp);
    // Only a close returns false; -1, meaning nothing there yet, still counts as readable.
    if (n == 0) return false;
    if (n > 0) Feed(got.data(), got.size(), stamp);
    return true;
}

double DeliveredUs(const std::vector<Reader>& readers, int64_t startNs) {
    int64_t last = startNs;
    // Starting from startNs means that readers without a State (stamp 0) or with older stamps add
    // nothing.
    for (const Reader& r : readers) last = std::max(last, r.stateArrivalNs);
    return MicrosSince(startNs, last);
}

bool WaitForStates(std::vector<Reader>& readers, int states) {
    std::vector<pollfd> fds(readers.size());
    const auto end = Clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    for (;;) {
        size_t waiting = 0;
        for (size_t i = 0; i < readers.size(); ++i) {
            fds[i] = {readers[i].conn->Fd(), POLLIN, 0};
            // A reader that already has enough States gets fd -1, which poll ignores.
            if (readers[i].states < states) ++waiting;
            else fds[i].fd = -1;
        }
        if (waiting == 0) return true;
        // The remaining time is recomputed on every pass, so the whole wait stays within
        // kReplyWaitMs however many polls it takes.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        if (::poll(fds.data(), fds.size(), int(left)) <= 0) continue;
        for (size_t i = 0; i < readers.size(); ++i) {
            // POLLHUP and POLLERR are also read, so a closed peer makes the wait return false
            // instead of polling again and again.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!readers[i].ReadAvailable()) return false;
        }
    }
}

bool ConnectReaders(std::vector<Reader>& readers, int port, int n, const std::string& hello) {
    readers.resize(static_cast<size_t>(n));
    for (Reader& r : readers) {
        r.conn = std::make_unique<testkit::TcpConn>();
        // A failed connect or a refused stamp option returns at once; readers already connected
        // stay open.
        if (!r.conn->Connect(port, kReplyWaitMs) || !StampArrivals(r.conn->Fd())) return false;
        if (!hello.empty()) r.conn->Send(hello);
    }
    return true;
}

Percentiles Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    Percentiles p;
    if (us.empty()) return p;
    // With an even count the median is the upper middle. The p99 index is clamped: 100 samples
    // give index 99, and 10 samples give 9, the largest.
    p.median = us[us.size() / 2];
    p.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return p;
}

std::string FirstState(int port, const std::string& hello, int frequency) {
    testkit::TcpConn probe;
    probe.Connect(port, kReplyWaitMs);
    // Hello and the frequency go out in one send, with the frequency taking sequence 2 after
    // Hello's 1.
    probe.Send(hello + Radio(2, frequency));
    // The probe reads until the "Functions" text appears, then up to 200 ms more to catch a State
    // that follows it.
    probe.ReadUntil("\"Functions\"", kReplyWaitMs);
    probe.ReadSome(200);
    const std::string got = probe.Received();
    const size_t at = got.find("\"Message\" : \"State\"");
    if (at == std::string::npos) return std::string(600, ' ');
    const size_t begin = got.rfind('{', at);
    // The State is cut from its opening brace to the first line-initial closing brace after its
    // "Message" key, brace included.
    return got.substr(begin, got.find("\n}", at) + 2 - begin);
}

bool ReferenceFanOut(int clients, int rounds, const std::string& reply, FanOutSamples& samples,
                     const std::string& switchCommand) {
    testkit::TcpListener listener;
    if (!listener.Listen()) return false;
    std::vector<Reader> readers;
    std::vector<std::unique_ptr<testkit::TcpConn>> serverSide;
    // Each client is accepted right after it connects, so serverSide[i] is readers[i]'s peer; the
    // relay reads only serverSide[0], the commander's.
    readers.resize(static_cast<size_t>(clients));
    for (Reader& r : readers) {
        r.conn = std::make_unique<testkit::TcpConn>();
        if (!r.conn->Connect(listener.Port(), kReplyWaitMs) || !StampArrivals(r.conn->Fd())) return false;
        auto accepted = listener.Accept(kReplyWaitMs);
        if (!accepted) return false;
        serverSide.push_back(std::move(accepted));
    }
    testkit::TcpConn box;
    std::unique_ptr<testkit::TcpConn> toBox;
    if (!switchCommand.empty()) {
        if (!box.Connect(listener.Port(), kReplyWaitMs) || !StampArrivals(box.Fd())) return false;
        toBox = listener.Accept(kReplyWaitMs);
        if (!toBox) return false;
    }
    std::atomic<bool> stop{false};
    // The relay polls in 100 ms steps so that it sees stop. It ignores what the commander sent and
    // writes the switch command before the replies, as the server does.
    std::thread relay([&] {
        char buffer[4096];
        const int fd = serverSide[0]->Fd();
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            // A close or an error on the commander's connection ends the thread.
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
            if (toBox) ::send(toBox->Fd(), switchCommand.data(), switchCommand.size(), MSG_NOSIGNAL);
            for (auto& s : serverSide) ::send(s->Fd(), reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    });
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        const int64_t start = RealNowNs();
        // Rounds alternate antennas 2 and 1, with sequences from 2 upward.
        readers[0].conn->Send(SelectBoth(round + 2, round % 2 ? 1 : 2));
        // Each round adds one reply per client, so round k waits for k + 1 States; the reply text
        // must contain the State marker for Reader to count it.
        ok = WaitForStates(readers, round + 1);
        samples.read.push_back(MicrosSince(start, RealNowNs()));
        samples.delivered.push_back(DeliveredUs(readers, start));
        if (!toBox || !ok) continue;
        // The command went out before the first reply, so it is in the box's socket by now.
        std::string got;
        int64_t arrival = 0;
        while (ok && got.size() < switchCommand.size()) ok = ReadStamped(box.Fd(), got, arrival) > 0;
        samples.switched.push_back(MicrosSince(start, arrival));
    }
    // The relay thread notices stop within one 100 ms poll, so the join does not hang.
    stop = true;
    relay.join();
    return ok;
}

}  // namespace bench
