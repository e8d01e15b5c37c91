// The server's PLIX sessions under load, against the real zevo-server on loopback: the large
// bench station (BenchStation.h; its switch boxes do not answer) and a small station without
// switches (demo mode).
//
// (1) Latency: 1, 10 and 100 bidirectional clients of one radio; one of them sends "Antenna"
//     messages that swap the radio between two antennas; the time from the send until every
//     client's socket has the "State" that follows (the kernel's arrival stamps; see
//     PlixPeers.h), and, beside it, until the benchmark's one thread had read them all. Median
//     and 99th percentile. Reference: the same fan-out done by a bare relay thread (one loopback
//     read, the same State text written to every client), the floor the transport alone costs.
//     Ends with the headline figures of the bench station at 100 clients ("figure: <name>
//     <value>").
// (2) Soak: 200 clients connect, say Hello, send a burst of Radio and Antenna messages and
//     disconnect, round after round for the given time; then the server's resident memory
//     (VmRSS) and open descriptors (/proc/<pid>/fd) are compared with those after the first
//     round. Exits 1 when the descriptors grew, or the memory grew by more than 1 MiB beyond
//     what the log window may hold for the lines it was shown meanwhile.
//
//   xvfb-run -a build/bench/plix_bench [soak seconds]     (default 5; 30 by hand)
//   ZEVO_SERVER=/other/zevo-server xvfb-run -a build/bench/plix_bench   (another server build)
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
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchStation.h"
#include "bench/PlixPeers.h"
#include "tests/e2e/harness/Testkit.h"

using namespace testkit;
using bench::Envelope;
using bench::Hello;
using bench::Percentiles;
using bench::Radio;
using bench::Reader;
using bench::SelectBoth;
using bench::Summarise;
using bench::WaitForStates;
using Clock = std::chrono::steady_clock;

// The server under test: the one built beside the benchmark, or $ZEVO_SERVER (to compare two).
const char* ServerPath() {
    const char* path = std::getenv("ZEVO_SERVER");
    return path && *path ? path : ZEVO_SERVER_PATH;
}

namespace {

constexpr int kRounds = 300;        // latency samples per client count
constexpr int kWaitMs = bench::kReplyWaitMs;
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

// One latency run: the clients of radio 1/1 as the station's layout wants them, the frequency
// that gives them their grid, and the two antennas the commander swaps between.
struct Scenario {
    int rows, columns, frequency, antennaA, antennaB;
};
const Scenario kSmall{2, 3, 14025, 1, 2};
const Scenario kLarge{bench_station::kLayoutRows, bench_station::kLayoutColumns, bench_station::kFrequency,
                      bench_station::kAntennaA, bench_station::kAntennaB};

// The processor time the process has used, user and system, in milliseconds.
double CpuMs(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;   // state .. cmajflt
    long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// The server: one client per reader, all bidirectional for radio 1/1.
bool Latency(pid_t pid, int port, int clients, const Scenario& s, bench::FanOutSamples& samples, double& cpuUs) {
    std::vector<Reader> readers;
    if (!bench::ConnectReaders(readers, port, clients, Hello(true, s.rows, s.columns))) return false;
    // Everyone has the opening grid once the first frequency is set.
    Reader& commander = readers[0];
    int sequence = 2;
    commander.conn->Send(Radio(sequence++, s.frequency));
    if (!WaitForStates(readers, 1)) return false;
    const double cpuBefore = CpuMs(pid);
    for (int round = 0; round < kRounds; ++round) {
        const int target = readers[0].states + 1;
        const int64_t start = bench::RealNowNs();
        commander.conn->Send(SelectBoth(sequence++, round % 2 ? s.antennaA : s.antennaB));
        if (!WaitForStates(readers, target)) return false;
        samples.read.push_back(bench::MicrosSince(start, bench::RealNowNs()));
        samples.delivered.push_back(bench::DeliveredUs(readers, start));
    }
    cpuUs = (CpuMs(pid) - cpuBefore) * 1000.0 / kRounds;
    return true;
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
        std::string burst = Hello(i % 2 == 0, kSmall.rows, kSmall.columns);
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

// Starts zevo-server on a station file; null (with the reason printed) when it does not come up.
std::unique_ptr<Process> StartServer(const TempDir& home, const std::string& name, const std::string& station,
                                     const std::string& ready) {
    const std::string file = home.Write(name, station);
    auto server = Process::Start(ServerPath(), {file},
                                 {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("cfg"),
                                  "XDG_RUNTIME_DIR=" + home.Path()},
                                 home.Path());
    if (!server || !server->WaitForOutput(ready, 20000)) {
        std::fprintf(stderr, "zevo-server did not start\n%s\n", server ? server->Output().c_str() : "");
        return nullptr;
    }
    return server;
}

// The latency table of one station; false when a run failed. The 100-client figures are kept,
// with the server's processor time per Antenna message (less swayed by the machine's load
// than the latency).
bool LatencyTable(pid_t pid, int port, const Scenario& s, Percentiles& server100, double& ratio100,
                  double& cpu100) {
    std::printf("%8s %12s %12s %14s %14s %10s %18s %18s\n", "clients", "median", "p99", "ref median", "ref p99",
                "p99 ratio", "read median/p99", "ref read");
    // A State as the server writes it for this station, for the reference's fan-out.
    const std::string state = bench::FirstState(port, Hello(true, s.rows, s.columns), s.frequency);
    for (int clients : {1, 10, 100}) {
        bench::FanOutSamples server, ref;
        double cpu = 0;
        if (!Latency(pid, port, clients, s, server, cpu)) {
            std::fprintf(stderr, "latency run with %d clients failed\n", clients);
            return false;
        }
        cpu100 = cpu;
        if (!bench::ReferenceFanOut(clients, kRounds, state, ref)) {
            std::fprintf(stderr, "reference run with %d clients failed\n", clients);
            return false;
        }
        const Percentiles server_p = Summarise(server.delivered), ref_p = Summarise(ref.delivered);
        const Percentiles serverRead = Summarise(server.read), refRead = Summarise(ref.read);
        const double ratio = ref_p.p99 > 0 ? server_p.p99 / ref_p.p99 : 0.0;
        std::printf("%8d %12.1f %12.1f %14.1f %14.1f %10.2f %9.0f/%-8.0f %9.0f/%-8.0f\n", clients, server_p.median,
                    server_p.p99, ref_p.median, ref_p.p99, ratio, serverRead.median, serverRead.p99, refRead.median,
                    refRead.p99);
        std::fflush(stdout);
        server100 = server_p;
        ratio100 = ratio;
        Settle(300);   // the clients of this run have gone
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int soakSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under xvfb-run -a\n");
        return 2;
    }
    TempDir home;

    // The bench station: 500 antennas, 32 radios, 16 switch boxes (not answering: their
    // addresses refuse), a 4 x 8 grid for radio 1/1.
    Percentiles large;
    double largeRatio = 0;
    double largeCpu = 0;
    {
        const int port = FreeTcpPort();
        std::vector<int> boxes;
        for (int i = 0; i < bench_station::kSwitches; ++i) boxes.push_back(FreeTcpPort());
        auto server = StartServer(home, "large.zevo", bench_station::GenerateStation(port, boxes),
                                  "lines from configuration file");
        if (!server) return 2;
        std::printf("Bench station: Antenna message to State at every client of radio 1/1 (%d samples each), "
                    "microseconds\n", kRounds);
        if (!LatencyTable(server->Pid(), port, kLarge, large, largeRatio, largeCpu)) return 2;
        std::printf("server processor time per Antenna message at 100 clients: %.0f us\n\n", largeCpu);
    }

    const int port = FreeTcpPort();
    auto server = StartServer(home, "station.zevo", StationConfig(port), "D E M O   M O D E");
    if (!server) return 2;
    std::printf("Small station: Antenna message to State at every client of the radio (%d samples each), "
                "microseconds\n", kRounds);
    Percentiles small;
    double smallRatio = 0, smallCpu = 0;
    if (!LatencyTable(server->Pid(), port, kSmall, small, smallRatio, smallCpu)) return 2;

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
    std::printf("\nfigure: plix_p99_us_100_large %.1f\n", large.p99);
    std::printf("figure: plix_p99_ratio_relay_100_large %.2f\n", largeRatio);
    return running && !grew ? 0 : 1;
}
