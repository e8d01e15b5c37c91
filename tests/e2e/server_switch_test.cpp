// The real zevo-server driving the real zevo-emulator over TCP. The test sits on the wire
// between them (the server's switch address is the test's port), forwards every byte both
// ways and, between the server's commands, asks the Emulator for its relay report: a second
// path that shows what the box really switched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/SwitchTap.h"
#include "tests/e2e/harness/Testkit.h"

using testkit::KeyboardTurn;
using testkit::Keys;
using testkit::Process;
using testkit::Shell;

namespace {

constexpr int kStartMs = 10000;
constexpr int kStepMs = 15000;

class ServerSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        m_emuPort = testkit::FreeTcpPort();
        ASSERT_TRUE(m_tap.Listen());
        m_udpPort = testkit::FreeUdpPort();
        StartEmulator();
        const std::string file = m_home.Write("station.zevo", R"({
  "TCPPort": )" + std::to_string(testkit::FreeTcpPort()) + R"(,
  "UDPPort": )" + std::to_string(m_udpPort) + R"(,
  "UseN1MMLogger": true,
  "StartZEVORotator": false,
  "Antennas": [
    {"ID": 1, "ShortName": "Yagi", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
      "Stations": [{"Station": 1, "Radio": 1, "Relays": [1, 2]}]}]},
    {"ID": 2, "ShortName": "Dipole", "Control": [{"LowerFrequency": 7000, "UpperFrequency": 7300,
      "Stations": [{"Station": 1, "Radio": 1, "Relays": [5]}]}]}
  ],
  "Radios": [{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}]}],
  "Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" +
                                                        std::to_string(m_tap.Port()) + R"(}],
  "N1MMLogger": [{"Address": "127.0.0.1", "Station": 1}]
}
)");
        m_linkName = "127.0.0.1:" + std::to_string(m_tap.Port());
        m_server = Process::Start("zevo-server", {file},
                                  {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                   "XDG_RUNTIME_DIR=" + m_home.Path()},
                                  m_home.Path());
        ASSERT_NE(m_server, nullptr);
        ASSERT_TRUE(m_server->WaitForOutput("lines from configuration file", kStartMs)) << m_server->Output();
        ASSERT_TRUE(Attach());
    }

    void StartEmulator() {
        m_emulator = Process::Start("zevo-emulator", {"--start", "tcp:" + std::to_string(m_emuPort)},
                                    {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg")});
        ASSERT_NE(m_emulator, nullptr);
    }

    // Takes the server's (re)connection and joins it to the Emulator.
    bool Attach() { return m_tap.Attach(m_emuPort, kStepMs); }
    bool Pump(int ms) { return m_tap.Pump(ms); }
    // Pumps until the server's output holds text (count times).
    bool PumpUntilLogged(const std::string& text, int count = 1) {
        for (int i = 0; i < kStepMs / 20; ++i) {
            if (m_server->CountOutput(text) >= count) return true;
            if (!Pump(20)) return false;
        }
        return m_server->CountOutput(text) >= count;
    }
    bool ReadRelays(uint64_t& relays) { return m_tap.ReadRelays(relays, kStepMs); }
    uint64_t RelaysOnceSettled(uint64_t expected) { return m_tap.RelaysOnceSettled(expected, kStepMs); }

    // The server's main window, "" while it has none.
    std::string Window() {
        return testkit::WaitForWindow(m_server->Pid(), kStartMs);
    }
    // Picks the File menu item counted from the bottom (1 Exit, 2 Restart, 3 Stop/Start
    // Switches, 4 Save Switch Data, 5 Reset Switches), pumping the wire meanwhile.
    void FileMenuFromBottom(const std::string& window, int up) {
        std::string keys = "alt+f";
        for (int i = 0; i < up; ++i) keys += " Up";
        keys += " Return";
        Keys(window, keys);
    }

    testkit::TempDir m_home;
    testkit::SwitchTap m_tap;
    int m_emuPort = 0;
    int m_udpPort = 0;
    std::string m_linkName;
    std::unique_ptr<Process> m_emulator;
    std::unique_ptr<Process> m_server;
};

constexpr uint64_t kYagiRelays = (uint64_t(1) << 1) | (uint64_t(1) << 2);

TEST_F(ServerSwitch, FrequencyChangeSwitchesTheBoxAndSurvivesTheBoxGoingAway) {
    const std::string operational = "Switch 1 port " + m_linkName + " is operational";
    ASSERT_TRUE(PumpUntilLogged(operational)) << m_server->Output();
    uint64_t relays = ~uint64_t(0);
    ASSERT_TRUE(ReadRelays(relays));
    EXPECT_EQ(relays, 0u);

    // N1MM Logger puts station 1 radio 1 on 20 m: the Yagi and its relays 1 and 2.
    testkit::UdpSocket logger;
    ASSERT_TRUE(logger.Bind());
    ASSERT_TRUE(logger.SendTo(m_udpPort, "<RadioInfo><RadioNr>1</RadioNr><Freq>1402500</Freq></RadioInfo>"));
    ASSERT_TRUE(PumpUntilLogged("Station 1 Radio 1 - TX 1 RX 1")) << m_server->Output();
    EXPECT_EQ(RelaysOnceSettled(kYagiRelays), kYagiRelays) << m_tap.Commands();

    // The box goes away and comes back: one loss line, a new configuration, the same relays.
    m_emulator->Kill();
    for (int i = 0; i < 100 && Pump(20);) ++i;
    m_tap.CloseLinks();
    StartEmulator();
    ASSERT_TRUE(Attach());
    ASSERT_TRUE(PumpUntilLogged(operational, 2)) << m_server->Output();
    EXPECT_EQ(m_server->CountOutput("Switch 1 port " + m_linkName + " is not connected"), 1);
    EXPECT_EQ(RelaysOnceSettled(kYagiRelays), kYagiRelays) << m_tap.Commands();
}

TEST_F(ServerSwitch, MenuStopsAndStartsTheSwitchesAndSavesTheirData) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
    const std::string operational = "Switch 1 port " + m_linkName + " is operational";
    ASSERT_TRUE(PumpUntilLogged(operational)) << m_server->Output();
    const std::string window = Window();
    ASSERT_FALSE(window.empty());
    {
        KeyboardTurn turn;
        FileMenuFromBottom(window, 3);   // Stop Switches
        ASSERT_TRUE(PumpUntilLogged("Switch 1 port " + m_linkName + " is deactivated")) << m_server->Output();
        for (int i = 0; i < 50; ++i) Pump(20);   // the menu is rebuilt with the new item
        FileMenuFromBottom(window, 3);   // now Start Switches
        ASSERT_TRUE(PumpUntilLogged(operational, 2)) << m_server->Output();
    }
    // The Emulator does not answer memory reads: the save still finishes, with the line that
    // says so.
    const std::string dump = m_home.File("switches.txt");
    {
        KeyboardTurn turn;
        FileMenuFromBottom(window, 4);   // Save Switch Data
        for (int i = 0; i < 50; ++i) Pump(20);
        Shell("xdotool key --delay 50 ctrl+a");
        Shell("xdotool type --delay 20 " + dump);
        Shell("xdotool key Return");
        ASSERT_TRUE(PumpUntilLogged("Switch dump completed")) << m_server->Output();
    }
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Unable to collect data for switch 1\n\n");
    EXPECT_EQ(m_server->CountOutput("Unable to collect data for switch 1"), 1);
}

}  // namespace
