// The emulated switch firmware's speed on what a server sends a box in a contest: antenna
// requests of six stations, polls, relay reports and status requests, with transmit inputs
// going on and off. The reference is the switch line itself: 9600 baud, 8N1, carries about
// 960 characters a second. "x_9600_line" says how many such lines one firmware keeps up with.
#include "emulator/CSwitchFirmware.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const double kLineCharsPerSecond = 960.0;

class CountingHost : public emulator::ISwitchHost {
public:
    void Send(const std::string& reply) override { replyChars += reply.size(); }
    void ShowOutputs(const emulator::SwitchDisplay& d) override { benchmark::DoNotOptimize(d.relays); }
    size_t replyChars = 0;
};

const char kConfiguration[] =
    "$*0;*ATix;%0;&0;_0;"
    "%C0123456789ABCDEFGHIJKLMNOP;%CQRSTUVWXYZ01;&F0a1b2c3d4e5f6g7h;_S51516171;"
    "~12;~21;~34;~43;@15;=T6;!0X0yz;[100;]200;\\150;\\250;*1;";

struct Work {
    std::string bytes;
    int commands = 0;
    int transmitStation = 0;   // 0: bytes; else toggles this station's transmit input
};

// One round of a contest hour in miniature: each station moves its antennas, the server polls
// and reads relays and status, and stations key up and down.
std::vector<Work> ContestRound() {
    std::vector<Work> round;
    const char* antennas = "0123456789ABCDEF";
    for (int s = 1; s <= 6; ++s) {
        const char st = char('0' + s);
        const char tx = antennas[(s * 3) % 16];
        const char rx = antennas[(s * 5 + 1) % 16];
        round.push_back({std::string("*r;!") + st + "T" + tx + "0123;!" + st + "R" + rx + "4567;*R;", 4, 0});
        round.push_back({"';", 1, 0});
        round.push_back({"", 0, s});
        round.push_back({"|;", 1, 0});
        round.push_back({"", 0, s});
        round.push_back({std::string("!") + st + "X0" + antennas[s] + ";\"B;", 2, 0});
    }
    return round;
}

void BM_FirmwareContestMix(benchmark::State& state) {
    CountingHost host;
    emulator::CSwitchFirmware fw(host);
    fw.Reset();
    fw.Receive(kConfiguration, sizeof kConfiguration - 1);
    const std::vector<Work> round = ContestRound();
    bool on[7] = {};
    int64_t commands = 0, chars = 0;
    for (auto _ : state) {
        for (const Work& w : round) {
            if (w.transmitStation) {
                on[w.transmitStation] = !on[w.transmitStation];
                fw.SetTransmit(w.transmitStation, on[w.transmitStation]);
                continue;
            }
            fw.Receive(w.bytes.data(), w.bytes.size());
            commands += w.commands;
            chars += int64_t(w.bytes.size());
        }
    }
    benchmark::DoNotOptimize(host.replyChars);
    state.counters["commands"] = benchmark::Counter(double(commands), benchmark::Counter::kIsRate);
    state.counters["chars"] = benchmark::Counter(double(chars), benchmark::Counter::kIsRate);
    state.counters["x_9600_line"] =
        benchmark::Counter(double(chars) / kLineCharsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirmwareContestMix);

// Only polls: the cheapest command, framing and dispatch alone.
void BM_FirmwarePolls(benchmark::State& state) {
    CountingHost host;
    emulator::CSwitchFirmware fw(host);
    fw.Reset();
    fw.Receive("*1;", 3);
    std::string batch;
    for (int i = 0; i < 500; ++i) batch += "';";
    int64_t chars = 0;
    for (auto _ : state) {
        fw.Receive(batch.data(), batch.size());
        chars += int64_t(batch.size());
    }
    state.counters["commands"] = benchmark::Counter(double(chars) / 2, benchmark::Counter::kIsRate);
    state.counters["x_9600_line"] =
        benchmark::Counter(double(chars) / kLineCharsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirmwarePolls);

}  // namespace

BENCHMARK_MAIN();
