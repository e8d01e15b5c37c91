// Switch links on loopback sockets and pty pairs, with a private I/O manager.
#include "server/comms/CTransport_Serial.h"
#include "server/comms/CTransport_TCP.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "server/comms/CIOManager.h"
#include "server/comms/tests/WorkerLog.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

constexpr int kWaitMs = 8000;   // only guards against a hang

// Records the events a link delivers on the worker thread.
class EventLog {
public:
    // Matches the callback signature SetOwner takes, with owner being the EventLog passed there.
    // Every event is appended to m_events. TE_DATA also keeps its count bytes as one chunk, and
    // TE_DISCONNECTED keeps its count in m_losses; other events use neither data nor count.
    static void Callback(int event, const uint8_t* data, size_t count, void* owner) {
        auto* self = static_cast<EventLog*>(owner);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back(event);
        // The bytes are copied with their explicit count, so a chunk may hold NUL bytes and
        // outlives the callback's buffer.
        if (event == TE_DATA) self->m_chunks.emplace_back(reinterpret_cast<const char*>(data), count);
        if (event == TE_DISCONNECTED) self->m_losses.push_back(count);
    }
    /// The count of each TE_DISCONNECTED: the losses since the link last held.
    std::vector<size_t> Losses() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_losses;
    }
    // Each accessor returns a copy taken under the mutex, so the test thread reads a consistent
    // snapshot while the worker keeps appending.
    std::vector<int> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> Chunks() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_chunks;
    }
    // Counts matching events in one fresh snapshot; the bool comparison adds 1 or 0 per event.
    int Count(int event) {
        int n = 0;
        for (int e : Events()) n += e == event;
        return n;
    }
    // Waits for at least n events rather than exactly n, so events that arrive later do not fail
    // the wait.
    bool WaitCount(int event, int n) {
        return testkit::WaitUntil([&] { return Count(event) >= n; }, kWaitMs);
    }

private:
    // Guards all three vectors, which the worker's callback writes and the test thread reads.
    std::mutex m_mutex;
    std::vector<int> m_events;
    std::vector<std::string> m_chunks;
    std::vector<size_t> m_losses;
};

class LinkTest : public ::testing::Test {
protected:
    // Shutdown comes before the reset, so the link is destroyed only after the worker has stopped
    // using it and the EventLog.
    void TearDown() override {
        manager.Shutdown();
        link.reset();   // the worker has stopped: the link closes its descriptor
    }
    void StartLink(std::unique_ptr<CTransport> l) {
        link = std::move(l);
        // The owner is set before Start so the first events already reach the EventLog. The 1
        // reappears in the expected log lines as "switch 1".
        link->SetOwner(1, &EventLog::Callback, &events);
        link->Start();
        ASSERT_TRUE(manager.StartWorker());
    }
    WorkerLog log;
    CIOManager manager;
    EventLog events;
    std::unique_ptr<CTransport> link;
};

// The accepted peer never writes, so the test expects one TE_CONNECTED and then at least two
// TE_POLL_TIMEOUT events with no disconnect in between.
TEST_F(LinkTest, SilentPeerGivesConnectedThenRepeatedPollTimeouts) {
    testkit::TcpListener box;
    ASSERT_TRUE(box.Listen());
    StartLink(std::make_unique<CTransport_TCP>("127.0.0.1", box.Port(), &manager));
    // conn is held until the test ends, so the peer's socket stays open and the link sees silence
    // rather than a close.
    auto conn = box.Accept(kWaitMs);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(events.WaitCount(TE_POLL_TIMEOUT, 2));
    const std::vector<int> seen = events.Events();
    EXPECT_EQ(seen[0], TE_CONNECTED);
    EXPECT_EQ(seen[1], TE_POLL_TIMEOUT);
    EXPECT_EQ(seen[2], TE_POLL_TIMEOUT);
    EXPECT_EQ(events.Count(TE_CONNECTED), 1);
    EXPECT_EQ(events.Count(TE_DISCONNECTED), 0);
}

TEST_F(LinkTest, PeerThatClosesIsReportedOnceAndReconnected) {
    testkit::TcpListener box;
    ASSERT_TRUE(box.Listen());
    StartLink(std::make_unique<CTransport_TCP>("127.0.0.1", box.Port(), &manager));
    auto first = box.Accept(kWaitMs);
    ASSERT_TRUE(first);
    ASSERT_TRUE(events.WaitCount(TE_CONNECTED, 1));
    // Two bytes written at once must come back as exactly one TE_DATA chunk holding both.
    first->Send("';");
    ASSERT_TRUE(events.WaitCount(TE_DATA, 1));
    // Closing the accepted end gives the link end of file; the test then expects one
    // TE_DISCONNECTED and a second connect to the same listener.
    first->Close();
    auto second = box.Accept(kWaitMs);
    ASSERT_TRUE(second) << "the link did not connect again";
    ASSERT_TRUE(events.WaitCount(TE_CONNECTED, 2));
    EXPECT_EQ(events.Count(TE_DISCONNECTED), 1);
    EXPECT_EQ(events.Chunks(), std::vector<std::string>{"';"});
}

TEST_F(LinkTest, BoxThatClosesAtOnceIsReconnectedAtOnceThenEveryTwoSeconds) {
    testkit::TcpListener box;
    ASSERT_TRUE(box.Listen());
    StartLink(std::make_unique<CTransport_TCP>("127.0.0.1", box.Port(), &manager));
    // Each connection is closed as soon as it is accepted; the times of the accepts tell when
    // the link tried again.
    std::vector<std::chrono::steady_clock::time_point> accepted;
    // Each Accept result is a temporary that dies at the end of its statement, which closes the
    // connection right away.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(box.Accept(kWaitMs)) << "connection " << i + 1;
        accepted.push_back(std::chrono::steady_clock::now());
    }
    const auto ms = [](auto span) { return std::chrono::duration_cast<std::chrono::milliseconds>(span).count(); };
    // Bounds of a 2000 ms retry with 100 ms of slack: first gap under 1000 ms, second gap at least
    // 1900 ms.
    EXPECT_LT(ms(accepted[1] - accepted[0]), 1000) << "the first loss is not reconnected at once";
    EXPECT_GE(ms(accepted[2] - accepted[1]), 1900) << "the second loss in a row is reconnected at once";
    ASSERT_TRUE(events.WaitCount(TE_DISCONNECTED, 2));
    const std::vector<size_t> losses = events.Losses();
    // The first two losses carry counts 1 and 2: connect and close (1 loss), reconnect at once and
    // close again (2 losses in a row).
    EXPECT_EQ(std::vector<size_t>(losses.begin(), losses.begin() + 2), (std::vector<size_t>{1, 2}));
}

TEST_F(LinkTest, BoxThatReadsNothingHasItsLinkClosedWhenTheQueueIsFull) {
    testkit::TcpListener box;
    ASSERT_TRUE(box.Listen());
    StartLink(std::make_unique<CTransport_TCP>("127.0.0.1", box.Port(), &manager));
    auto first = box.Accept(kWaitMs);   // reads nothing
    ASSERT_TRUE(first);
    ASSERT_TRUE(events.WaitCount(TE_CONNECTED, 1));
    // Send belongs to the worker: each reset sends 64 KB as short commands.
    link->SetOwner(1, [](int event, const uint8_t*, size_t, void* owner) {
        if (event != TE_RESET) return;
        // From here the EventLog no longer sees events; each TE_RESET makes the worker queue 16384
        // sends of a three-byte command on the link itself.
        for (int i = 0; i < 16384; ++i) static_cast<CTransport*>(owner)->Send("$';");
    }, link.get());
    const std::string line = "Switch 1 port 127.0.0.1:" + std::to_string(box.Port()) +
                             " does not read its commands; link closed";
    // Counts exact matches only, so a reworded or prefixed line counts as absent.
    const auto named = [&] {
        int n = 0;
        for (const std::string& l : log.Lines()) n += l == line;
        return n;
    };
    // The socket's buffers take a few megabytes; the queue behind them takes one more.
    for (int i = 0; i < 512 && named() == 0; ++i) {
        link->PostReset();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(named(), 1) << log.Dump();
    // Lost as any link is, and connected to again at once.
    EXPECT_TRUE(box.Accept(kWaitMs)) << "the link did not connect again";
    // Still one line after the reconnect: the close is named once, not again per attempt.
    EXPECT_EQ(named(), 1) << log.Dump();
}

// FreeTcpPort yields a port that nothing listens on yet, so every connect until Listen is refused.
TEST_F(LinkTest, RefusedConnectsAreRetriedQuietlyUntilTheBoxListens) {
    const int port = testkit::FreeTcpPort();
    StartLink(std::make_unique<CTransport_TCP>("127.0.0.1", port, &manager));
    // Nothing listens: the refused attempts report nothing and do not spin.
    testkit::TcpListener box;
    // 2500 ms covers attempts at about 0 and 2000 ms before the listener appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(box.Listen(port));
    auto conn = box.Accept(kWaitMs);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(events.WaitCount(TE_CONNECTED, 1));
    // No TE_DISCONNECTED, because the link never held a connection before this one.
    EXPECT_EQ(events.Count(TE_DISCONNECTED), 0);
    // One retry per 2000 ms: a refused local connect must not be retried at once, in a loop.
    int lines = 0;
    for (const std::string& l : log.Lines()) lines += l.find("connect failed") != std::string::npos;
    // Any line containing "connect failed" counts; a link retrying at once would log far more than
    // three.
    EXPECT_LE(lines, 3) << log.Dump();
}

TEST_F(LinkTest, BoxThatWasNeverReachedIsNamedOnce) {
    theLog.SetLevel(CLog::kError);
    const int port = testkit::FreeTcpPort();
    StartLink(std::make_unique<CTransport_TCP>("127.0.0.1", port, &manager));
    // Three attempts, one line.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    const std::string name = "ZEVO switch connect failed for 127.0.0.1:" + std::to_string(port) + " ";
    int lines = 0;
    // A prefix test; the trailing space keeps port 5000 from matching a line about port 50001.
    for (const std::string& l : log.Lines()) lines += l.rfind(name, 0) == 0;
    EXPECT_EQ(lines, 1) << log.Dump();
    // The refused connect's system error text must appear somewhere in the log.
    EXPECT_NE(log.Dump().find("Connection refused"), std::string::npos) << log.Dump();
}

TEST_F(LinkTest, PostedResetAndRestartArriveAsEventsAlsoWhileClosed) {
    StartLink(std::make_unique<CTransport_TCP>("127.0.0.1", testkit::FreeTcpPort(), &manager));
    link->PostReset();
    link->PostRestart();
    ASSERT_TRUE(events.WaitCount(TE_RESTART, 1));
    // Nothing listens on the port, so no TE_CONNECTED appears; the two posted events arrive alone
    // and in posting order.
    EXPECT_EQ(events.Events(), (std::vector<int>{TE_RESET, TE_RESTART}));
}

TEST_F(LinkTest, MissingSerialPortIsReportedOnceAndRetriedQuietly) {
    testkit::TempDir ports;
    ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    // ZEVO_PORTS names an empty directory here, so no COM200 exists in it.
    StartLink(std::make_unique<CTransport_Serial>("COM200", &manager));
    // Two retries later (every 2000 ms) there is still one line.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    int lines = 0;
    for (const std::string& l : log.Lines()) lines += l.rfind("Error opening switch 1 on COM200 ", 0) == 0;
    EXPECT_EQ(lines, 1) << log.Dump();
    // A failed open delivers no event at all, not even TE_DISCONNECTED.
    EXPECT_TRUE(events.Events().empty());
}

TEST_F(LinkTest, SerialBytesArriveOneEventEach) {
    testkit::TempDir ports;
    testkit::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // LinkAs places a name COM7 in the directory that leads to the pty, which is how the serial
    // link finds its device below.
    ASSERT_TRUE(pty.LinkAs(ports.Path(), "COM7"));
    ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    StartLink(std::make_unique<CTransport_Serial>("COM7", &manager));
    ASSERT_TRUE(events.WaitCount(TE_CONNECTED, 1));
    // Three bytes in one write must yield three TE_DATA events of one byte each.
    ASSERT_TRUE(pty.Write(".;:"));
    ASSERT_TRUE(events.WaitCount(TE_DATA, 3));
    EXPECT_EQ(events.Chunks(), (std::vector<std::string>{".", ";", ":"}));
    EXPECT_EQ(events.Count(TE_DISCONNECTED), 0);
}

TEST_F(LinkTest, SerialWritesReachTheDevice) {
    testkit::TempDir ports;
    testkit::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE(pty.LinkAs(ports.Path(), "COM8"));
    ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    StartLink(std::make_unique<CTransport_Serial>("COM8", &manager));
    ASSERT_TRUE(events.WaitCount(TE_CONNECTED, 1));
    // Send belongs to the worker: hand it over through the link's own reset event.
    link->SetOwner(1, [](int event, const uint8_t*, size_t, void* owner) {
        // Replaces the EventLog callback; the link itself is the owner, so the callback can call
        // Send.
        if (event == TE_RESET) static_cast<CTransport*>(owner)->Send("$';");
    }, link.get());
    link->PostReset();
    // Reads the pty's other end until the three bytes appear or kWaitMs passes.
    EXPECT_TRUE(pty.ReadUntil("$';", kWaitMs)) << pty.Received();
}

TEST_F(LinkTest, FailedSerialWriteIsLogged) {
    // A device that hangs up while the server writes: the pty's master end goes away between
    // a received byte and the answer to it.
    int master = -1, slave = -1;
    char name[256] = {0};
    // openpty is called directly so the test holds the master descriptor and can close it
    // mid-exchange.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    testkit::TempDir ports;
    // COM9 in the ports directory is a symlink to the slave's device path.
    ASSERT_EQ(::symlink(name, ports.File("COM9").c_str()), 0);
    ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    // The callback blocks the worker on TE_DATA until the test has closed the master, so Send is
    // sure to write to a hung-up device.
    struct Answerer {
        CTransport* link = nullptr;
        std::atomic<bool> hungUp{false};
        static void Callback(int event, const uint8_t*, size_t, void* owner) {
            auto* self = static_cast<Answerer*>(owner);
            if (event != TE_DATA) return;
            // While this waits, the worker handles nothing else.
            testkit::WaitUntil([&] { return self->hungUp.load(); }, kWaitMs);
            self->link->Send("$';");
        }
    } answerer;
    StartLink(std::make_unique<CTransport_Serial>("COM9", &manager));
    answerer.link = link.get();
    // Set after StartLink, replacing the EventLog, and before the byte is written, so the TE_DATA
    // reaches the Answerer.
    link->SetOwner(1, &Answerer::Callback, &answerer);
    ASSERT_EQ(::write(master, ".", 1), 1);
    // Gives the worker time to read the byte and enter the blocking callback before the master is
    // closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(master);
    answerer.hungUp = true;
    // Polls the log for a line starting with the write-failure text for switch 1 on COM9.
    EXPECT_TRUE(testkit::WaitUntil([&] {
        for (const std::string& l : log.Lines())
            if (l.rfind("ZEVO serial write failed on switch 1 on COM9 ", 0) == 0) return true;
        return false;
    }, kWaitMs)) << log.Dump();
    ::close(slave);
}

}  // namespace
