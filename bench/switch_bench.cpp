// How soon a client's "Antenna" message becomes switch bytes, while the server keeps 100
// clients up to date. The real zevo-server runs the large bench station (BenchStation.h); the
// benchmark plays its 16 switch boxes on loopback (each is brought into operation as a real
// box would be) and 100 bidirectional clients of radio 1/1. One client swaps the radio between
// two antennas; measured is the time from its send until radio 1/1's box has received the
// command for its port ("!1..."), by the kernel's arrival stamp on the box's socket (see
// PlixPeers.h). Median and 99th percentile. Reference: a bare relay thread that does what
// the server does for the message, with nothing to decide: it sleeps until the message, writes
// a switch command to a box and then the State to every client, paced the same way. That is
// the floor the transport and the machine's wake-ups cost. A second run sends each message as
// soon as the box has the command of the one before, so that it arrives while the server is
// still updating the clients for that one (every State must still arrive). Ends with the
// headline figures ("figure: <name> <value>").
//
//   xvfb-run -a build/bench/switch_bench
//   CLIENTS=1 ZEVO_SERVER=/other/zevo-server xvfb-run -a build/bench/switch_bench
//                                  (another client count; another server build to compare)
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchStation.h"
#include "bench/PlixPeers.h"
#include "tests/e2e/harness/Testkit.h"

using namespace testkit;
using Clock = std::chrono::steady_clock;

// The server under test: the one built beside the benchmark, or $ZEVO_SERVER (to compare two).
const char* ServerPath() {
    const char* path = std::getenv("ZEVO_SERVER");
    return path && *path ? path : ZEVO_SERVER_PATH;
}

namespace {

const int kClients = std::getenv("CLIENTS") ? std::atoi(std::getenv("CLIENTS")) : 100;
constexpr int kRounds = 300;

// A box: its connection and the command text not yet complete.
struct Box {
    std::unique_ptr<TcpConn> conn;
    std::string partial;
    std::atomic<int64_t> portOneCommand{0};   // arrival of the first "!1" since reset (0: not yet)
};

// Answers what a box answers: probe and reset "not configured", identity firmware 101 unit 0,
// poll "configured".
void Serve(Box& box) {
    std::string got;
    int64_t stamp = 0;
    if (bench::ReadStamped(box.conn->Fd(), got, stamp) <= 0) return;
    for (char c : got) {
        if (c != ';') {
            box.partial += c;
            continue;
        }
        const std::string& command = box.partial;
        if (command == "$'" || command == "$*0") box.conn->Send(".;");
        else if (command == ":") box.conn->Send(":1010;");
        else if (command == "'") box.conn->Send("';");
        else if (command.rfind("!1", 0) == 0 && box.portOneCommand == 0)
            box.portOneCommand = stamp;
        box.partial.clear();
    }
}

// One pass over boxes and clients for up to ms: boxes are answered, clients' bytes counted.
// The first box is left out once its own thread serves it.
void Pump(std::vector<Box>& boxes, std::vector<bench::Reader>& clients, int ms, bool firstBoxWatched = false) {
    std::vector<pollfd> fds;
    for (Box& b : boxes) fds.push_back({b.conn->Fd(), POLLIN, 0});
    if (firstBoxWatched) fds[0].fd = -1;
    for (bench::Reader& r : clients) fds.push_back({r.conn->Fd(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), ms) <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (i < boxes.size()) {
            Serve(boxes[i]);
            continue;
        }
        clients[i - boxes.size()].ReadAvailable();
    }
}

bool AllHaveStates(const std::vector<bench::Reader>& clients, int states) {
    for (const bench::Reader& r : clients)
        if (r.states < states) return false;
    return true;
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under xvfb-run -a\n");
        return 2;
    }
    std::vector<std::unique_ptr<TcpListener>> listeners;
    std::vector<int> boxPorts;
    for (int i = 0; i < bench_station::kSwitches; ++i) {
        listeners.push_back(std::make_unique<TcpListener>());
        if (!listeners.back()->Listen()) return 2;
        boxPorts.push_back(listeners.back()->Port());
    }
    TempDir home;
    const int port = FreeTcpPort();
    const std::string file = home.Write("large.zevo", bench_station::GenerateStation(port, boxPorts));
    auto server = Process::Start(ServerPath(), {file},
                                 {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("cfg"),
                                  "XDG_RUNTIME_DIR=" + home.Path()},
                                 home.Path());
    if (!server || !server->WaitForOutput("lines from configuration file", 20000)) {
        std::fprintf(stderr, "zevo-server did not start\n%s\n", server ? server->Output().c_str() : "");
        return 2;
    }
    std::vector<Box> boxes(listeners.size());
    for (size_t i = 0; i < listeners.size(); ++i) {
        boxes[i].conn = listeners[i]->Accept(10000);
        if (!boxes[i].conn || !bench::StampArrivals(boxes[i].conn->Fd())) {
            std::fprintf(stderr, "switch %zu did not connect\n", i + 1);
            return 2;
        }
    }
    std::vector<bench::Reader> clients;
    for (int i = 0; i < 1000 && server->CountOutput(" is operational") < bench_station::kSwitches; ++i)
        Pump(boxes, clients, 20);
    if (server->CountOutput(" is operational") < bench_station::kSwitches) {
        std::fprintf(stderr, "the switches did not all come into operation\n%s\n", server->Output().c_str());
        return 2;
    }
    // The boxes are answered all along: a box that misses five polls is taken for lost.
    const std::string hello = bench::Hello(true, bench_station::kLayoutRows, bench_station::kLayoutColumns);
    for (int i = 0; i < kClients; ++i) {
        std::vector<bench::Reader> one;
        if (!bench::ConnectReaders(one, port, 1, hello)) {
            std::fprintf(stderr, "clients could not connect\n");
            return 2;
        }
        clients.push_back(std::move(one[0]));
        Pump(boxes, clients, 0);
    }
    int sequence = 2;
    clients[0].conn->Send(bench::Radio(sequence++, bench_station::kFrequency));
    for (int i = 0; i < 500 && !AllHaveStates(clients, 1); ++i) Pump(boxes, clients, 10);
    if (!AllHaveStates(clients, 1)) {
        std::fprintf(stderr, "the clients did not get their grids\n");
        return 2;
    }

    // Radio 1/1 is on port 1 of switch 1: its box has a thread of its own, so that the arrival
    // of its command is seen at once, not after the clients' bytes.
    Box& box = boxes[0];
    std::atomic<bool> stopWatching{false};
    std::thread watcher([&] {
        while (!stopWatching) {
            pollfd p{box.conn->Fd(), POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) Serve(box);
        }
    });
    // One run of kRounds commands. Paced: each command waits until every client has the State
    // of the one before. Overlapped: each is sent as soon as the box has the one before, so it
    // arrives while the server is still updating the clients; every State must still come.
    auto run = [&](bool overlapped, std::vector<double>& samples) {
        const int target = clients[0].states + (overlapped ? kRounds : 0);
        for (int round = 0; round < kRounds; ++round) {
            const int paced = clients[0].states + 1;
            box.portOneCommand = 0;
            const int64_t start = bench::RealNowNs();
            const auto begun = Clock::now();
            clients[0].conn->Send(
                bench::SelectBoth(sequence++, round % 2 ? bench_station::kAntennaA : bench_station::kAntennaB));
            double us = -1;
            const auto end = begun + std::chrono::milliseconds(bench::kReplyWaitMs);
            while (Clock::now() < end && (us < 0 || (!overlapped && !AllHaveStates(clients, paced)))) {
                Pump(boxes, clients, 5, true);
                const int64_t seen = box.portOneCommand;
                if (us < 0 && seen != 0) us = bench::MicrosSince(start, seen);
            }
            if (us < 0 || (!overlapped && !AllHaveStates(clients, paced))) {
                std::fprintf(stderr, "round %d: switch command %s\n%s\n", round, us < 0 ? "missing" : "seen",
                             server->Output().c_str());
                return false;
            }
            samples.push_back(us);
        }
        const auto end = Clock::now() + std::chrono::milliseconds(bench::kReplyWaitMs);
        while (Clock::now() < end && !AllHaveStates(clients, target)) Pump(boxes, clients, 5, true);
        int behind = 0;
        for (const bench::Reader& r : clients) behind += r.states < target;
        if (behind != 0) std::fprintf(stderr, "%d clients without their States\n", behind);
        return behind == 0;
    };
    std::vector<double> samples, overlappedSamples;
    const bool ran = run(false, samples) && run(true, overlappedSamples);
    if (!ran) {
        stopWatching = true;
        watcher.join();
        return 2;
    }
    stopWatching = true;
    watcher.join();
    const bench::Percentiles measured = bench::Summarise(samples);
    bench::FanOutSamples relay;
    if (!bench::ReferenceFanOut(kClients, kRounds, bench::FirstState(port, hello, bench_station::kFrequency), relay,
                                "!1B01;!1T01;!1R01;")) {
        std::fprintf(stderr, "reference run failed\n");
        return 2;
    }
    const bench::Percentiles reference = bench::Summarise(relay.switched);
    const double ratio = reference.p99 > 0 ? measured.p99 / reference.p99 : 0.0;
    std::printf("Antenna message to the switch command of radio 1/1's box, %d clients connected, "
                "%d samples, microseconds\n", kClients, kRounds);
    std::printf("%12s %12s %14s %14s %10s\n", "median", "p99", "ref median", "ref p99", "p99 ratio");
    std::printf("%12.1f %12.1f %14.1f %14.1f %10.2f\n", measured.median, measured.p99, reference.median,
                reference.p99, ratio);
    const bench::Percentiles overlapped = bench::Summarise(overlappedSamples);
    std::printf("\nThe same, each message sent while the clients are still being updated for the one "
                "before:\n%12s %12s\n%12.1f %12.1f\n", "median", "p99", overlapped.median, overlapped.p99);
    std::printf("\nfigure: switch_p99_us_100_clients %.1f\n", measured.p99);
    std::printf("figure: switch_p99_us_during_update %.1f\n", overlapped.p99);
    return 0;
}
