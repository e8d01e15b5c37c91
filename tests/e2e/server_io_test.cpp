// The server's network inputs as its peers meet them: operator clients on the client port and
// N1MM Logger datagrams on the UDP port. Runs under an X display (the suite's Xvfb).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::TempDir;

constexpr int kStartMs = 20000;

class ServerIO : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
        m_tcpPort = testkit::FreeTcpPort();
        m_udpPort = testkit::FreeUdpPort();
        const std::string file = m_home.Write("station.zevo", R"({
  "TCPPort": )" + std::to_string(m_tcpPort) + R"(,
  "UDPPort": )" + std::to_string(m_udpPort) + R"(,
  "UseN1MMLogger": true,
  "StartZEVORotator": false,
  "Radios": [{"Station": 1, "Radio": 1}],
  "N1MMLogger": [{"Address": "127.0.0.1", "Station": 1}]
}
)");
        m_server = Process::Start("zevo-server", {file},
                                  {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                   "XDG_RUNTIME_DIR=" + m_home.Path()},
                                  m_home.Path());
        ASSERT_NE(m_server, nullptr);
        ASSERT_TRUE(m_server->WaitForOutput("lines from configuration file", kStartMs))
            << m_server->Output();
    }

    TempDir m_home;
    int m_tcpPort = 0;
    int m_udpPort = 0;
    std::unique_ptr<Process> m_server;
};

TEST_F(ServerIO, ClientsAreLoggedWhenTheyComeAndGo) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        testkit::TcpConn client;
        ASSERT_TRUE(client.Connect(m_tcpPort, kStartMs)) << m_server->Output();
        ASSERT_TRUE(client.Send("{\"Message\": "));
        client.Close();
        // Each connection gets its own pair of lines; a closed client leaves nothing behind.
        for (int i = 0; i < 200 && m_server->CountOutput("Disconnect from node 127.0.0.1") < round; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        EXPECT_EQ(round, m_server->CountOutput("Connection from node 127.0.0.1")) << m_server->Output();
        EXPECT_EQ(round, m_server->CountOutput("Disconnect from node 127.0.0.1")) << m_server->Output();
    }
    EXPECT_TRUE(m_server->Running());
}

TEST_F(ServerIO, N1MMLoggerDatagramsAreRead) {
    testkit::UdpSocket logger;
    ASSERT_TRUE(logger.Bind());
    struct Case {
        std::string datagram;
        std::string line;   // what the server says about it
    };
    const Case cases[] = {
        {"<RadioInfo><RadioNr>3</RadioNr><Freq>1402500</Freq></RadioInfo>",
         "No station maps to address 127.0.0.1 radio 3"},
        {"<RadioInfo><Freq>1402500</Freq></RadioInfo>", "N1MM Logger message had no radio number"},
        {std::string(1024, 'x'), "Received long UDP message - ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The server's listener may not be up the instant the file is read: send until heard.
        bool heard = false;
        for (int i = 0; i < 100 && !heard; ++i) {
            ASSERT_TRUE(logger.SendTo(m_udpPort, c.datagram));
            heard = m_server->WaitForOutput(c.line, 200);
        }
        EXPECT_TRUE(heard) << m_server->Output();
    }
    EXPECT_TRUE(m_server->Running());
}

}  // namespace
