// zevo-rotator under load: seven rotators (Yaesu, Rotor-EZ and Alfa Spid controllers played on
// pty pairs) polled every 100 ms, each reply a new azimuth. Measures the program's CPU use over
// the run and the delay from the controller's reply to the position report on TCP 13020.
// Reference: the same reply carried from a pty to a loopback TCP connection by a bare relay
// thread, the floor that the transport alone costs.
//
//   xvfb-run -a build/bench/rotator_bench [seconds]     (default 10; the issue asks for 30)
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/Testkit.h"

using namespace testkit;
using Clock = std::chrono::steady_clock;

namespace {

// Each of these controllers gets its own pty pair, which is linked as COM1 to COM7; main opens
// every pair and passes the whole set to the program.
constexpr int kRotators = 7;
constexpr int kPollMs = 100;

// The state of one played controller. The poll string must match the type, because the program's
// polls are recognised only by searching for it. Unconsumed bytes from the master stay in pending
// until a whole poll arrives.
struct Controller {
    int type;             // 4 Yaesu, 2 Rotor-EZ, 5 Alfa Spid
    std::string poll;     // what the program sends to ask
    std::unique_ptr<PtyPair> pty;
    int azimuth = 0;
    std::string pending;
};

// Builds the controller's answer for azimuth az. Type 4 gives az 7 as "+0007\r" and type 2 gives
// it as ";007". Any other type sends 'W', then the hundreds, tens and units of az + 360 as raw
// byte values (not ASCII digits), then a space; az 45 gives the bytes 4, 0, 5.
std::string Reply(int type, int az) {
    char buf[16];
    if (type == 4) {
        std::snprintf(buf, sizeof buf, "+0%03d\r", az);
        return buf;
    }
    if (type == 2) {
        std::snprintf(buf, sizeof buf, ";%03d", az);
        return buf;
    }
    const int a = az + 360;
    return std::string{'W', static_cast<char>(a / 100), static_cast<char>(a / 10 % 10),
                       static_cast<char>(a % 10), 0x20};
}

// Reads user plus system CPU time in seconds. The parse starts after the last ')', so a command
// name with spaces or parentheses cannot shift the fields. Counting from field 3, fields 14 and 15
// are in clock ticks. It returns 0 if the stat text has no ')'.
double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

struct Stats {
    size_t n = 0;
    double median = 0, p95 = 0, max = 0;
};
// The median is the upper middle element. For p95, n = 200 gives index 190 and n = 10 gives index
// 9, the maximum; the min keeps the index in range. Empty input leaves every field at zero.
Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.n = v.size();
    s.median = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.max = v.back();
    return s;
}

// The reference: a thread that relays every byte from a pty slave to a TCP socket, with the
// same kind of wait the program's serial worker uses.
std::vector<double> RelayReference(int samples) {
    PtyPair pty;
    int sv[2];
    // On failure the result is empty, so the reference prints n=0 and main skips the ratio.
    if (!pty.Ok() || socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return {};
    const int slave = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    std::atomic<bool> run{true};
    std::thread relay([&] {
        char buf[256];
        while (run) {
            pollfd p = {slave, POLLIN, 0};
            // The 50 ms timeout lets the thread see run turn false and exit, so join can return.
            if (poll(&p, 1, 50) > 0) {
                const ssize_t n = read(slave, buf, sizeof buf);
                if (n > 0 && write(sv[0], buf, n) < 0) break;
            }
        }
    });
    std::vector<double> out;
    char buf[64];
    for (int i = 0; i < samples; ++i) {
        const auto t0 = Clock::now();
        pty.Write("+0123\r");
        size_t got = 0;
        // The reply is 6 bytes. A sample ends once all of them arrive, or after a one-second
        // silence or a read error; the elapsed time is recorded in every case.
        while (got < 6) {
            pollfd p = {sv[1], POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            const ssize_t n = read(sv[1], buf, sizeof buf);
            if (n <= 0) break;
            got += n;
        }
        out.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    run = false;
    relay.join();
    ::close(slave);
    close(sv[0]);
    close(sv[1]);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or non-positive argument gives 0 from atoi, which is raised to 1 second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    TempDir home;
    const std::string ports = home.Path() + "/ports";

    std::vector<Controller> ctl;
    const int types[kRotators] = {4, 4, 4, 2, 2, 5, 5};
    for (int i = 0; i < kRotators; ++i) {
        Controller c;
        c.type = types[i];
        // Each poll string is the exact byte sequence searched for in that controller's input; the
        // Spid one has embedded zeros, so it is built with an explicit length of 13.
        c.poll = c.type == 4 ? "C\r" : c.type == 2 ? "AI1;" : std::string("W\0\0\0\0\0\0\0\0\0\0\x1F ", 13);
        c.pty = std::make_unique<PtyPair>();
        // Different starting azimuths keep the (index, azimuth) keys apart for reports from
        // different rotators.
        c.azimuth = 10 * i;
        if (!c.pty->Ok() || !c.pty->LinkAs(ports, "COM" + std::to_string(i + 1))) {
            std::fprintf(stderr, "cannot make pty pairs\n");
            return 1;
        }
        ctl.push_back(std::move(c));
    }
    auto program = Process::Start(ZEVO_ROTATOR_PATH, {},
                                  {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path(),
                                   "XDG_RUNTIME_DIR=" + home.Path(), "ZEVO_PORTS=" + ports});
    if (!program || !program->WaitForOutput("Starting ZEVO rotator", 10000)) {
        std::fprintf(stderr, "zevo-rotator did not start (run under xvfb-run)\n");
        return 1;
    }
    TcpConn client;
    if (!client.Connect(13020, 10000)) {
        std::fprintf(stderr, "cannot connect to port 13020\n");
        return 1;
    }
    for (int i = 0; i < kRotators; ++i) {
        // Each command carries the rotator index, the linked port name, the controller type and
        // the poll period, ending with CR.
        client.Send("CONFIGURE " + std::to_string(i) + " COM" + std::to_string(i + 1) + " " +
                    std::to_string(ctl[i].type) + " " + std::to_string(kPollMs) + "\r");
    }

    // Azimuth wraps at 360, so a key is reused after 360 polls of one rotator. A newer reply time
    // then overwrites an entry that was never matched.
    std::map<std::pair<int, int>, Clock::time_point> sent;   // (index, azimuth) -> reply time
    std::vector<double> delays;
    std::string tcp;
    size_t polls = 0;
    const double cpu0 = CpuSeconds(program->Pid());
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        std::vector<pollfd> fds;
        for (const auto& c : ctl) fds.push_back({c.pty->Master(), POLLIN, 0});
        fds.push_back({client.Fd(), POLLIN, 0});
        // The 100 ms timeout makes the loop check the deadline even when nothing arrives.
        if (poll(fds.data(), fds.size(), 100) <= 0) continue;
        for (int i = 0; i < kRotators; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            char buf[512];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) continue;
            auto& c = ctl[i];
            c.pending.append(buf, n);
            // One read may hold several polls. Each poll found is consumed and answered with the
            // next azimuth, and the moment of answering is recorded.
            for (size_t p; (p = c.pending.find(c.poll)) != std::string::npos;) {
                c.pending.erase(0, p + c.poll.size());
                c.azimuth = (c.azimuth + 1) % 360;
                sent[{i, c.azimuth}] = Clock::now();
                c.pty->Write(Reply(c.type, c.azimuth));
                ++polls;
            }
            // Keeping the last 16 bytes bounds the buffer but still keeps a partial poll of up to
            // 13 bytes, so it can complete on the next read.
            if (c.pending.size() > 64) c.pending.erase(0, c.pending.size() - 16);
        }
        if (fds[kRotators].revents & POLLIN) {
            char buf[1024];
            const ssize_t n = read(client.Fd(), buf, sizeof buf);
            // End of file or an error on the report connection ends the measured run early.
            if (n <= 0) break;
            // All reports in one read share this timestamp, so a delay includes the time the
            // report waited in the socket.
            const auto now = Clock::now();
            tcp.append(buf, n);
            for (size_t cr; (cr = tcp.find('\r')) != std::string::npos;) {
                int index = -1, az = -1;
                // Only CR-terminated lines that start with two integers count. Any other line is
                // dropped, as is a report with no recorded reply.
                if (std::sscanf(tcp.substr(0, cr).c_str(), "%d %d", &index, &az) == 2) {
                    auto it = sent.find({index, az});
                    if (it != sent.end()) {
                        delays.push_back(std::chrono::duration<double, std::micro>(now - it->second).count());
                        sent.erase(it);
                    }
                }
                tcp.erase(0, cr + 1);
            }
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // CPU time is read before Stop, while the program's /proc entry still exists.
    const double cpu = CpuSeconds(program->Pid()) - cpu0;
    program->Stop(5000);

    const Stats ours = Summarise(delays);
    // The reference runs after the program has stopped, so the two do not compete for CPU.
    const Stats ref = Summarise(RelayReference(200));
    std::printf("zevo-rotator, %d rotators polled every %d ms, %.1f s\n", kRotators, kPollMs, wall);
    std::printf("  polls answered: %zu (%.1f per second)\n", polls, polls / wall);
    std::printf("  CPU: %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / wall);
    std::printf("  reply to report: n=%zu median %.0f us, p95 %.0f us, max %.0f us\n", ours.n,
                ours.median, ours.p95, ours.max);
    std::printf("reference, bare pty-to-socket relay thread:\n");
    std::printf("  reply to delivery: n=%zu median %.0f us, p95 %.0f us, max %.0f us\n", ref.n,
                ref.median, ref.p95, ref.max);
    if (ref.median > 0) std::printf("ratio of medians (zevo-rotator / relay): %.1f\n", ours.median / ref.median);
    // The exit status reports failure when no reply was ever matched to a report.
    return ours.n > 0 ? 0 : 1;
}
