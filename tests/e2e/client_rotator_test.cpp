// The whole road of a turn: the real zevo-client's rotator display, the real zevo-server on the
// example station (its rotator 1 made a Yaesu on a serial port, StartZEVORotator on) and the
// real zevo-rotator it starts, with the controller played on a pty pair named through
// ZEVO_PORTS. The controller's reported position reaches the display's pointer; a click on the
// compass turns the controller. Uses the fixed port 13020; runs under an X display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"
#include "tests/e2e/harness/TextFile.h"

namespace {

using testkit::Process;
using testkit::PtyPair;
using testkit::TempDir;

constexpr int kRotatorPort = 13020;
constexpr int kWaitMs = 20000;
constexpr int kPicture = 240;   // the custom compass picture's size
constexpr int kBorder = 5;      // around the compass in the window

bool Listening(int port) {
    testkit::TcpConn probe;
    return probe.Connect(port, 200);
}

std::string ClientSettings(int port) {
    return "[configurable]\n"
           "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
           std::to_string(port) +
           "\n[configurable/1]\nid=2\ntype=7\nname=Beam\nrotatorselection=0\ncompass=4\n"
           "compassfile=" + testkit::BinPath("Compass/compass_" + std::to_string(kPicture) + ".png") +
           "\nbuttons=0\nselectionbuttons=0\ndigital=1\nreturntologger=0\n";
}

class ClientRotatorRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
        ASSERT_FALSE(Listening(kRotatorPort)) << "another program holds port 13020";
        ports = home.Path() + "/ports";
        ASSERT_TRUE(yaesu.Ok());
        ASSERT_TRUE(yaesu.LinkAs(ports, "COM7"));
        mkdir(home.File("run").c_str(), 0700);

        std::string text = testkit::ReadFile(testkit::SourcePath("examples/station.zevo"));
        const int port = testkit::FreeTcpPort();
        ASSERT_TRUE(testkit::ReplaceOnce(text, "\"TCPPort\": 12059", "\"TCPPort\": " + std::to_string(port)));
        ASSERT_TRUE(testkit::ReplaceOnce(text, "\"UDPPort\": 12060",
                                         "\"UDPPort\": " + std::to_string(testkit::FreeUdpPort())));
        ASSERT_TRUE(testkit::ReplaceOnce(text, "\"StartZEVORotator\": false", "\"StartZEVORotator\": true"));
        ASSERT_TRUE(testkit::ReplaceOnce(text, "\"Control\": \"Test\",",
                                         "\"Control\": \"Serial\", \"Model\": \"Yaesu\", "
                                         "\"CommPort\": \"COM7\", \"Poll\": 300,"));
        ASSERT_TRUE(testkit::RemoveArrayMember(text, "Switches"));
        const std::string station = home.Write("station.zevo", text);

        bus = Process::Start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_NE(bus, nullptr);
        ASSERT_TRUE(bus->WaitForOutput("\n", kWaitMs));
        address = bus->Output().substr(0, bus->Output().find('\n'));

        const std::vector<std::string> env = {"HOME=" + home.Path(),
                                              "XDG_CONFIG_HOME=" + home.File("cfg"),
                                              "XDG_RUNTIME_DIR=" + home.File("run"),
                                              "ZEVO_PORTS=" + ports,
                                              "DBUS_SESSION_BUS_ADDRESS=" + address};
        server = Process::Start("zevo-server", {station}, env, home.Path());
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->WaitForOutput("ZEVO Rotator Version 1.02", kWaitMs)) << server->Output();
        ASSERT_TRUE(yaesu.ReadUntil("C\r", kWaitMs)) << server->Output();   // polled

        home.Write("cfg/tolv_zc.ini", ClientSettings(port));
        client = Process::Start("zevo-client", {"--verbose"}, env, home.Path());
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        client.reset();
        if (server) server->Stop();   // ends the server's process group, the rotator program with it
        server.reset();
        for (int i = 0; i < 50 && Listening(kRotatorPort); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The display's heading of slot 0 as a window message answers it: "(123,)".
    std::string Heading() {
        return testkit::Shell("env DBUS_SESSION_BUS_ADDRESS='" + address +
                              "' gdbus call --session --dest org.zevo.Client --object-path "
                              "/org/zevo/Client/window/2 --method org.zevo.Window.SendMessage "
                              "32769 1 0");
    }

    TempDir home;
    std::string ports;
    PtyPair yaesu;
    std::unique_ptr<Process> bus;
    std::string address;
    std::unique_ptr<Process> server;
    std::unique_ptr<Process> client;
};

TEST_F(ClientRotatorRoad, TheControllersPositionMovesThePointerAndAClickTurnsIt) {
    const std::string window = testkit::WaitForWindow(client->Pid(), kWaitMs, "Beam");
    ASSERT_FALSE(window.empty()) << client->Output();
    ASSERT_TRUE(client->WaitForOutput("Server message Rotators", kWaitMs)) << client->Output();

    // The controller reads 123 degrees: the server reports it, the display's pointer shows it.
    ASSERT_TRUE(testkit::WaitUntil(
        [&] {
            yaesu.Write("+0123\r");
            return Heading() == "(123,)";
        },
        kWaitMs))
        << Heading() << "\n" << server->Output() << "\n--- client ---\n" << client->Output();

    // A click 100 pixels right of the compass's centre asks for 90 degrees.
    yaesu.Take();
    {
        testkit::KeyboardTurn turn;
        const std::string geometry = testkit::Shell("xdotool getwindowgeometry --shell " + window);
        const auto w = geometry.find("WIDTH=");
        ASSERT_NE(w, std::string::npos) << geometry;
        const int width = std::atoi(geometry.c_str() + w + 6);
        testkit::Click(window, width / 2 + 100, kBorder + kPicture / 2);
        ASSERT_TRUE(yaesu.ReadUntil("M090\r", kWaitMs))
            << geometry << "\n" << testkit::Shell("xdotool getmouselocation") << "\n"
            << yaesu.Received() << "\n" << server->Output() << "\n--- client ---\n"
            << client->Output();
    }
    // The controller arrives: the pointer follows.
    ASSERT_TRUE(testkit::WaitUntil(
        [&] {
            yaesu.Write("+0090\r");
            return Heading() == "(90,)";
        },
        kWaitMs))
        << Heading();
}

}  // namespace
