// ZEVO Client between N1MM Logger and ZEVO Server: the client runs an N1MM Logger interface
// for station 1's two radios and an antenna selector that follows the logger's focus; the real
// server runs the example station (without its switch box). "<RadioInfo>" datagrams for the two
// radios move the selector's focus and the server's antenna selection for the radio that moved.
// The selector is read through its window messages on a session bus of the test's own.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/harness/SessionBus.h"
#include "tests/e2e/harness/TextFile.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;

constexpr int kWaitMs = 20000;

// N1MM Logger's "<RadioInfo>" for a radio of station 1 whose entry window has the focus.
std::string RadioInfo(int radioNr, int kHz, int focusEntry) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RadioInfo>\r\n"
           "<StationName>OH2-PC1</StationName>\r\n<RadioNr>" + std::to_string(radioNr) +
           "</RadioNr>\r\n<Freq>" + std::to_string(kHz * 100) + "</Freq>\r\n<TXFreq>" +
           std::to_string(kHz * 100) + "</TXFreq>\r\n<Mode>CW</Mode>\r\n<FocusEntry>" +
           std::to_string(focusEntry) + "</FocusEntry>\r\n<FocusRadioNr>" +
           std::to_string(radioNr) + "</FocusRadioNr>\r\n<Antenna>1</Antenna>\r\n</RadioInfo>";
}

class ClientN1mmServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
        port = testkit::FreeTcpPort();
        std::string text = testkit::ReadFile(testkit::SourcePath("examples/station.zevo"));
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(testkit::ReplaceOnce(text, "\"TCPPort\": 12059",
                                         "\"TCPPort\": " + std::to_string(port)));
        ASSERT_TRUE(testkit::ReplaceOnce(text, "\"UDPPort\": 12060",
                                         "\"UDPPort\": " + std::to_string(testkit::FreeUdpPort())));
        // Demo mode: no switch box.
        const auto switches = text.find(",\n  \"Switches\"");
        ASSERT_NE(switches, std::string::npos);
        text.erase(switches, text.find('\n', switches + 2) - switches);
        config = dir.Write("station.zevo", text);
        mkdir(dir.File("run").c_str(), 0700);
        status = testkit::FreeUdpPort();
        dir.Write("cfg/tolv_zc.ini",
                  "[configurable]\n[configurable/0]\nid=1\ntype=1\nname=Server Connection\n"
                  "addr=127.0.0.1\nport=" + std::to_string(port) +
                      "\n[configurable/1]\nid=2\ntype=2\nname=N1MM\nuse_2=1\nstatusport=" +
                      std::to_string(status) + "\nrotatorport=" +
                      std::to_string(testkit::FreeUdpPort()) +
                      "\n[configurable/2]\nid=3\ntype=6\nname=Selector\nshowfocus=1\nrows=4\n"
                      "columns=6\nshowtxrxstate=1\n");
        ASSERT_TRUE(peer.Bind());
        if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon cannot start";
    }
    std::vector<std::string> Env() const {
        return {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg"),
                "XDG_RUNTIME_DIR=" + dir.File("run"), "NO_AT_BRIDGE=1",
                "DBUS_SESSION_BUS_ADDRESS=" + bus.Address()};
    }
    // The station/radio whose buttons the selector shows (WM_APP+1, operations 1 and 2).
    std::string Shown() const {
        const std::string path = "/org/zevo/Client/window/3";
        return bus.Call(path, "org.zevo.Window.SendMessage", "32769 1 0") + " " +
               bus.Call(path, "org.zevo.Window.SendMessage", "32769 2 0");
    }
    bool WaitForShown(const std::string& shown) const {
        return testkit::WaitUntil([&] { return Shown() == shown; }, kWaitMs);
    }

    testkit::TempDir dir;
    int port = 0;
    int status = 0;
    std::string config;
    testkit::UdpSocket peer;
    testkit::SessionBus bus;
};

TEST_F(ClientN1mmServer, RadioInfoMovesTheFocusAndTheSelectionOfTheRadioThatMoved) {
    auto server = Process::Start("zevo-server", {config}, Env(), dir.Path());
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->WaitForOutput("D E M O   M O D E", kWaitMs)) << server->Output();
    auto client = Process::Start("zevo-client", {"--verbose"}, Env(), dir.Path());
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->WaitForOutput("Server message Rotators to 1 subscribers", kWaitMs))
        << client->Output() << "\n--- server ---\n" << server->Output();

    // Radio 1 on 20 m with the focus, then radio 2 on 15 m with the focus: the selector shows
    // the buttons of the radio that has the focus.
    ASSERT_TRUE(peer.SendTo(status, RadioInfo(1, 14025, 1001)));
    ASSERT_TRUE(server->WaitForOutput("Station 1 Radio 1 - TX ", kWaitMs)) << server->Output();
    EXPECT_TRUE(WaitForShown("(1,) (1,)")) << Shown() << client->Output();
    ASSERT_TRUE(peer.SendTo(status, RadioInfo(2, 21200, 1002)));
    ASSERT_TRUE(server->WaitForOutput("Station 1 Radio 2 - TX ", kWaitMs)) << server->Output();
    EXPECT_TRUE(WaitForShown("(1,) (2,)")) << Shown() << client->Output();
    // Both radios' buttons reach the selector.
    ASSERT_TRUE(testkit::WaitUntil(
        [&] { return client->CountOutput("Server message Configuration to 1 subscribers") >= 2; },
        kWaitMs))
        << client->Output();

    // Radio 1 moves to 40 m: only its selection is made again.
    const int radio2Selections = server->CountOutput("Station 1 Radio 2 - TX ");
    ASSERT_TRUE(peer.SendTo(status, RadioInfo(1, 7010, 1001)));
    ASSERT_TRUE(testkit::WaitUntil(
        [&] { return server->CountOutput("Station 1 Radio 1 - TX ") >= 2; }, kWaitMs))
        << server->Output();
    EXPECT_EQ(server->CountOutput("Station 1 Radio 2 - TX "), radio2Selections) << server->Output();
    // The focus went back to radio 1's entry window, with its 40 m buttons. The focus moves as
    // the datagram comes; the buttons come with the server's answer to the new frequency, which
    // the client may handle only after it has answered a window message or two (a client held
    // up on a loaded machine answers the bus before it reads the server's bytes).
    EXPECT_TRUE(WaitForShown("(1,) (1,)")) << Shown() << client->Output();
    const std::string path = "/org/zevo/Client/window/3";
    std::string lower;
    EXPECT_TRUE(testkit::WaitUntil(
        [&] {
            return (lower = bus.Call(path, "org.zevo.Window.SendMessage", "32769 3 0")) == "(7000,)";
        },
        kWaitMs))
        << lower << client->Output();
    EXPECT_TRUE(client->Running());
    EXPECT_TRUE(server->Running());
}

}  // namespace
