// A null-modem cable between two programs that both open a serial port: two pty pairs whose
// masters a thread joins, recording what passes each way.
#pragma once

#include "tests/e2e/harness/Testkit.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace benchkit {

class PtyBridge {
public:
    /// Links the two slaves as nameA and nameB in the ports folder.
    PtyBridge(const std::string& portsFolder, const std::string& nameA, const std::string& nameB) {
        m_ok = m_a.Ok() && m_b.Ok() && m_a.LinkAs(portsFolder, nameA) && m_b.LinkAs(portsFolder, nameB);
    }
    ~PtyBridge() { Stop(); }
    bool Ok() const { return m_ok; }
    /// Waits until the switch at the B end (the Emulator, which opens its line a moment after
    /// it starts) answers a poll, and takes every answer; then the bridge can start.
    bool ProbeB() {
        bool answered = false;
        for (int i = 0; i < 50 && !answered; ++i) {
            if (!m_b.Write("';")) return false;
            answered = m_b.ReadUntil(".;", 200);
        }
        ::usleep(300 * 1000);   // the answers to the other probes
        m_b.ReadSome(100);
        return answered;
    }
    void Start() {
        m_thread = std::thread([this] { Run(); });
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    std::string AToB() { std::lock_guard<std::mutex> l(m_mutex); return m_aToB; }
    std::string BToA() { std::lock_guard<std::mutex> l(m_mutex); return m_bToA; }
    /// Forgets what has passed so far.
    void Clear() {
        std::lock_guard<std::mutex> l(m_mutex);
        m_aToB.clear();
        m_bToA.clear();
    }

private:
    void Run() {
        while (!m_stop) {
            pollfd p[2] = {{m_a.Master(), POLLIN, 0}, {m_b.Master(), POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            Move(p[0], m_a.Master(), m_b.Master(), m_aToB);
            Move(p[1], m_b.Master(), m_a.Master(), m_bToA);
        }
    }
    void Move(const pollfd& p, int from, int to, std::string& record) {
        if (!(p.revents & POLLIN)) return;
        char buf[4096];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0) return;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            record.append(buf, size_t(n));
        }
        for (ssize_t done = 0; done < n && !m_stop;) {
            const ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w > 0) done += w;
            else ::usleep(1000);
        }
    }

    testkit::PtyPair m_a, m_b;
    bool m_ok = false;
    std::atomic<bool> m_stop {false};
    std::mutex m_mutex;
    std::string m_aToB, m_bToA;
    std::thread m_thread;
};

}  // namespace benchkit
