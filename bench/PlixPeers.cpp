#include "bench/PlixPeers.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace bench {

std::string Envelope(const std::string& name, int sequence, const std::string& parameters) {
    return "{ \"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\": 1, \"Parameters\" : " + parameters + " }";
}

std::string Hello(bool bidirectional, int rows, int columns) {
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

void Reader::Feed(const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (depth == 0 && c != '{') continue;
        message += c;
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) {
            ++messages;
            if (message.find("\"Message\" : \"State\"") != std::string::npos) ++states;
            message.clear();
        }
    }
}

bool WaitForStates(std::vector<Reader>& readers, int states) {
    std::vector<pollfd> fds(readers.size());
    const auto end = Clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    char buffer[65536];
    for (;;) {
        size_t waiting = 0;
        for (size_t i = 0; i < readers.size(); ++i) {
            fds[i] = {readers[i].conn->Fd(), POLLIN, 0};
            if (readers[i].states < states) ++waiting;
            else fds[i].fd = -1;
        }
        if (waiting == 0) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        if (::poll(fds.data(), fds.size(), int(left)) <= 0) continue;
        for (size_t i = 0; i < readers.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) readers[i].Feed(buffer, size_t(n));
            else if (n == 0) return false;
        }
    }
}

bool ConnectReaders(std::vector<Reader>& readers, int port, int n, const std::string& hello) {
    readers.resize(static_cast<size_t>(n));
    for (Reader& r : readers) {
        r.conn = std::make_unique<testkit::TcpConn>();
        if (!r.conn->Connect(port, kReplyWaitMs)) return false;
        if (!hello.empty()) r.conn->Send(hello);
    }
    return true;
}

Percentiles Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    Percentiles p;
    if (us.empty()) return p;
    p.median = us[us.size() / 2];
    p.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return p;
}

std::string FirstState(int port, const std::string& hello, int frequency) {
    testkit::TcpConn probe;
    probe.Connect(port, kReplyWaitMs);
    probe.Send(hello + Radio(2, frequency));
    probe.ReadUntil("\"Functions\"", kReplyWaitMs);
    probe.ReadSome(200);
    const std::string got = probe.Received();
    const size_t at = got.find("\"Message\" : \"State\"");
    if (at == std::string::npos) return std::string(600, ' ');
    const size_t begin = got.rfind('{', at);
    return got.substr(begin, got.find("\n}", at) + 2 - begin);
}

bool ReferenceFanOut(int clients, int rounds, const std::string& reply, Percentiles& result) {
    testkit::TcpListener listener;
    if (!listener.Listen()) return false;
    std::vector<Reader> readers;
    std::vector<std::unique_ptr<testkit::TcpConn>> serverSide;
    readers.resize(static_cast<size_t>(clients));
    for (Reader& r : readers) {
        r.conn = std::make_unique<testkit::TcpConn>();
        if (!r.conn->Connect(listener.Port(), kReplyWaitMs)) return false;
        auto accepted = listener.Accept(kReplyWaitMs);
        if (!accepted) return false;
        serverSide.push_back(std::move(accepted));
    }
    std::atomic<bool> stop{false};
    std::thread relay([&] {
        char buffer[4096];
        const int fd = serverSide[0]->Fd();
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
            for (auto& s : serverSide) ::send(s->Fd(), reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    });
    std::vector<double> samples;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        const auto start = Clock::now();
        readers[0].conn->Send(SelectBoth(round + 2, round % 2 ? 1 : 2));
        ok = WaitForStates(readers, round + 1);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    stop = true;
    relay.join();
    result = Summarise(samples);
    return ok;
}

}  // namespace bench
