// Latency of the switch driver: an "Antenna" command applied on the engine (on the I/O worker,
// as a client's message would be) until the last of ten switch boxes has received its
// antenna command. The boxes are loopback listeners played here; each is brought into
// operation first, as a real box would be. Reports the median and the 99th percentile.
#include <benchmark/benchmark.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/comms/CIO.h"
#include "server/comms/CIOManager.h"
#include "server/comms/CLog.h"
#include "server/comms/CSwitchList.h"
#include "server/engine/CAntennaList.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBoxes = 10;

// Runs a function on the worker without waiting for it.
class OnWorker : public CIO {
public:
    explicit OnWorker(CIOManager* m) : CIO(m) {}
    void Post(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fn = std::move(fn);
        }
        Manager().Post(ReadContext(), 1);
    }
    void OnEvent(uint32_t) override {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fn.swap(m_fn);
        }
        if (fn) fn();
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_fn;
};

struct Box {
    std::unique_ptr<testkit::TcpConn> conn;
    std::string in;
};

std::string Config(const std::vector<int>& ports) {
    std::string switches, radioPorts, relaysA, relaysB;
    for (int i = 0; i < kBoxes; ++i) {
        const std::string sep = i ? "," : "";
        switches += sep + R"({"ID": )" + std::to_string(i + 1) +
                    R"(, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" + std::to_string(ports[i]) + "}";
        radioPorts += sep + R"({"Switch": )" + std::to_string(i + 1) + R"(, "Port": 1})";
        relaysA += sep + std::to_string(i * 100 + 1);
        relaysB += sep + std::to_string(i * 100 + 2);
    }
    return R"({"StartZEVORotator": false,
      "Antennas": [
        {"ID": 1, "ShortName": "A", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
          "Stations": [{"Station": 1, "Radio": 1, "Relays": [)" + relaysA + R"(]}]}]},
        {"ID": 2, "ShortName": "B", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
          "Stations": [{"Station": 1, "Radio": 1, "Relays": [)" + relaysB + R"(]}]}]}
      ],
      "Radios": [{"Station": 1, "Radio": 1, "Ports": [)" + radioPorts + R"(]}],
      "Switches": [)" + switches + "]}";
}

// Reads from every box for up to ms and answers the start-up sequence.
void ServeBoxes(std::vector<Box>& boxes, int ms) {
    std::vector<pollfd> fds;
    for (Box& b : boxes) fds.push_back({b.conn->Fd(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), ms) <= 0) return;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!fds[i].revents) continue;
        Box& b = boxes[i];
        b.conn->ReadSome(1);
        b.in += b.conn->Take();
        static const std::pair<const char*, const char*> kScript[] = {
            {"$';", ".;"}, {"$*0;", ".;"}, {":;", ":1010;"}, {"*1;';", "';"}};
        for (const auto& [command, reply] : kScript) {
            const size_t at = b.in.find(command);
            if (at == std::string::npos) continue;
            b.in.erase(0, at + std::string(command).size());
            b.conn->Send(reply);
        }
    }
}

void BM_AntennaCommandToSwitchBytes(benchmark::State& state) {
    testkit::TempDir home;
    std::vector<std::unique_ptr<testkit::TcpListener>> listeners;
    std::vector<int> ports;
    for (int i = 0; i < kBoxes; ++i) {
        listeners.push_back(std::make_unique<testkit::TcpListener>());
        if (!listeners.back()->Listen()) {
            state.SkipWithError("no listening port");
            return;
        }
        ports.push_back(listeners.back()->Port());
    }
    const testsupport::LoadResult loaded = testsupport::LoadConfigText(Config(ports), CLog::kError);
    if (loaded.errors != 0) {
        state.SkipWithError("configuration errors");
        return;
    }
    theLog.SetLevel(CLog::kError);
    CIOManager manager;
    theSwitches.OpenAll(&manager);
    manager.StartWorker();
    std::vector<Box> boxes(kBoxes);
    for (int i = 0; i < kBoxes; ++i) {
        boxes[i].conn = listeners[i]->Accept(5000);
        if (!boxes[i].conn) {
            state.SkipWithError("a switch link did not connect");
            manager.Shutdown();
            return;
        }
    }
    for (int i = 0; i < 500; ++i) {
        bool all = true;
        for (int s = 0; s < theSwitches.GetCount(); ++s) all = all && theSwitches.GetAt(s)->GetState() == SS_OPERATIONAL;
        if (all) break;
        ServeBoxes(boxes, 20);
    }
    CRadio* radio = theRadios.GetAt(0);
    OnWorker worker(&manager);
    // A frequency first, so that the antennas serve the radio.
    worker.Post([radio] { theAntennas.OnFrequencyChange(radio, 14025); });
    ServeBoxes(boxes, 200);
    for (Box& b : boxes) b.in.clear();

    std::vector<double> micros;
    int32_t antenna = 1;
    for (auto _ : state) {
        antenna = antenna == 1 ? 2 : 1;
        // Both antennas share slot 0 (same conflicts); their relays tell them apart.
        const std::string expect = std::string("!1B0") + (antenna == 1 ? "1" : "2") + ";";
        for (Box& b : boxes) b.in.clear();
        const auto t0 = Clock::now();
        worker.Post([radio, antenna] {
            int32_t position = 0, range = 0;
            theAntennas.ApplyAntennaCommands(radio, {CAntennaCommand{ANTENNA_SELECT, ANTENNA_SELECT, antenna}},
                                             position, range);
        });
        // Waits on every box that has not yet seen its command (bounded).
        int done = 0;
        for (int rounds = 0; done < kBoxes && rounds < 1000; ++rounds) {
            std::vector<pollfd> fds;
            std::vector<Box*> waiting;
            for (Box& b : boxes) {
                if (b.in.find(expect) != std::string::npos) continue;
                fds.push_back({b.conn->Fd(), POLLIN, 0});
                waiting.push_back(&b);
            }
            done = kBoxes - static_cast<int>(waiting.size());
            if (waiting.empty() || ::poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                waiting[i]->conn->ReadSome(1);
                waiting[i]->in += waiting[i]->conn->Take();
            }
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    manager.Shutdown();
    testsupport::ResetModel();
}
BENCHMARK(BM_AntennaCommandToSwitchBytes)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
