// The example stations as the real server reads them. The two-position example (a switch box on
// COM3, a serial rotator on COM5 through ZEVO Rotator, which the server starts) loads without an
// error line, opens both serial ports and reaches the rotator program; the demo's station loads
// without an error line too. Serial ports are pty pairs named by ZEVO_PORTS. Needs an X display
// (the suite's Xvfb); uses the rotator program's fixed port 13020.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/e2e/harness/TextFile.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::PtyPair;
using testkit::TempDir;

constexpr int kWaitMs = 20000;

// Lines that a clean start never shows.
const char* const kErrorLines[] = {
    "Configuration errors prevent startup", "Configuration file is empty or unreadable",
    "JSON: ", "unknown item", "Unable to", "cannot", "must ", "not ", "nonexist", "unknown",
    "Error", "error", "failed",
};

bool Listening(int port) {
    testkit::TcpConn probe;
    return probe.Connect(port, 200);
}

class Examples : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
        // (The rotator program of the test before goes with its server's process group; on a
        // loaded machine that may take a moment.)
        ASSERT_TRUE(testkit::WaitUntil([] { return !Listening(13020); }, 5000)) << "another program holds port 13020";
        m_ports = m_home.File("ports");
    }
    void TearDown() override {
        if (m_server) m_server->Stop();   // its process group: the rotator program with it
    }
    // Starts the server on a copy of the example with a free client port.
    void Start(const std::string& example) {
        std::string text = testkit::ReadFile(testkit::SourcePath("examples/" + example));
        ASSERT_TRUE(testkit::ReplaceOnce(text, "\"TCPPort\": 12059",
                                         "\"TCPPort\": " + std::to_string(testkit::FreeTcpPort())));
        testkit::ReplaceOnce(text, "\"UDPPort\": 12060",
                             "\"UDPPort\": " + std::to_string(testkit::FreeUdpPort()));
        const std::string file = m_home.Write(example, text);
        m_server = Process::Start("zevo-server", {file},
                                  {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                   "XDG_RUNTIME_DIR=" + m_home.Path(), "ZEVO_PORTS=" + m_ports},
                                  m_home.Path());
        ASSERT_NE(m_server, nullptr);
        ASSERT_TRUE(m_server->WaitForOutput("lines from configuration file", kWaitMs))
            << m_server->Output();
    }
    // The programs' own log lines, which begin with their time stamp; the toolkit's diagnostics
    // ("(program:pid): Gtk-WARNING **: ...", about its own layout) are not the station's errors.
    void ExpectNoErrorLine() {
        const std::string output = m_server->Output();
        std::size_t start = 0;
        while (start < output.size()) {
            std::size_t end = output.find('\n', start);
            if (end == std::string::npos) end = output.size();
            const std::string line = output.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line[0] == '(') continue;
            for (const char* error : kErrorLines) {
                EXPECT_EQ(line.find(error), std::string::npos) << error << "\n" << output;
            }
        }
    }

    TempDir m_home;
    std::string m_ports;
    std::unique_ptr<Process> m_server;
};

TEST_F(Examples, TheTwoPositionStationOpensItsSwitchBoxAndItsRotator) {
    PtyPair box, yaesu;
    ASSERT_TRUE(box.Ok() && yaesu.Ok());
    ASSERT_TRUE(box.LinkAs(m_ports, "COM3"));
    ASSERT_TRUE(yaesu.LinkAs(m_ports, "COM5"));
    ASSERT_NO_FATAL_FAILURE(Start("two-position.zevo"));
    // The server started ZEVO Rotator, which opened COM5; the server talks to the box on COM3.
    EXPECT_TRUE(m_server->WaitForOutput("ZEVO Rotator Version", kWaitMs)) << m_server->Output();
    EXPECT_FALSE(box.ReadSome(kWaitMs).empty()) << "the server sent nothing to the switch box";
    EXPECT_FALSE(yaesu.ReadSome(kWaitMs).empty()) << "the rotator program never polled COM5";
    EXPECT_EQ(m_server->CountOutput("D E M O"), 0) << m_server->Output();
    ExpectNoErrorLine();
    EXPECT_TRUE(m_server->Running());
}

TEST_F(Examples, TheDemoStationLoadsClean) {
    ASSERT_NO_FATAL_FAILURE(Start("station.zevo"));
    // Its switch box is the Emulator, which is not running here: the link retries quietly.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (const char* line : {"Configuration errors prevent startup", "JSON: ", "unknown item"}) {
        EXPECT_EQ(m_server->CountOutput(line), 0) << line << "\n" << m_server->Output();
    }
    EXPECT_TRUE(m_server->Running());
}

}  // namespace
