// The README's demo (scripts/run) as a newcomer meets it, with the programs already built: on
// a machine where another program holds one of its ports it says which and starts nothing; on a
// free machine it shows a working station without any input: the switch box operational from
// the first connect, station 1 radio 1 on a frequency and its selector showing that band's
// buttons where the demo places it. The demo's ports are fixed (12059, 28050), so these tests hold their lock. Runs
// under an X display (the suite's Xvfb); the selector is asked over a session bus of the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/SessionBus.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::TempDir;

constexpr int kServerPort = 12059;
constexpr int kEmulatorPort = 28050;
constexpr int kStartMs = 30000;
constexpr int kStopMs = 20000;

// The demo with the suite's programs; it builds nothing.
std::unique_ptr<Process> StartDemo(const TempDir& tmp, const std::vector<std::string>& more = {}) {
    std::string bin = testkit::BinPath("");
    bin.pop_back();   // the folder, without the separator
    std::vector<std::string> env = {"ZEVO_DEMO_BIN=" + bin, "TMPDIR=" + tmp.Path()};
    env.insert(env.end(), more.begin(), more.end());
    return Process::Start("/bin/bash", {testkit::SourcePath("scripts/run")}, env);
}

bool Free(int port) {
    testkit::TcpListener probe;
    return probe.Listen(port);
}

TEST(Demo, APortThatIsTakenIsNamedAndNothingStarts) {
    struct Case {
        int port;
        std::string line;
    };
    const Case cases[] = {
        {kServerPort, "run: TCP port 12059 (the server's client port) is already in use by another program"},
        {kEmulatorPort, "run: TCP port 28050 (the Emulator's switch port) is already in use by another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // Held here, or by some other program already: taken either way.
        testkit::TcpListener holder;
        holder.Listen(c.port);
        ASSERT_FALSE(Free(c.port));
        TempDir tmp;
        auto demo = StartDemo(tmp);
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(1, demo->WaitExit(kStopMs)) << demo->Output();
        EXPECT_NE(std::string::npos, demo->Output().find(c.line)) << demo->Output();
        EXPECT_NE(std::string::npos, demo->Output().find("run: the demo did not start")) << demo->Output();
        // No program of the demo came up, so none of them could talk to the port's holder.
        EXPECT_EQ(0, demo->CountOutput("are running")) << demo->Output();
        EXPECT_EQ(0, demo->CountOutput("zevo-")) << demo->Output();
    }
}

TEST(Demo, ShowsAWorkingStationWithoutAnyInput) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
    if (!Free(kServerPort) || !Free(kEmulatorPort))
        GTEST_SKIP() << "another program holds the demo's ports on this machine";
    testkit::SessionBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon cannot start";
    TempDir tmp;
    auto demo = StartDemo(tmp, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(demo->WaitForOutput("run: emulator, server and client are running", kStartMs)) << demo->Output();
    EXPECT_TRUE(demo->WaitForOutput("zevo-server: ", kStartMs));
    ASSERT_TRUE(demo->WaitForOutput("Switch 1 port 127.0.0.1:28050 is operational", kStartMs)) << demo->Output();
    EXPECT_TRUE(demo->WaitForOutput("Station 1 Radio 1 - TX", kStartMs)) << demo->Output();
    ASSERT_TRUE(demo->WaitForOutput("zevo-client: ", kStartMs));

    // The selector (window 2 of the demo's client settings) is on the 20 m grid and shows its
    // buttons: WM_APP+1 asks the grid's band, WM_APP+2 what a cell holds (-2 for nothing).
    const auto ask = [&](unsigned message, unsigned wParam, int lParam) {
        return bus.Call("/org/zevo/Client/window/2", "org.zevo.Window.SendMessage",
                        std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    };
    EXPECT_TRUE(testkit::WaitUntil([&] { return ask(32769, 3, 0) == "(14000,)"; }, kStartMs))
        << ask(32769, 3, 0) << "\n" << demo->Output();
    EXPECT_EQ(ask(32769, 4, 0), "(14350,)");
    EXPECT_EQ(ask(32770, 0, 0), "(0,)");     // row 0, column 0: an antenna's button
    EXPECT_EQ(ask(32770, 0, 200), "(1,)");   // row 2, column 0: a function's button

    // The selector is where the demo's settings put it (its frame's corner at 700, 40, right of
    // the server's window), not where the window manager would have put it.
    const std::string clientPid = testkit::Shell("pgrep -g " + std::to_string(demo->Pid()) + " -x zevo-client");
    ASSERT_FALSE(clientPid.empty()) << demo->Output();
    const std::string selector = testkit::WaitForWindow(std::stoi(clientPid), kStartMs, "Run 1 radio 1");
    ASSERT_FALSE(selector.empty());
    int x = -1, y = -1;
    EXPECT_TRUE(testkit::WaitUntil([&] {
        return std::sscanf(testkit::ScreenPosition(selector).c_str(), "%d,%d", &x, &y) == 2 && x >= 700 &&
               x < 720 && y >= 40 && y < 100;   // the inside, below the title bar
    }, kStartMs)) << x << "," << y;

    // A clean start: the box listened before the server connected, and nothing failed.
    EXPECT_EQ(0, demo->CountOutput("connect failed")) << demo->Output();
    EXPECT_EQ(0, demo->CountOutput("failed with error")) << demo->Output();

    EXPECT_EQ(143, demo->Stop(kStopMs)) << demo->Output();
    EXPECT_TRUE(testkit::WaitUntil([] { return Free(kServerPort) && Free(kEmulatorPort); }, kStopMs));
}

}  // namespace
