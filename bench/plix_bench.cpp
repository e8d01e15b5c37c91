// The server's PLIX sessions under load, against the real zevo-server on loopback (a small
// station without switches, so the server runs in demo mode).
//
// (1) Latency: 1, 10 and 100 bidirectional clients of one radio; one of them sends "Antenna"
//     messages that swap the radio between two antennas; the time from the send until every
//     client has received the "State" that follows. Median and 99th percentile. Reference: the
//     same fan-out done by a bare relay thread (one loopback read, the same State text written
//     to every client), the floor the transport alone costs.
// (2) Soak: 200 clients connect, say Hello, send a burst of Radio and Antenna messages and
//     disconnect, round after round for the given time; then the server's resident memory
//     (VmRSS) and open descriptors (/proc/<pid>/fd) are compared with those after the first
//     round. Exits 1 when the descriptors grew, or the memory grew by more than 1 MiB beyond
//     what the log window holds for the lines it was shown meanwhile (it keeps every line).
//
//   xvfb-run -a build/bench/plix_bench [soak seconds]     (default 5; 30 by hand)
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/Testkit.h"

using namespace testkit;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 300;        // latency samples per client count
constexpr int kWaitMs = 5000;       // longest wait for any one reply
constexpr int kSoakClients = 200;
constexpr long kLogLineBytes = 400;   // what one line costs the log window, at most

std::string StationConfig(int tcpPort) {
    return R"({
  "TCPPort": )" + std::to_string(tcpPort) + R"(,
  "StartZEVORotator": false,
  "Antennas": [
    {"ID": 1, "ShortName": "YAGI", "LongName": "20m Yagi", "Control": [{"LowerFrequency": 14000,
     "UpperFrequency": 14350, "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]}]},
    {"ID": 2, "ShortName": "DIP", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
     "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]}]},
    {"ID": 3, "ShortName": "40M", "Control": [{"LowerFrequency": 7000, "UpperFrequency": 7300,
     "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]}]}
  ],
  "Radios": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}],
  "Functions": [{"ID": 5, "Name": "Store", "ShortName": "ST"}],
  "Layout": [{"Rows": 2, "Columns": 3, "Matrix": [
     {"LowerFrequency": 14000, "UpperFrequency": 14350, "Buttons": [
        {"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}, {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2}]},
     {"LowerFrequency": 7000, "UpperFrequency": 7300, "Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 3}]},
     {"Buttons": [{"Row": 1, "Column": 2, "Type": "Function", "ID": 5}]}]}]
}
)";
}

std::string Envelope(const std::string& name, int sequence, const std::string& parameters) {
    return "{ \"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\": 1, \"Parameters\" : " + parameters + " }";
}

std::string Hello(bool bidirectional) {
    return Envelope("Hello", 1,
                    std::string("{ \"Protocol\" : \"PLIX\", \"Name\" : \"bench\", \"Bidirectional\" : ") +
                        (bidirectional ? "true" : "false") +
                        ", \"Radios\" : [ { \"Station\" : 1, \"Radio\" : 1 } ], \"Rows\" : 2, \"Columns\" : 3 }");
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

// Counts the server's messages on one connection by their braces, and the States among them.
struct Reader {
    std::unique_ptr<TcpConn> conn;
    int depth = 0;
    std::string message;
    int states = 0;
    int messages = 0;

    void Feed(const char* data, size_t n) {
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
};

// Reads from every connection until each has counted `states` States; false on time-out.
bool WaitForStates(std::vector<Reader>& readers, int states) {
    std::vector<pollfd> fds(readers.size());
    const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs);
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

struct Percentiles {
    double median = 0;
    double p99 = 0;
};

Percentiles Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    Percentiles p;
    if (us.empty()) return p;
    p.median = us[us.size() / 2];
    p.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return p;
}

// The server: one client per reader, all bidirectional for radio 1/1.
bool Latency(int port, int clients, Percentiles& result) {
    std::vector<Reader> readers(static_cast<size_t>(clients));
    for (Reader& r : readers) {
        r.conn = std::make_unique<TcpConn>();
        if (!r.conn->Connect(port, kWaitMs)) return false;
        r.conn->Send(Hello(true));
    }
    // Everyone has the opening grid once the first frequency is set.
    Reader& commander = readers[0];
    int sequence = 2;
    commander.conn->Send(Radio(sequence++, 14025));
    if (!WaitForStates(readers, 1)) return false;
    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        const int target = readers[0].states + 1;
        const auto start = Clock::now();
        commander.conn->Send(SelectBoth(sequence++, round % 2 ? 1 : 2));
        if (!WaitForStates(readers, target)) return false;
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    result = Summarise(samples);
    return true;
}

// The reference: a relay thread that reads one message from the commander and writes a State
// of the same size to every client connection.
bool ReferenceLatency(int clients, const std::string& state, Percentiles& result) {
    TcpListener listener;
    if (!listener.Listen()) return false;
    std::vector<Reader> readers(static_cast<size_t>(clients));
    std::vector<std::unique_ptr<TcpConn>> serverSide;
    for (Reader& r : readers) {
        r.conn = std::make_unique<TcpConn>();
        if (!r.conn->Connect(listener.Port(), kWaitMs)) return false;
        auto accepted = listener.Accept(kWaitMs);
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
            for (auto& s : serverSide) ::send(s->Fd(), state.data(), state.size(), MSG_NOSIGNAL);
        }
    });
    std::vector<double> samples;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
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

long RssKiB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int OpenFds(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return -1;
    int n = 0;
    while (dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
    return n;
}

// One soak round: every client connects, says Hello and sends its burst; every few clients
// the round waits for their Layouts replies (the listener takes a few connections at a time),
// then all of them go, some with replies still unread.
bool SoakRound(int port, int round) {
    constexpr int kGroup = 4;
    std::vector<std::unique_ptr<TcpConn>> clients;
    for (int i = 0; i < kSoakClients; ++i) {
        auto c = std::make_unique<TcpConn>();
        if (!c->Connect(port, kWaitMs)) return false;
        std::string burst = Hello(i % 2 == 0);
        int sequence = 2;
        for (int k = 0; k < 4; ++k) {
            burst += Radio(sequence++, (round + i + k) % 2 ? 14025 : 7050);
            burst += SelectBoth(sequence++, k % 2 ? 1 : 2);
        }
        burst += Envelope("Layout", sequence++, "{}");
        c->Send(burst);
        clients.push_back(std::move(c));
        if (clients.size() % kGroup == 0) {
            for (size_t k = clients.size() - kGroup; k < clients.size(); ++k)
                if (!clients[k]->ReadUntil("\"Layouts\"", kWaitMs)) return false;
        }
    }
    return true;
}

void Settle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
    const int soakSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under xvfb-run -a\n");
        return 2;
    }
    TempDir home;
    const int port = FreeTcpPort();
    const std::string file = home.Write("station.zevo", StationConfig(port));
    auto server = Process::Start(ZEVO_SERVER_PATH, {file},
                                 {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("cfg"),
                                  "XDG_RUNTIME_DIR=" + home.Path()},
                                 home.Path());
    if (!server || !server->WaitForOutput("D E M O   M O D E", 20000)) {
        std::fprintf(stderr, "zevo-server did not start\n%s\n", server ? server->Output().c_str() : "");
        return 2;
    }

    std::printf("Antenna message to State at every client of the radio (%d samples each), microseconds\n", kRounds);
    std::printf("%8s %12s %12s %14s %14s %10s\n", "clients", "median", "p99", "ref median", "ref p99", "p99 ratio");
    // A State as the server writes it for this station, for the reference's fan-out.
    std::string state;
    {
        Reader probe;
        probe.conn = std::make_unique<TcpConn>();
        probe.conn->Connect(port, kWaitMs);
        probe.conn->Send(Hello(true) + Radio(2, 14025));
        probe.conn->ReadUntil("\"Functions\"", kWaitMs);
        probe.conn->ReadSome(200);
        const std::string got = probe.conn->Received();
        const size_t at = got.find("\"Message\" : \"State\"");
        const size_t begin = at == std::string::npos ? 0 : got.rfind('{', at);
        state = at == std::string::npos ? std::string(600, ' ') : got.substr(begin, got.find("\n}", at) + 2 - begin);
    }
    for (int clients : {1, 10, 100}) {
        Percentiles server_p, ref_p;
        if (!Latency(port, clients, server_p)) {
            std::fprintf(stderr, "latency run with %d clients failed\n", clients);
            return 2;
        }
        if (!ReferenceLatency(clients, state, ref_p)) {
            std::fprintf(stderr, "reference run with %d clients failed\n", clients);
            return 2;
        }
        std::printf("%8d %12.1f %12.1f %14.1f %14.1f %10.2f\n", clients, server_p.median, server_p.p99, ref_p.median,
                    ref_p.p99, ref_p.p99 > 0 ? server_p.p99 / ref_p.p99 : 0.0);
        std::fflush(stdout);
        Settle(300);   // the clients of this run have gone
    }

    // Soak.
    if (!SoakRound(port, 0)) {
        std::fprintf(stderr, "soak warm-up failed\n");
        return 2;
    }
    Settle(1000);
    const pid_t pid = server->Pid();
    const long rssBefore = RssKiB(pid);
    const int fdsBefore = OpenFds(pid);
    const std::string outputBefore = server->Output();
    const long linesBefore = long(std::count(outputBefore.begin(), outputBefore.end(), '\n'));
    int rounds = 0;
    const auto end = Clock::now() + std::chrono::seconds(soakSeconds);
    while (Clock::now() < end) {
        if (!SoakRound(port, ++rounds)) {
            std::fprintf(stderr, "soak round %d failed\n%s\n", rounds, server->Output().c_str());
            return 2;
        }
    }
    // Let the server see every disconnect.
    int fdsAfter = OpenFds(pid);
    for (int i = 0; i < 100 && fdsAfter > fdsBefore; ++i) {
        Settle(50);
        fdsAfter = OpenFds(pid);
    }
    Settle(500);
    const long rssAfter = RssKiB(pid);
    fdsAfter = OpenFds(pid);
    std::printf("\nSoak: %d rounds of %d clients in %d s (%d connections)\n", rounds, kSoakClients, soakSeconds,
                rounds * kSoakClients);
    std::printf("  VmRSS  before %ld KiB, after %ld KiB (%+ld KiB)\n", rssBefore, rssAfter, rssAfter - rssBefore);
    std::printf("  fds    before %d, after %d (%+d)\n", fdsBefore, fdsAfter, fdsAfter - fdsBefore);
    // The log window keeps every line it was shown (two per connection, one per selection);
    // what it holds is allowed for, anything beyond is the sessions' own.
    const std::string output = server->Output();
    const long lines = long(std::count(output.begin(), output.end(), '\n')) - linesBefore;
    const long allowanceKiB = 1024 + lines * kLogLineBytes / 1024;
    std::printf("  log window took %ld lines (%.0f bytes of growth per line; allowed %ld KiB)\n", lines,
                lines > 0 ? double(rssAfter - rssBefore) * 1024.0 / double(lines) : 0.0, allowanceKiB);
    const bool running = server->Running();
    const bool grew = fdsAfter > fdsBefore || rssAfter - rssBefore > allowanceKiB;
    std::printf("  server %s; %s\n", running ? "running" : "GONE", grew ? "GREW" : "nothing grew");
    return running && !grew ? 0 : 1;
}
