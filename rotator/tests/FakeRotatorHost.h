// A recording RotatorHost for the core tests: ports that collect what is written to them,
// timers that remember how they were started, the log, the status line and the client.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rotator/Rotator.h"
#include "rotator/RotatorHost.h"
#include "rotator/RotatorMakes.h"

class FakeRotatorHost : public RotatorHost {
public:
    struct TimerState {
        int ms = 0;
        bool oneShot = false;
        bool running = false;
        int starts = 0;
        bool exists = false;
    };

    std::vector<std::pair<LogLevel, std::string>> logs;
    std::vector<std::string> statuses;
    std::string toClient;                        // everything sent to the client
    std::map<std::string, std::string> written;  // bytes written, per port name
    std::set<std::string> openPorts;             // ports open now
    std::set<std::string> missingPorts;          // ports that fail to open
    std::map<int, TimerState> timers;            // by timer identifier
    std::map<std::string, int> portEventIds;

    void Log(LogLevel level, const std::string& text) override { logs.emplace_back(level, text); }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SendToClient(const std::string& text) override { toClient += text; }

    std::unique_ptr<RotatorPort> OpenPort(int eventId, const std::string& port,
                                          const LineSettings& line) override {
        if (missingPorts.count(port) || openPorts.count(port)) {
            Log(LogLevel::Message, "Cannot open " + port + ": fake");
            return nullptr;
        }
        openPorts.insert(port);
        portEventIds[port] = eventId;
        lastLine = line;
        return std::make_unique<Port>(*this, port);
    }
    std::unique_ptr<RotatorTimer> MakeTimer(int timerId) override {
        timers[timerId] = TimerState{};
        timers[timerId].exists = true;
        return std::make_unique<Timer>(*this, timerId);
    }

    /// Log lines' texts only.
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> out;
        for (const auto& l : logs) out.push_back(l.second);
        return out;
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : logs) {
            if (l.second == text) return true;
        }
        return false;
    }
    /// The azimuths of the position reports sent to the client so far.
    std::vector<int> Reported() const {
        std::vector<int> out;
        size_t start = 0;
        for (size_t cr; (cr = toClient.find('\r', start)) != std::string::npos; start = cr + 1) {
            const std::string line = toClient.substr(start, cr - start);
            int index = 0;
            int az = 0;
            if (std::sscanf(line.c_str(), "%d %d", &index, &az) == 2) out.push_back(az);
        }
        return out;
    }

    LineSettings lastLine;

private:
    class Port : public RotatorPort {
    public:
        Port(FakeRotatorHost& h, std::string name) : m_h(h), m_name(std::move(name)) {}
        ~Port() override { m_h.openPorts.erase(m_name); }
        bool Write(const std::string& bytes) override {
            m_h.written[m_name] += bytes;
            return true;
        }
        bool IsOpen() const override { return true; }
    private:
        FakeRotatorHost& m_h;
        std::string m_name;
    };
    class Timer : public RotatorTimer {
    public:
        Timer(FakeRotatorHost& h, int id) : m_h(h), m_id(id) {}
        ~Timer() override { m_h.timers[m_id].exists = false; m_h.timers[m_id].running = false; }
        void Start(int ms, bool oneShot) override {
            auto& t = m_h.timers[m_id];
            t.ms = ms;
            t.oneShot = oneShot;
            t.running = true;
            ++t.starts;
        }
        void Stop() override { m_h.timers[m_id].running = false; }
    private:
        FakeRotatorHost& m_h;
        int m_id;
    };
};

/// A rotator of type code type, created as the rotator list does and started at position 0.
template <class T>
std::unique_ptr<T> StartedRotator(FakeRotatorHost& host, int type, int index = 0,
                                  const std::string& port = "COM1", int poll = 1000) {
    const RotatorMake* make = FindMake(type);
    auto r = std::make_unique<T>(host, *make);
    if (!r->Initialize(0, index, port, poll)) return nullptr;
    return r;
}

/// Hands bytes to a rotator as its serial port's worker would, one event per byte.
inline void Feed(Rotator& r, const std::string& bytes) {
    for (char c : bytes) r.OnSerialEvent(kSerialByte, static_cast<signed char>(c));
}
