// The server and ZEVO Rotator together: the real zevo-server with a serial rotator in its
// configuration finds nothing on port 13020, starts the real zevo-rotator from beside itself,
// connects and configures it; the rotator's controller (a Yaesu) is played on a pty pair named
// through ZEVO_PORTS, and a PLIX client turns and stops it and sees its position. The rotator
// program outlives the server without holding its output. Runs under an X display (the
// suite's Xvfb); uses the fixed port 13020.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::PtyPair;
using testkit::TempDir;

constexpr int kRotatorPort = 13020;
constexpr int kStartMs = 20000;
constexpr int kReplyMs = 10000;

std::string StationConfig(int tcpPort, bool startRotator) {
    return R"({
  "TCPPort": )" + std::to_string(tcpPort) + R"(,
  "StartZEVORotator": )" + (startRotator ? "true" : "false") + R"(,
  "Antennas": [
    {"ID": 1, "ShortName": "YAGI", "Rotator": 7, "Control": [{"LowerFrequency": 14000,
     "UpperFrequency": 14350, "Stations": [{"Station": 1, "Radio": 1}]}]}
  ],
  "Radios": [{"Station": 1, "Radio": 1}],
  "Rotators": [{"ID": 7, "ShortName": "TWR", "HasStop": true, "Control": "Serial", "Model": "Yaesu",
                "CommPort": "COM7", "Poll": 300}]
}
)";
}

std::string Envelope(const std::string& name, int sequence, const std::string& parameters) {
    return "{ \"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\": 1, \"Parameters\" : " + parameters + " }";
}

// Something accepts connections on the port.
bool Listening(int port) {
    testkit::TcpConn probe;
    return probe.Connect(port, 200);
}

class ServerRotator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
        ASSERT_FALSE(Listening(kRotatorPort)) << "another program holds port 13020";
        m_ports = m_home.Path() + "/ports";
        ASSERT_TRUE(m_yaesu.Ok());
        ASSERT_TRUE(m_yaesu.LinkAs(m_ports, "COM7"));
    }
    void StartServer(bool startRotator) {
        m_tcpPort = testkit::FreeTcpPort();
        const std::string file = m_home.Write("station.zevo", StationConfig(m_tcpPort, startRotator));
        m_server = Process::Start("zevo-server", {file},
                                  {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                   "XDG_RUNTIME_DIR=" + m_home.Path(), "ZEVO_PORTS=" + m_ports},
                                  m_home.Path());
        ASSERT_NE(m_server, nullptr);
    }
    void TearDown() override {
        if (!m_server) return;
        if (!m_stoppedByTest) {
            EXPECT_TRUE(m_server->Running()) << m_server->Output();
        }
        m_server->Stop();   // ends the server's process group, the rotator program with it
        m_server.reset();
        bool freed = false;
        for (int i = 0; i < 50 && !freed; ++i) {
            freed = !Listening(kRotatorPort);
            if (!freed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(freed) << "a rotator program was left listening on 13020";
    }

    TempDir m_home;
    std::string m_ports;
    PtyPair m_yaesu;
    int m_tcpPort = 0;
    std::unique_ptr<Process> m_server;
    bool m_stoppedByTest = false;
};

TEST_F(ServerRotator, StartsTheRotatorProgramAndTurnsTheControllerForAClient) {
    StartServer(true);
    ASSERT_NE(m_server, nullptr);
    // The program is started, accepts the server and answers its VERSION.
    ASSERT_TRUE(m_server->WaitForOutput("ZEVO Rotator Version 1.02", kStartMs)) << m_server->Output();
    EXPECT_EQ(testkit::CountInGroup(m_server->Pid(), "zevo-rotator"), 1) << "started once, by the server";
    // Its lines stay in its own window.
    EXPECT_EQ(m_server->CountOutput("Starting ZEVO rotator"), 0) << m_server->Output();
    EXPECT_EQ(m_server->CountOutput("TCP rotator connect failed"), 0) << m_server->Output();
    EXPECT_EQ(m_server->CountOutput("Unable to start ZEVO Rotator"), 0) << m_server->Output();

    // The CONFIGURE reached it: the controller is polled.
    ASSERT_TRUE(m_yaesu.ReadUntil("C\r", kReplyMs)) << m_server->Output();

    testkit::TcpConn client;
    ASSERT_TRUE(client.Connect(m_tcpPort, kStartMs));
    ASSERT_TRUE(client.Send(Envelope("Hello", 1,
                                     R"({ "Protocol" : "PLIX", "Name" : "e2e", "Bidirectional" : true,
                                          "Radios" : [ { "Station" : 1, "Radio" : 1 } ],
                                          "Rows" : 1, "Columns" : 1 })")));
    ASSERT_TRUE(client.ReadUntil("\"Rotators\"", kReplyMs)) << client.Received();

    // The controller's reading comes back to the client as a Rotation.
    ASSERT_TRUE(m_yaesu.Write("+0123\r"));
    ASSERT_TRUE(client.ReadUntil("\"Position\" : 123", kReplyMs)) << client.Received() << m_server->Output();

    // A Direction for the rotator turns the controller; a stop stops it.
    m_yaesu.Take();
    ASSERT_TRUE(client.Send(Envelope("Direction", 2, R"({ "Rotator" : 7, "Direction" : 270 })")));
    ASSERT_TRUE(m_yaesu.ReadUntil("M270\r", kReplyMs)) << m_server->Output();
    ASSERT_TRUE(client.Send(Envelope("Direction", 3, R"({ "Antenna" : 1, "Stop" : true })")));
    ASSERT_TRUE(m_yaesu.ReadUntil("S\r", kReplyMs)) << m_server->Output();

    // A Direction without a direction is refused with its line and turns nothing.
    ASSERT_TRUE(client.Send(Envelope("Direction", 4, R"({ "Rotator" : 7 })")));
    ASSERT_TRUE(m_server->WaitForOutput("Direction command had no direction or stop", kReplyMs))
        << m_server->Output();
}

}  // namespace

namespace {

TEST_F(ServerRotator, WithoutStartZEVORotatorItOnlyRetries) {
    StartServer(false);
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_server->WaitForOutput("TCP rotator connect failed for 127.0.0.1. Retrying...", kStartMs))
        << m_server->Output();
    EXPECT_FALSE(Listening(kRotatorPort)) << "no rotator program was started";
    EXPECT_EQ(testkit::CountInGroup(m_server->Pid(), "zevo-rotator"), 0) << m_server->Output();
}

// The rotator program lives on when the server ends, as it should, but holds none of the
// server's descriptors: a pipe that reads the server's output (zevo-server station.zevo 2>&1 |
// head) ends with the server.
TEST_F(ServerRotator, TheRotatorProgramDoesNotHoldTheServersOutput) {
    StartServer(true);
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_server->WaitForOutput("ZEVO Rotator Version 1.02", kStartMs)) << m_server->Output();
    ASSERT_EQ(testkit::CountInGroup(m_server->Pid(), "zevo-rotator"), 1);
    m_stoppedByTest = true;
    EXPECT_EQ(m_server->StopAlone(kStartMs), 0) << m_server->Output();
    EXPECT_TRUE(m_server->WaitOutputEnd(5000)) << "something the server started holds its output";
    EXPECT_EQ(testkit::CountInGroup(m_server->Pid(), "zevo-rotator"), 1) << "the rotator program lives on";
}

}  // namespace
