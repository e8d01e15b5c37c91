// Test doubles of the link's surroundings: a log that records its lines, a window that queues
// the reader's posts for the test's own "user-interface thread", and a switch link opened on a
// pty pair whose master the test plays.
#pragma once

#include "benchkit/CLogList.h"
#include "benchkit/CSwitchLink.h"
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchkit {

class RecordingLog : public ILogTarget {
public:
    RecordingLog() : list(this) { list.SetEcho(false); }
    void AppendLine(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    int CountOf(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
    std::vector<std::string> lines;
    CLogList list;
};

/// Queues what the reader posts; Pump hands it to the link and the tick handler on the test's
/// thread, as the view's message queue does.
class QueueWindow : public ILinkWindow {
public:
    struct Post { enum Kind { Byte, Modem, Tick, Polarity } kind; int a, b; };
    void PostByte(int error, int ch) override { Push({Post::Byte, error, ch}); }
    void PostModemStatus(int mask) override { Push({Post::Modem, mask, 0}); }
    void PostKeepaliveTick() override { Push({Post::Tick, 0, 0}); }
    void PostPolarityFlags(int mask) override { polarity.push_back(mask); }

    /// Handles the queued posts for up to ms, returning early once until() holds.
    template <class OnTick, class Until>
    void Pump(CSwitchLink& link, int ms, OnTick onTick, Until until) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end && !until()) {
            std::deque<Post> posts;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                posts.swap(m_posts);
            }
            if (posts.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (const auto& p : posts) {
                if (p.kind == Post::Byte) link.ParseReply(p.a, p.b);
                else if (p.kind == Post::Tick) onTick();
            }
        }
    }
    std::vector<int> polarity;

private:
    void Push(const Post& p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posts.push_back(p);
    }
    std::mutex m_mutex;
    std::deque<Post> m_posts;
};

/// The slave of a pty pair named COM7 in a temporary ports folder; the test plays the master.
class PtyPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.Ok());
        ASSERT_TRUE(line.LinkAs(ports.Path(), "COM7"));
        ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    }
    testkit::TempDir ports;
    testkit::PtyPair line;
};

/// A link on COM7.
class LinkOnPty : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        link.SetLog(&log.list);
        link.SetWindow(&window);
    }
    /// Opens the link and takes the identity and polarity queries it sends.
    void OpenLink() {
        ASSERT_TRUE(link.Open("COM7"));
        ASSERT_TRUE(line.ReadUntil(":;\"I;", 5000));
        line.Take();
    }
    /// What the link wrote, once the expected text has arrived (or 5 s passed).
    std::string Sent(const std::string& expected) {
        line.ReadUntil(expected, 5000);
        return line.Take();
    }
    void Feed(const std::string& bytes) {
        for (unsigned char c : bytes) link.ParseReply(0, int(static_cast<signed char>(c)));
    }

    RecordingLog log;
    QueueWindow window;
    CSwitchLink link;
};

}  // namespace benchkit
