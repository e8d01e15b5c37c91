// The rigctld links against a fake daemon on loopback: the reply lines they accept, an
// unreadable reply logged once, and a daemon that goes away.
#include <gtest/gtest.h>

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
    EXPECT_TRUE(source.Connect(0));
    int64_t hz = 0;
    EXPECT_FALSE(source.ReadFrequency(0, hz));   // the error report closes the link
    EXPECT_FALSE(source.ReadFrequency(0, hz));
    daemon.join();
    const std::string expected = "Unreadable reply from rigctld at 127.0.0.1:" +
                                 std::to_string(listener.Port()) + ": RPRT -11";
    EXPECT_EQ(log.lines, std::vector<std::string>{expected});
    // Nothing listens on the second rig's port.
    EXPECT_FALSE(source.Connect(1));
    EXPECT_FALSE(source.ReadFrequency(1, hz));
    RigctldSource bad("no port", "127.0.0.1:99999");
    EXPECT_FALSE(bad.Connect(0));
    EXPECT_FALSE(bad.Connect(0));
    EXPECT_FALSE(bad.Connect(1));
    EXPECT_EQ(log.Count("rigctld address \"no port\" is not host:port"), 1);
    EXPECT_EQ(log.Count("rigctld address \"127.0.0.1:99999\" is not host:port"), 1);
}

}  // namespace
