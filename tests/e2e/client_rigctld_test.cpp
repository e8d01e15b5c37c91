// ZEVO Client following two radios through hamlib's rigctld (the dummy rig, model 1) on
// loopback: a frequency set with rigctl reaches a fake server as "Radio" once, a change below
// one kHz sends nothing, a daemon that goes away is logged and tried again every second, and a
// daemon that comes back is read again; a daemon that answers a byte at a time holds up neither
// the other rig nor the windows, and one that never answers is named once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;

constexpr int kWaitMs = 10000;

std::unique_ptr<Process> StartRigctld(int port) {
    auto rig = Process::Start("/usr/bin/rigctld",
                              {"-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
    testkit::TcpConn probe;
    if (!rig || !probe.Connect(port, kWaitMs)) return nullptr;
    return rig;
}

bool SetFrequency(int port, const std::string& hz) {
    auto rigctl = Process::Start("/usr/bin/rigctl",
                                 {"-m", "2", "-r", "127.0.0.1:" + std::to_string(port), "F", hz});
    return rigctl && rigctl->WaitExit(kWaitMs) == 0;
}

std::string RadioText(int radio, int kHz) {
    return "\"Station\" : 1, \"Radio\" : " + std::to_string(radio) + ", \"Frequency\" : " +
           std::to_string(kHz) + " }";
}

// Starts the client with a server connection to serverPort and an OmniRig interface whose
// rigs' daemons listen on portA and portB.
std::unique_ptr<Process> StartClient(testkit::TempDir& dir, int serverPort, int portA, int portB) {
    dir.Write("cfg/tolv_zc.ini",
              "[configurable]\n[configurable/0]\nid=1\ntype=1\nname=Server Connection\n"
              "addr=127.0.0.1\nport=" + std::to_string(serverPort) + "\n" +
                  "[configurable/1]\nid=2\ntype=9\nname=Rigs\nuse_2=1\nrigctld_1=127.0.0.1:" +
                  std::to_string(portA) + "\nrigctld_2=127.0.0.1:" + std::to_string(portB) +
                  "\n[configurable/2]\nid=3\ntype=6\nname=Selector\nshowfocus=1\n");
    // No session bus: nothing is started on the display's behalf that outlives the test.
    return Process::Start("zevo-client", {},
                          {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg"),
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.File("no-bus"),
                           "NO_AT_BRIDGE=1"});
}

TEST(ClientRigctld, FollowsTheRigsAndReconnects) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const int portA = testkit::FreeTcpPort();
    const int portB = testkit::FreeTcpPort();
    auto rigA = StartRigctld(portA);
    auto rigB = StartRigctld(portB);
    ASSERT_NE(rigA, nullptr);
    ASSERT_NE(rigB, nullptr);
    testkit::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    testkit::TempDir dir;
    auto client = StartClient(dir, listener.Port(), portA, portB);
    ASSERT_NE(client, nullptr);
    auto server = listener.Accept(kWaitMs);
    ASSERT_NE(server, nullptr) << client->Output();
    // The dummy rigs start on 145 MHz; both are read once connected.
    ASSERT_TRUE(server->ReadUntil(RadioText(1, 145000), kWaitMs)) << client->Output();
    ASSERT_TRUE(server->ReadUntil(RadioText(2, 145000), kWaitMs)) << server->Received();
    server->Take();

    ASSERT_TRUE(SetFrequency(portA, "14250999"));
    ASSERT_TRUE(server->ReadUntil(RadioText(1, 14250), kWaitMs)) << server->Received();
    server->Take();
    // Rig A moves within the same kHz, then rig B moves: only rig B is reported.
    ASSERT_TRUE(SetFrequency(portA, "14250400"));
    ASSERT_TRUE(SetFrequency(portB, "7050000"));
    ASSERT_TRUE(server->ReadUntil(RadioText(2, 7050), kWaitMs)) << server->Received();
    const std::string seen = server->Take();
    EXPECT_EQ(seen.find("\"Radio\" : 1,"), std::string::npos) << seen;
    EXPECT_EQ(client->CountOutput("Connected to OmniRig"), 1) << client->Output();

    // Rig A's daemon goes away: it is tried again every second, quietly, while rig B is still
    // followed.
    rigA.reset();
    testkit::TcpListener stand;   // takes the attempts on rig A's port, answers nothing
    ASSERT_TRUE(testkit::WaitUntil([&] { return stand.Listen(portA); }, kWaitMs));
    int attempts = 0;
    for (int i = 0; i < 3; ++i) {
        if (stand.Accept(2000)) ++attempts;
    }
    EXPECT_GE(attempts, 2);
    ASSERT_TRUE(SetFrequency(portB, "21000000"));
    ASSERT_TRUE(server->ReadUntil(RadioText(2, 21000), kWaitMs)) << server->Received();
    server->Take();
    EXPECT_EQ(client->CountOutput("Connecting to OmniRig"), 1);
    EXPECT_EQ(client->CountOutput("Disconnected from OmniRig"), 0) << client->Output();
    stand.Close();

    // A fresh daemon: rig A is read again; nothing else changed.
    rigA = StartRigctld(portA);
    ASSERT_NE(rigA, nullptr);
    ASSERT_TRUE(server->ReadUntil(RadioText(1, 145000), kWaitMs)) << client->Output();
    EXPECT_EQ(server->Received().find("\"Radio\" : 2,"), std::string::npos) << server->Received();

    // Both daemons gone: one line, and the next daemon is connected to again.
    rigA.reset();
    rigB.reset();
    ASSERT_TRUE(client->WaitForOutput("Disconnected from OmniRig", kWaitMs)) << client->Output();
    rigB = StartRigctld(portB);
    ASSERT_NE(rigB, nullptr);
    EXPECT_TRUE(testkit::WaitUntil([&] { return client->CountOutput("Connected to OmniRig") == 2; },
                                   kWaitMs));
    EXPECT_TRUE(client->Running());
}

// A rigctld that dawdles over each "f": it answers one byte every 100 ms and never ends the
// line, or (silent) it answers nothing at all. It notes how long each connection was held.
class DawdlingDaemon {
public:
    explicit DawdlingDaemon(bool silent = false) : m_silent(silent) {}
    bool Listen() { return m_listener.Listen(); }
    int Port() const { return m_listener.Port(); }
    void Start() {
        m_thread = std::thread([this] {
            while (!m_stop) {
                auto conn = m_listener.Accept(200);
                if (!conn) continue;
                if (!conn->ReadUntil("f\n", 2000)) continue;
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < 300 && !m_stop && !conn->PeerClosed(); ++i) {
                    if (!m_silent) conn->Send("1");
                    conn->ReadSome(100);
                }
                const auto held = std::chrono::steady_clock::now() - start;
                m_longestMs = std::max<long>(
                    m_longestMs,
                    std::chrono::duration_cast<std::chrono::milliseconds>(held).count());
                ++m_replies;
            }
        });
    }
    ~DawdlingDaemon() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    int Replies() const { return m_replies; }
    long LongestMs() const { return m_longestMs; }

private:
    const bool m_silent;
    testkit::TcpListener m_listener;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_replies{0};
    std::atomic<long> m_longestMs{0};
};

TEST(ClientRigctld, ADaemonThatAnswersByteByByteHoldsUpNothing) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    DawdlingDaemon slow;
    ASSERT_TRUE(slow.Listen());
    slow.Start();
    const int portB = testkit::FreeTcpPort();
    auto rigB = StartRigctld(portB);
    ASSERT_NE(rigB, nullptr);
    testkit::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    testkit::TempDir dir;
    auto client = StartClient(dir, listener.Port(), slow.Port(), portB);
    ASSERT_NE(client, nullptr);
    auto server = listener.Accept(kWaitMs);
    ASSERT_NE(server, nullptr) << client->Output();
    // Rig B is followed from the start and at once, however long rig A's daemon dawdles: a
    // read that waited for its reply line would hold the window thread for half a minute.
    constexpr int kPromptMs = 5000;
    ASSERT_TRUE(server->ReadUntil(RadioText(2, 145000), kPromptMs)) << client->Output();
    server->Take();
    for (const char* hz : {"7050000", "21000000"}) {
        ASSERT_TRUE(SetFrequency(portB, hz));
        const int kHz = std::stoi(hz) / 1000;
        ASSERT_TRUE(server->ReadUntil(RadioText(2, kHz), kPromptMs)) << client->Output();
        server->Take();
    }
    // Rig A's replies were given up at one deadline each, and its daemon is asked again.
    ASSERT_TRUE(testkit::WaitUntil([&] { return slow.Replies() >= 2; }, kWaitMs));
    EXPECT_LT(slow.LongestMs(), 4000);
    EXPECT_EQ(client->CountOutput("No whole reply from rigctld at 127.0.0.1:" +
                                  std::to_string(slow.Port()) + " in time: 1"), 1)
        << client->Output();
    EXPECT_EQ(server->Received().find("\"Radio\" : 1,"), std::string::npos);
    EXPECT_TRUE(client->Running());
}

}  // namespace

namespace {

// A daemon that takes the connection and the command and never answers (a rig on a serial line
// that hangs) is named in the log, once however often it is asked again.
TEST(ClientRigctld, ADaemonThatNeverAnswersIsNamedOnce) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    DawdlingDaemon silent(true);
    ASSERT_TRUE(silent.Listen());
    silent.Start();
    testkit::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    testkit::TempDir dir;
    auto client = StartClient(dir, listener.Port(), silent.Port(), testkit::FreeTcpPort());
    ASSERT_NE(client, nullptr);
    // Three commands given up, each at its deadline.
    ASSERT_TRUE(testkit::WaitUntil([&] { return silent.Replies() >= 3; }, 3 * kWaitMs)) << client->Output();
    EXPECT_LT(silent.LongestMs(), 4000);
    EXPECT_EQ(client->CountOutput("No reply from rigctld at 127.0.0.1:" + std::to_string(silent.Port()) +
                                  " in time"), 1)
        << client->Output();
    EXPECT_TRUE(client->Running());
}

}  // namespace
