// The Emulator's link on loopback TCP and on a pty pair: bytes in order to the sink, replies
// out, one host at a time, hosts that vanish, ports that cannot be had.
#include "emulator/CEmulatorLink.h"

#include "platform/SerialPort.h"
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using emulator::CEmulatorLink;
using emulator::LinkError;
using testkit::WaitUntil;

class RecordingSink : public emulator::ILinkSink {
public:
    void OnLinkBytes(const std::string& bytes, uint64_t connection) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes += bytes;
        m_connection = connection;
    }
    uint64_t Connection() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connection;
    }
    void OnLinkError(LinkError kind, int code) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.emplace_back(kind, code);
    }
    std::string Bytes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }
    std::vector<std::pair<LinkError, int>> Errors() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }
private:
    std::mutex m_mutex;
    std::string m_bytes;
    std::vector<std::pair<LinkError, int>> m_errors;
    uint64_t m_connection = 0;
};

TEST(CEmulatorLink, TcpCarriesBytesBothWaysInOrder) {
    RecordingSink sink;
    CEmulatorLink link(sink);
    const int port = testkit::FreeTcpPort();
    int err = 0;
    ASSERT_TRUE(link.StartTcp(port, err)) << err;
    testkit::TcpConn host;
    ASSERT_TRUE(host.Connect(port));
    std::string sent;
    for (int i = 0; i < 50; ++i) {
        const std::string cmd = "!1T" + std::to_string(i % 10) + ";\r\n";
        sent += cmd;
        ASSERT_TRUE(host.Send(cmd));
    }
    EXPECT_TRUE(WaitUntil([&] { return sink.Bytes().size() >= sent.size(); }, 5000));
    EXPECT_EQ(sink.Bytes(), sent);
    // The reader publishes the host before it reads, so a reply can go now.
    EXPECT_EQ(link.Send(":1010;", err), CEmulatorLink::SendResult::Sent);
    EXPECT_TRUE(host.ReadUntil(":1010;", 5000));
    EXPECT_TRUE(sink.Errors().empty());
}

TEST(CEmulatorLink, AHostFasterThanTheFirmwareIsHeldBackByTheLink) {
    // The owner works through nothing: the reader hands on no more than the backlog allows and
    // leaves the rest to the host's socket. Worked through, everything arrives, in order.
    RecordingSink sink;
    auto link = std::make_unique<CEmulatorLink>(sink);
    const int port = testkit::FreeTcpPort();
    int err = 0;
    ASSERT_TRUE(link->StartTcp(port, err)) << err;
    testkit::TcpConn host;
    ASSERT_TRUE(host.Connect(port));
    std::string sent;
    for (int i = 0; sent.size() < 4 * CEmulatorLink::kMaxBacklog; ++i) sent += "!1T" + std::to_string(i % 10) + ";";
    std::thread sender([&] { host.Send(sent); });
    ASSERT_TRUE(WaitUntil([&] { return sink.Bytes().size() >= CEmulatorLink::kMaxBacklog; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(sink.Bytes().size(), CEmulatorLink::kMaxBacklog + 4096);
    size_t consumed = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const size_t have = sink.Bytes().size();
        link->Consumed(have - consumed);
        consumed = have;
        return have == sent.size();
    }, 10000));
    sender.join();
    EXPECT_EQ(sink.Bytes(), sent);

    // Held back again, and stopped meanwhile: the reader ends.
    std::thread more([&] { host.Send(sent); });
    ASSERT_TRUE(WaitUntil([&] { return sink.Bytes().size() >= sent.size() + CEmulatorLink::kMaxBacklog; }, 5000));
    link.reset();
    host.Close();
    more.join();
}

TEST(CEmulatorLink, TcpTakesOneHostAtATimeAndListensAgain) {
    RecordingSink sink;
    CEmulatorLink link(sink);
    const int port = testkit::FreeTcpPort();
    int err = 0;
    ASSERT_TRUE(link.StartTcp(port, err));
    auto first = std::make_unique<testkit::TcpConn>();
    ASSERT_TRUE(first->Connect(port));
    ASSERT_TRUE(first->Send("a"));
    ASSERT_TRUE(WaitUntil([&] { return sink.Bytes() == "a"; }, 5000));

    testkit::TcpConn second;
    EXPECT_FALSE(second.Connect(port, 300));   // refused while the first is connected

    const uint64_t firstConnection = sink.Connection();

    first.reset();   // the host goes; the link listens again
    testkit::TcpConn third;
    ASSERT_TRUE(third.Connect(port));
    ASSERT_TRUE(third.Send("b"));
    EXPECT_TRUE(WaitUntil([&] { return sink.Bytes() == "ab"; }, 5000));
    EXPECT_NE(sink.Connection(), firstConnection);
    // A late reply to the first host's bytes is not handed to the new host.
    EXPECT_EQ(link.Send("late;", err, firstConnection), CEmulatorLink::SendResult::NoClient);
    EXPECT_EQ(link.Send("';", err, sink.Connection()), CEmulatorLink::SendResult::Sent);
    EXPECT_TRUE(third.ReadUntil("';", 5000));
    EXPECT_EQ(third.Take(), "';");
}

TEST(CEmulatorLink, RepliesToAGoneHostAreHarmless) {
    RecordingSink sink;
    CEmulatorLink link(sink);
    const int port = testkit::FreeTcpPort();
    int err = 0;
    ASSERT_TRUE(link.StartTcp(port, err));
    EXPECT_EQ(link.Send("';", err), CEmulatorLink::SendResult::NoClient);
    {
        testkit::TcpConn host;
        ASSERT_TRUE(host.Connect(port));
        ASSERT_TRUE(host.Send("x"));
        ASSERT_TRUE(WaitUntil([&] { return sink.Bytes() == "x"; }, 5000));
    }
    // Writing after the host closed would raise SIGPIPE and end this process without
    // MSG_NOSIGNAL; each write must come back, whatever it reports.
    int notSent = 0;
    for (int i = 0; i < 200; ++i) {
        if (link.Send(std::string(1000, 'x') + ";", err) != CEmulatorLink::SendResult::Sent) ++notSent;
    }
    EXPECT_GT(notSent, 0);
    EXPECT_TRUE(WaitUntil([&] { return link.Send("';", err) == CEmulatorLink::SendResult::NoClient; }, 5000));
}

TEST(CEmulatorLink, PortInUseIsReportedOnceAndRetried) {
    RecordingSink sink;
    CEmulatorLink link(sink);
    auto blocker = std::make_unique<testkit::TcpListener>();
    ASSERT_TRUE(blocker->Listen(0));
    const int port = blocker->Port();
    int err = 0;
    ASSERT_TRUE(link.StartTcp(port, err));
    ASSERT_TRUE(WaitUntil([&] { return !sink.Errors().empty(); }, 5000));
    EXPECT_EQ(sink.Errors()[0].first, LinkError::Socket);
    EXPECT_EQ(sink.Errors()[0].second, EADDRINUSE);
    blocker.reset();
    testkit::TcpConn host;
    ASSERT_TRUE(host.Connect(port, 10000));
    ASSERT_TRUE(host.Send("z"));
    EXPECT_TRUE(WaitUntil([&] { return sink.Bytes() == "z"; }, 5000));
    EXPECT_EQ(sink.Errors().size(), 1u);
}

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("ZEVO_PORTS");
        hadOld = old != nullptr;
        if (old) saved = old;
        ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadOld) ::setenv("ZEVO_PORTS", saved.c_str(), 1); else ::unsetenv("ZEVO_PORTS");
    }
    testkit::TempDir ports;
    bool hadOld = false;
    std::string saved;
};

TEST_F(SerialLinkTest, CarriesBytesBothWays) {
    testkit::PtyPair pty;
    ASSERT_TRUE(pty.LinkAs(ports.Path(), "COM25"));
    RecordingSink sink;
    CEmulatorLink link(sink);
    int err = 0;
    ASSERT_TRUE(link.StartSerial("COM25", err)) << err;
    ASSERT_TRUE(pty.Write("$';\r\n"));
    EXPECT_TRUE(WaitUntil([&] { return sink.Bytes() == "$';\r\n"; }, 5000));
    EXPECT_EQ(link.Send(".;", err), CEmulatorLink::SendResult::Sent);
    EXPECT_TRUE(pty.ReadUntil(".;", 5000));
    // The port is held: nobody else can open it while the link runs.
    platform::SerialPort other;
    EXPECT_FALSE(other.Open("COM25", platform::SerialSettings{}, &err));
    EXPECT_EQ(err, EBUSY);
}

TEST_F(SerialLinkTest, MissingPortIsRefused) {
    RecordingSink sink;
    CEmulatorLink link(sink);
    int err = 0;
    ASSERT_EQ(::symlink("/nonexistent/tty", ports.File("COM3").c_str()), 0);
    EXPECT_FALSE(link.StartSerial("COM3", err));
    EXPECT_EQ(err, ENOENT);
}

TEST_F(SerialLinkTest, HungUpLineIsReportedOnceAndStopEndsTheReader) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    ASSERT_EQ(::symlink(name, ports.File("COM4").c_str()), 0);
    RecordingSink sink;
    CEmulatorLink link(sink);
    int err = 0;
    ASSERT_TRUE(link.StartSerial("COM4", err)) << err;
    ::close(master);   // the far end goes: every read now fails at once
    ASSERT_TRUE(WaitUntil([&] { return !sink.Errors().empty(); }, 5000));
    EXPECT_EQ(sink.Errors()[0].first, LinkError::Serial);
    EXPECT_EQ(sink.Errors()[0].second, EIO);
    link.Stop();   // returns although the reader is backing off
    EXPECT_EQ(sink.Errors().size(), 1u);
}

}  // namespace
