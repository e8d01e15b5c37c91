// The real benchkit program against the real zevo-emulator: Benchkit's serial port is COM7,
// the Emulator's COM8, and the test joins the two lines and records what passes. The Switch
// menu is worked with the keyboard, as the bench engineer works it.
#include "benchkit/tests/PtyBridge.h"
#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

using testkit::KeyboardTurn;
using testkit::Keys;
using testkit::Process;

namespace {

const int kWaitMs = 15000;
const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}";

// What Operate sends for a new document: each station's wait mode and receive delay, the two
// delays, then the tables (the conflict diagonal but antenna 63, in groups of 20; all pairs
// fast; no relays, inhibits or alternates) and operate mode.
std::string NewDocumentOperate() {
    std::string s;
    for (int st = 1; st <= 6; ++st) s += "/W" + std::to_string(st) + ";\\" + std::to_string(st) + "0;";
    s += "[20;]0;%0";
    for (int i = 0; i < 63; ++i) {
        if (i % 20 == 0) s += ";';%C";
        s += std::string(2, kDigits[i]);
    }
    s += ";~1;~2;~3;~4;~5;~6;&1;";
    for (const char* letter : {"S", "C"})
        for (int st = 1; st <= 6; ++st) s += "!" + std::to_string(st) + letter + "0;";
    for (int st = 1; st <= 6; ++st) s += "@" + std::to_string(st) + ";";
    return s + "*ATI;*1;";
}

TEST(Benchkit, ConnectsOperatesAndQueriesTheEmulator) {
    testkit::TempDir ports, home;
    benchkit::PtyBridge bridge(ports.Path(), "COM7", "COM8");
    ASSERT_TRUE(bridge.Ok());
    const std::vector<std::string> env = {"ZEVO_PORTS=" + ports.Path(), "HOME=" + home.Path(),
                                          "XDG_CONFIG_HOME=" + home.Path()};
    auto emu = Process::Start("zevo-emulator", {"--start", "COM8"}, env);
    ASSERT_TRUE(emu);
    ASSERT_TRUE(bridge.ProbeB()) << emu->Output();
    bridge.Start();

    auto bench = Process::Start("benchkit", {}, env);
    ASSERT_TRUE(bench);
    const std::string window = testkit::WaitForWindow(bench->Pid(), kWaitMs);
    ASSERT_FALSE(window.empty()) << bench->Output();

    {
        KeyboardTurn turn;
        Keys(window, "alt+s c");   // Connect, on COM7 as at every start
        ASSERT_TRUE(bench->WaitForOutput("Switch version 1.1", kWaitMs)) << bench->Output();
        Keys(window, "alt+s l");   // Relays of a fresh box
        ASSERT_TRUE(bench->WaitForOutput("No relays set", kWaitMs)) << bench->Output();
        bridge.Clear();
        Keys(window, "alt+s o");   // Operate
        ASSERT_TRUE(bench->WaitForOutput("Switch is in operate mode", kWaitMs)) << bench->Output();
        Keys(window, "alt+s s");   // Status
        ASSERT_TRUE(bench->WaitForOutput("Station 6 (R): TX Ant 64   RX Ant 64   Alt Ant 64", kWaitMs))
            << bench->Output();
    }
    EXPECT_EQ(bench->CountOutput("): TX Ant 64   RX Ant 64   Alt Ant 64"), 6);
    const std::string sent = bridge.AToB();
    EXPECT_EQ(sent.substr(0, sent.find("\"B;")), NewDocumentOperate());
    // Operational: the keep-alive's poll is answered "';" (".;" before operate mode).
    EXPECT_TRUE(testkit::WaitUntil([&] { return bridge.BToA().find(";';") != std::string::npos; }, kWaitMs))
        << bridge.BToA();
    EXPECT_EQ(bench->CountOutput("Switch reports error"), 0) << bench->Output();
    EXPECT_TRUE(emu->Running());
    EXPECT_EQ(bench->Stop(), 0) << bench->Output();
}

}  // namespace
