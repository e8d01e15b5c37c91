// The link and the form's commands against the real zevo-emulator, joined by a pty bridge:
// Benchkit's end is COM7, the Emulator's COM8.
#include "benchkit/FormCommands.h"
#include "benchkit/tests/LinkFixture.h"
#include "benchkit/tests/PtyBridge.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace benchkit {
namespace {

const int kWaitMs = 10000;

class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bridge.Ok());
        ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
        emu = testkit::Process::Start("zevo-emulator", {"--start", "COM8"},
                                      {"ZEVO_PORTS=" + ports.Path(), "HOME=" + home.Path(),
                                       "XDG_CONFIG_HOME=" + home.Path()});
        ASSERT_TRUE(emu);
        ASSERT_TRUE(bridge.ProbeB()) << emu->Output();
        bridge.Start();
        link.SetLog(&log.list);
        link.SetWindow(&window);
        cmds.SetTables(&tables, [] {});
    }
    void TearDown() override {
        if (emu) ::kill(emu->Pid(), SIGCONT);
    }
    /// Runs the view's message loop until the line is logged.
    bool WaitForLine(const std::string& line, int ms = kWaitMs) {
        window.Pump(link, ms, [this] { cmds.OnKeepaliveTick(); }, [&] { return log.Has(line); });
        return log.Has(line);
    }
    bool WaitForPrefix(const std::string& prefix, int count) {
        auto found = [&] {
            int n = 0;
            for (const auto& l : log.lines) n += l.rfind(prefix, 0) == 0;
            return n >= count;
        };
        window.Pump(link, kWaitMs, [this] { cmds.OnKeepaliveTick(); }, found);
        return found();
    }

    testkit::TempDir ports, home;
    PtyBridge bridge {ports.Path(), "COM7", "COM8"};
    std::unique_ptr<testkit::Process> emu;
    RecordingLog log;
    QueueWindow window;
    CSwitchLink link;
    SwitchTables tables;
    FormCommands cmds {link, log.list};
};

TEST_F(EmulatorTest, ConnectsUploadsQueriesAndDrivesStations) {
    cmds.OnConnect("COM7");
    ASSERT_TRUE(WaitForLine("Switch version 1.1")) << emu->Output();

    cmds.OnRelays();   // a fresh box
    ASSERT_TRUE(WaitForLine("No relays set"));

    bridge.Clear();
    ASSERT_TRUE(cmds.OnOperate());
    link.Poll();
    std::string upload;
    for (const auto& p : CSwitchLink::UploadPieces(tables)) upload += p;
    ASSERT_TRUE(testkit::WaitUntil([&] { return bridge.BToA().find("';") != std::string::npos; }, kWaitMs))
        << bridge.BToA();
    EXPECT_EQ(bridge.AToB(), "/W1;\\10;/W2;\\20;/W3;\\30;/W4;\\40;/W5;\\50;/W6;\\60;[20;]0;" + upload + "';");
    // The upload's four polls come before operate mode, the last one after it; no error came.
    EXPECT_EQ(bridge.BToA(), ".;.;.;.;';");

    cmds.OnStatus();
    ASSERT_TRUE(WaitForPrefix("Station 6 (", 1));
    EXPECT_TRUE(log.Has("Station 1 (R): TX Ant 64   RX Ant 64   Alt Ant 64")) << emu->Output();

    // Live: station 1 receives on antenna 6 (digit 5) with relays 1 to 3; station 2 locks RX
    // to TX and takes antenna 10 with relay 64. A receiving station's relays are its RX ones.
    tables.m_relays[0][5][0] = tables.m_relays[0][5][1] = tables.m_relays[0][5][2] = 1;
    tables.m_relays[1][9][63] = 1;
    cmds.OnRxAntennaChanged(0, 5);
    cmds.OnLockClicked(1, true);
    cmds.OnTxAntennaChanged(1, 9);
    ASSERT_TRUE(WaitForLine("Station 2 RX antenna now 10 (fast)"));
    EXPECT_TRUE(log.Has("Station 1 RX antenna now 6 (fast)"));
    cmds.OnRelays();
    ASSERT_TRUE(WaitForPrefix("Relays: ", 1)) << bridge.AToB() << "\n" << bridge.BToA();
    EXPECT_EQ(log.lines.back(), "Relays: 01 02 03 64 ");
}

TEST_F(EmulatorTest, ReportsASilentSwitchLostOnceAndRecovers) {
    cmds.OnConnect("COM7");
    ASSERT_TRUE(WaitForLine("Switch version 1.1"));
    ASSERT_EQ(::kill(emu->Pid(), SIGSTOP), 0);
    ASSERT_TRUE(WaitForLine("Lost communication with switch", 15000));
    ASSERT_EQ(::kill(emu->Pid(), SIGCONT), 0);
    ASSERT_TRUE(WaitForLine("Re-acquired communication with switch", 15000));
    EXPECT_EQ(log.CountOf("Lost communication with switch"), 1);
}

}  // namespace
}  // namespace benchkit
