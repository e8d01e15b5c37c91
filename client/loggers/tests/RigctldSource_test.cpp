// The rigctld links against a fake daemon on loopback: the reply lines they accept, an
// unreadable reply logged once, a daemon that goes away, and one that answers too slowly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "client/loggers/RigctldSource.h"
#include "client/core/tests/ClientTestSupport.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

TEST(RigctldSource, ParsesFrequencyLines) {
    const struct {
        const char* line;
        bool ok;
        int64_t hz;
    } cases[] = {
        {"14250000", true, 14250000}, {"14250000.000000", true, 14250000},
        {"7050000\r", true, 7050000}, {"RPRT -1", false, 0},
        {"", false, 0},               {"14250000 Hz", false, 0},
        {"-5", false, 0},             {"99999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int64_t hz = -1;
        EXPECT_EQ(RigctldSource::ParseFrequency(c.line, hz), c.ok);
        if (c.ok) {
            EXPECT_EQ(hz, c.hz);
        }
    }
}

// Answers each "f" with the next reply of a script on one accepted connection.
void Serve(testkit::TcpListener& listener, std::vector<std::string> replies) {
    auto conn = listener.Accept(5000);
    if (!conn) return;
    for (const std::string& reply : replies) {
        if (!conn->ReadUntil("f\n", 5000)) return;
        conn->Take();
        conn->Send(reply);
    }
}

TEST(RigctldSource, ReadsAndReportsUnreadableRepliesOnce) {
    testkit::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    std::thread daemon(Serve, std::ref(listener),
                       std::vector<std::string>{"14250999\n", "RPRT -11\n", "7000000\n"});
    RigctldSource source("127.0.0.1:" + std::to_string(listener.Port()), "127.0.0.1:1");
    ClientLogCapture log;
    // The reader links the rig in the background; the calls only look at what it found.
    EXPECT_FALSE(source.Connect(0));
    int64_t hz = 0;
    ASSERT_TRUE(testkit::WaitUntil([&] { return source.Connect(0); }, 5000));
    // The error report closes the link; the next connection is not answered.
    EXPECT_TRUE(testkit::WaitUntil([&] { return !source.ReadFrequency(0, hz); }, 5000));
    EXPECT_EQ(hz, 14250999);
    daemon.join();
    EXPECT_FALSE(source.ReadFrequency(0, hz));
    const std::string expected = "Unreadable reply from rigctld at 127.0.0.1:" +
                                 std::to_string(listener.Port()) + ": RPRT -11";
    EXPECT_EQ(log.lines, std::vector<std::string>{expected});
    // Nothing listens on the second rig's port.
    EXPECT_FALSE(source.Connect(1));
    EXPECT_FALSE(testkit::WaitUntil([&] { return source.Connect(1); }, 500));
    EXPECT_FALSE(source.ReadFrequency(1, hz));
    RigctldSource bad("no port", "127.0.0.1:99999");
    EXPECT_FALSE(bad.Connect(0));
    EXPECT_FALSE(bad.Connect(0));
    EXPECT_FALSE(bad.Connect(1));
    EXPECT_EQ(log.Count("rigctld address \"no port\" is not host:port"), 1);
    EXPECT_EQ(log.Count("rigctld address \"127.0.0.1:99999\" is not host:port"), 1);
}

TEST(RigctldReply, IsReadWhicheverWayItsBytesArrive) {
    const struct {
        std::vector<std::string> pieces;
        RigctldReply::State state;
        int64_t hz;
    } cases[] = {
        {{"14250000\n"}, RigctldReply::State::Frequency, 14250000},
        {{"142", "50", "000.5\r", "\nRPRT 0\n"}, RigctldReply::State::Frequency, 14250000},
        {{"1425", "0000"}, RigctldReply::State::More, 0},
        {{"RPRT -1", "\n14250000\n"}, RigctldReply::State::Unreadable, 0},
        {{std::string(RigctldReply::kMaxReply, '1')}, RigctldReply::State::More, 0},
        {{std::string(RigctldReply::kMaxReply, '1'), "1"}, RigctldReply::State::Unreadable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces.front());
        RigctldReply reply;
        for (const std::string& piece : c.pieces) reply.Take(piece.data(), piece.size());
        EXPECT_EQ(reply.Current(), c.state);
        if (c.state == RigctldReply::State::Frequency) {
            EXPECT_EQ(reply.Hz(), c.hz);
        }
    }
}

// A daemon that answers "f" one byte at a time, never ending the line: the whole reply has one
// deadline, however often a byte arrives, and no call of the source waits for it.
TEST(RigctldSource, ASlowReplyHasOneDeadlineAndNothingWaitsForIt) {
    testkit::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    std::atomic<bool> done{false};
    std::atomic<int64_t> heldMs{0};
    std::thread daemon([&] {
        auto conn = listener.Accept(5000);
        if (!conn || !conn->ReadUntil("f\n", 5000)) return;
        const int64_t start = RigctldSource::NowMs();
        for (int i = 0; i < 100 && !done && !conn->PeerClosed(); ++i) {
            conn->Send("1");
            conn->ReadSome(100);
        }
        heldMs = RigctldSource::NowMs() - start;
    });
    RigctldSource source("127.0.0.1:" + std::to_string(listener.Port()), "127.0.0.1:1");
    ClientLogCapture log;
    int64_t slowest = 0;
    int64_t hz = 0;
    const int64_t until = RigctldSource::NowMs() + 4000;
    while (RigctldSource::NowMs() < until) {
        const int64_t before = RigctldSource::NowMs();
        EXPECT_FALSE(source.Connect(0));
        EXPECT_FALSE(source.ReadFrequency(0, hz));
        slowest = std::max(slowest, RigctldSource::NowMs() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done = true;
    daemon.join();
    EXPECT_LT(slowest, 250);
    // The reader gave up on the reply at its deadline and closed the link.
    EXPECT_GE(heldMs, RigctldSource::kReplyMs - 200);
    EXPECT_LT(heldMs, RigctldSource::kReplyMs + 1000);
    EXPECT_EQ(log.CountStartingWith("No whole reply from rigctld at 127.0.0.1:" +
                                    std::to_string(listener.Port()) + " in time: 11"), 1)
        << testing::PrintToString(log.lines);
}

}  // namespace
