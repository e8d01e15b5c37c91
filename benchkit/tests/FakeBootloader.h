// A fake of the switch controller's bootloader on the master of a pty pair: it answers the
// version byte, takes and checks 128-byte pages, reads them back and acknowledges the end,
// and can be told to misbehave (another version, a bad acknowledge, silence).
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchkit {

// A reader thread runs from construction until destruction, reading the master one byte at a time
// and answering each command; the accessors copy the recorded state under the mutex so the test
// thread can read it while the thread still runs.
class FakeBootloader {
public:
    struct Options {
        char version = '2';
        bool silent = false;          // answers nothing at all
        // Only page writes use this; a page read always starts its reply with 'Y', and the end
        // command always answers 'Y'.
        char pageAck = 'Y';           // the acknowledge of every page write
        bool corruptReadBack = false; // the first byte of every page read back is changed
    };

    FakeBootloader(int masterFd, Options options) : m_fd(masterFd), m_opt(options) {
        m_thread = std::thread([this] { Run(); });
    }
    // Setting m_stop makes Get return false within one 20 ms poll, so the join ends even while Run
    // is waiting for the rest of a page.
    ~FakeBootloader() {
        m_stop = true;
        m_thread.join();
    }

    std::vector<int> PagesWritten() { std::lock_guard<std::mutex> l(m_mutex); return m_written; }
    std::vector<int> PagesRead() { std::lock_guard<std::mutex> l(m_mutex); return m_read; }
    std::vector<int> Checksums() { std::lock_guard<std::mutex> l(m_mutex); return m_checksums; }
    std::string Received() { std::lock_guard<std::mutex> l(m_mutex); return m_received; }
    bool Ended() const { return m_ended; }
    uint8_t Memory(int a) { std::lock_guard<std::mutex> l(m_mutex); return m_memory[a]; }

private:
    // Polls in 20 ms slices so a stop request is seen, and records every byte it reads in
    // m_received, including the bytes a silent fake ignores.
    bool Get(uint8_t& b) {
        while (!m_stop) {
            pollfd p {m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            if (::read(m_fd, &b, 1) == 1) {
                std::lock_guard<std::mutex> l(m_mutex);
                m_received += char(b);
                return true;
            }
        }
        return false;
    }
    void Put(const std::string& bytes) { (void)!::write(m_fd, bytes.data(), bytes.size()); }
    void Run() {
        uint8_t c;
        while (Get(c)) {
            if (m_opt.silent) continue;
            if (c == '$') {
                Put(std::string(1, m_opt.version));
            } else if (c == 'W' || c == 'R') {
                uint8_t lo, hi;
                if (!Get(lo) || !Get(hi)) return;
                // The address comes low byte first and is masked to a 128-byte page below 0x8000,
                // so m_memory[a + i] stays in range: lo 0x85, hi 0x01 gives 0x0185 & 0x7F80 =
                // 0x0180.
                const int a = (hi << 8 | lo) & 0x7F80;
                if (c == 'W') {
                    uint8_t page[128], sum;
                    for (auto& b : page) if (!Get(b)) return;
                    // The trailing sum byte is recorded as sent and is not compared with the page.
                    if (!Get(sum)) return;
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_written.push_back(a);
                    m_checksums.push_back(sum);
                    for (int i = 0; i < 128; ++i) m_memory[a + i] = page[i];
                } else {
                    // The reply is 'Y', the 128 bytes, then the low byte of their sum: a page of
                    // 128 bytes of 0x01 sums to 128, so the last byte is 0x80.
                    std::string reply = "Y";
                    unsigned sum = 0;
                    {
                        std::lock_guard<std::mutex> l(m_mutex);
                        m_read.push_back(a);
                        for (int i = 0; i < 128; ++i) {
                            uint8_t b = m_memory[a + i];
                            // Only the reply and its sum change; m_memory keeps what was written.
                            if (i == 0 && m_opt.corruptReadBack) b ^= 0xFF;
                            reply += char(b);
                            sum += b;
                        }
                    }
                    Put(reply + char(uint8_t(sum)));
                    // Skips the page acknowledge below, which belongs to writes only.
                    continue;
                }
                Put(std::string(1, m_opt.pageAck));
            } else if (c == '0') {
                m_ended = true;
                Put("Y");
            } else {
                // Any other byte gets '?'.
                Put("?");
            }
        }
    }

    int m_fd;
    Options m_opt;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_ended {false};
    std::mutex m_mutex;
    std::vector<int> m_written, m_read, m_checksums;
    std::string m_received;
    // Zero-initialised, so a page read before any write comes back as 128 zero bytes with sum 0.
    uint8_t m_memory[0x8000] {};
    std::thread m_thread;
};

}  // namespace benchkit
