// What choosing the order of one pass's antenna commands costs the switch driver
// (CSwitchGrants::Order): six ports on twelve antennas with drawn conflicts and fast pairs, each
// port moving both sides, mostly onto antennas other ports give up. "Drawn" times a fixed set
// of such changes one after the other; "Slowest" times again and again the one of them that
// took longest, typically one where no order is safe and the search spends its whole budget
// before it releases a side.
//
//   build/bench/switch_order_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "server/comms/CSwitch.h"
#include "server/comms/CSwitchGrants.h"

namespace {

constexpr int kPorts = CSwitchGrants::kPorts;
constexpr int kAntennas = 12;
using Table = CSwitchGrants::Table;
using Sides = std::array<std::array<int, 2>, kPorts>;

struct Change {
    Table conflicts{}, fast{}, shared{};
    std::array<unsigned, kPorts> inhibits{};
    Sides from{}, to{};
};

std::string Command(int port, char letter, int slot) {
    return std::string("!") + static_cast<char>('1' + port) + letter + CSwitch::EncodeDigit(slot) + ";";
}

bool Clear(const Table& conflicts, const Sides& sides) {
    for (int p = 0; p < kPorts; ++p)
        for (int q = p + 1; q < kPorts; ++q)
            for (int a : sides[p])
                for (int b : sides[q])
                    if ((conflicts[a] >> b) & 1u) return false;
    return true;
}

std::vector<Change> Draw(int count) {
    std::mt19937 random(6113);
    std::vector<Change> changes;
    auto set = [](Table& table, int a, int b) {
        table[a] |= uint64_t(1) << b;
        table[b] |= uint64_t(1) << a;
    };
    while (static_cast<int>(changes.size()) < count) {
        Change c;
        for (int a = 0; a < kAntennas; ++a) {
            set(c.conflicts, a, a);
            for (int b = a + 1; b < kAntennas; ++b) {
                if (random() % 100 < 10) set(c.conflicts, a, b);
                if (random() % 100 < 50) set(c.fast, a, b);
            }
        }
        // Each port on antennas of its own; afterwards mostly on another port's.
        std::array<int, kAntennas> order{};
        for (int a = 0; a < kAntennas; ++a) order[a] = a;
        std::shuffle(order.begin(), order.end(), random);
        for (int p = 0; p < kPorts; ++p)
            c.from[p] = {order[2 * p], random() % 10 < 3 ? order[2 * p] : order[2 * p + 1]};
        std::array<int, kPorts> takes{};
        for (int p = 0; p < kPorts; ++p) takes[p] = p;
        std::shuffle(takes.begin(), takes.end(), random);
        for (int p = 0; p < kPorts; ++p) {
            c.to[p] = c.from[takes[p]];
            if (random() % 10 < 3) std::swap(c.to[p][0], c.to[p][1]);
        }
        if (Clear(c.conflicts, c.from) && Clear(c.conflicts, c.to)) changes.push_back(c);
    }
    return changes;
}

// The ports' commands of the change, each side on its own.
std::array<std::vector<std::string>, kPorts> Commands(const Change& c) {
    std::array<std::vector<std::string>, kPorts> commands;
    for (int p = 0; p < kPorts; ++p) {
        if (c.from[p][0] != c.to[p][0]) commands[p].push_back(Command(p, 'T', c.to[p][0]));
        if (c.from[p][1] != c.to[p][1]) commands[p].push_back(Command(p, 'R', c.to[p][1]));
    }
    return commands;
}

// The driver's foresight with the ports settled on the change's first antennas.
CSwitchGrants Settled(const Change& c) {
    CSwitchGrants grants(c.conflicts, c.fast, c.shared, c.inhibits);
    for (int p = 0; p < kPorts; ++p) {
        grants.Request(Command(p, 'T', c.from[p][0]));
        grants.Request(Command(p, 'R', c.from[p][1]));
    }
    return grants;
}

const std::vector<Change>& Changes() {
    static const std::vector<Change> changes = Draw(2000);
    return changes;
}

void Drawn(benchmark::State& state) {
    const std::vector<Change>& changes = Changes();
    std::vector<CSwitchGrants> settled;
    std::vector<std::array<std::vector<std::string>, kPorts>> commands;
    for (const Change& c : changes) {
        settled.push_back(Settled(c));
        commands.push_back(Commands(c));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(settled[i].Order(commands[i]));
        i = (i + 1) % changes.size();
    }
}
BENCHMARK(Drawn);

void Slowest(benchmark::State& state) {
    const std::vector<Change>& changes = Changes();
    size_t slowest = 0;
    double most = 0;
    for (size_t i = 0; i < changes.size(); ++i) {
        const CSwitchGrants grants = Settled(changes[i]);
        const auto commands = Commands(changes[i]);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(grants.Order(commands));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took > most) {
            most = took;
            slowest = i;
        }
    }
    const CSwitchGrants grants = Settled(changes[slowest]);
    const auto commands = Commands(changes[slowest]);
    size_t written = 0;
    for (auto _ : state) {
        const auto steps = grants.Order(commands);
        written = steps.size();
        benchmark::DoNotOptimize(steps);
    }
    state.counters["commands"] = static_cast<double>(written);
}
BENCHMARK(Slowest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
