// The form's live station controls and Switch menu commands: what each sends on the line,
// what it logs and what it stores, with the link on a pty pair.
#include "benchkit/FormCommands.h"
#include "benchkit/tests/LinkFixture.h"

#include <gtest/gtest.h>

namespace benchkit {
namespace {

using Lines = std::vector<std::string>;

// Counts the document-modified callbacks and records each requested sleep in slept instead of
// sleeping, so the tests run at once.
class FormCommandsTest : public LinkOnPty {
protected:
    void SetUp() override {
        LinkOnPty::SetUp();
        cmds.SetTables(&tables, [this] { ++modified; });
        cmds.SetSleep([this](int ms) { slept.push_back(ms); });
    }
    SwitchTables tables;
    int modified = 0;
    std::vector<int> slept;
    FormCommands cmds {link, log.list};
};

TEST_F(FormCommandsTest, KeepaliveReportsALossOnceAndTheReturn) {
    OpenLink();
    int64_t now = 1000;
    // The clock counts in seconds: 1005 is 5 s after the answer fed at 1000.
    link.SetClock([&] { return now; });
    Feed("';");
    struct Step { int64_t at; std::string reply; Lines logged; };
    const Step steps[] = {
        {1005, "", {}},                                   // 5 s: not more than 5
        {1006, "", {"Lost communication with switch"}},
        {1008, "", {}},                                   // once only
        {1010, ".;", {"Re-acquired communication with switch"}},
        {1012, "", {}},
    };
    // Silence of exactly 5 s reports nothing, at 6 s the loss is logged once, and the ".;" answer
    // at 1010 brings the single recovery line.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        now = s.at;
        Feed(s.reply);
        cmds.OnKeepaliveTick();
        EXPECT_EQ(log.Take(), s.logged);
        EXPECT_EQ(Sent("';"), "';");   // every tick polls
    }
    // A gap of 90 s after the last answer marks the switch lost again, so Connect has a set flag
    // to clear.
    Feed("';");
    now = 1100;
    cmds.OnKeepaliveTick();
    EXPECT_TRUE(cmds.Lost());
    cmds.OnConnect("COM7");   // Connect clears the lost flag
    EXPECT_FALSE(cmds.Lost());
}

TEST_F(FormCommandsTest, CommandsThatNeedTheLinkSayItIsNotConnected) {
    const std::function<void()> commands[] = {
        [&] { cmds.OnOperate(); }, [&] { cmds.OnReset(); }, [&] { cmds.OnRelays(); },
        [&] { cmds.OnStatus(); }, [&] { cmds.OnTest("';", 1, true); }, [&] { cmds.OnDumpRegisters(); },
        [&] { cmds.OnDumpMemory(ports.File("d.txt")); },
    };
    for (const auto& c : commands) {
        c();
        EXPECT_EQ(log.Take(), Lines {"Switch is not connected"});
    }
    // Tx stays at 63, the new document's no-antenna value, and nothing is logged or written.
    cmds.OnTxAntennaChanged(0, 5);   // live antenna changes are ignored while closed
    EXPECT_EQ(cmds.Tx(0), 63);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(line.ReadSome(200), "");
}

// The receive delay is clamped to 9999 and the interrupt delay to 99; a value equal to the stored
// one neither counts as a change nor is sent, so 20 for the wait delay leaves modified at 2.
TEST_F(FormCommandsTest, DelayEditsClampStoreAndSendOnlyChanges) {
    OpenLink();
    EXPECT_EQ(cmds.OnRxDelayKillFocus(0, "12345"), "9999");
    EXPECT_EQ(tables.m_rxDelays[0], 9999);
    EXPECT_EQ(Sent("\\19999;"), "\\19999;");
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(cmds.OnRxDelayKillFocus(0, "9999"), "9999");   // unchanged: nothing more
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(cmds.OnInterruptDelayKillFocus("150"), "99");
    EXPECT_EQ(Sent("]99;"), "]99;");
    EXPECT_EQ(cmds.OnWaitDelayKillFocus("20"), "20");         // the new document's value
    EXPECT_EQ(modified, 2);
    EXPECT_EQ(line.ReadSome(200), "");

    link.Close();   // closed: stored, not sent
    EXPECT_EQ(cmds.OnWaitDelayKillFocus("300"), "300");
    EXPECT_EQ(tables.m_waitDelay, 300);
    EXPECT_EQ(log.Take(), Lines {"Switch is not connected"});
}

TEST_F(FormCommandsTest, WaitIsStoredEvenWhenClosedAndPolarityOnlySent) {
    // The closed link still stores the flag and counts a change; polarity below is sent but leaves
    // modified where the two wait clicks put it.
    cmds.OnWaitClicked(2, false);
    EXPECT_EQ(tables.m_waitFlags[2], 0);
    EXPECT_EQ(log.Take(), Lines {"Switch is not connected"});
    OpenLink();
    cmds.OnWaitClicked(2, true);
    EXPECT_EQ(Sent("/W3;"), "/W3;");
    cmds.OnPolarityClicked(4, true);
    EXPECT_EQ(Sent("^E5;"), "^E5;");
    EXPECT_EQ(modified, 2);
}

TEST_F(FormCommandsTest, LiveAntennasFollowTheLock) {
    OpenLink();
    tables.m_relays[0][5][1] = 1;
    cmds.OnTxAntennaChanged(0, 5);
    EXPECT_EQ(Sent("!1T51;"), "!1T51;");
    // Locking with RX on another antenna sends the RX command and copies TX to RX; while locked, a
    // TX change goes out as a single "B" command and moves RX too.
    cmds.OnLockClicked(0, true);   // RX differs from TX: RX follows
    EXPECT_EQ(Sent("!1R51;"), "!1R51;");
    EXPECT_EQ(cmds.Rx(0), 5);
    cmds.OnTxAntennaChanged(0, 7);
    EXPECT_EQ(Sent("!1B7;"), "!1B7;");
    EXPECT_EQ(cmds.Rx(0), 7);
    cmds.OnLockClicked(0, false);
    cmds.OnLockClicked(0, true);   // RX equals TX: nothing sent
    cmds.OnAltAntennaChanged(1, 63);
    EXPECT_EQ(Sent("!2A};"), "!2A};");
    cmds.OnInhibitClicked(3, true);
    cmds.OnInhibitClicked(3, false);
    cmds.OnConflictResolverClicked(true);
    // Sent returns everything since the last take, so this checks the inhibit on, inhibit off and
    // resolver commands in that order.
    EXPECT_EQ(Sent("*R;"), "(4;)4;*R;");
}

TEST_F(FormCommandsTest, OperateSendsStationSettingsThenTheTables) {
    OpenLink();
    // Station 2 without wait goes out as "/I2;", and station 6's delay of 30 as "\630;".
    tables.m_waitFlags[1] = 0;
    tables.m_rxDelays[5] = 30;
    EXPECT_TRUE(cmds.OnOperate());
    std::string upload;
    for (const auto& p : CSwitchLink::UploadPieces(tables)) upload += p;
    EXPECT_EQ(Sent("*ATI;*1;"), "/W1;\\10;/I2;\\20;/W3;\\30;/W4;\\40;/W5;\\50;/W6;\\630;[20;]0;" + upload);
    EXPECT_EQ(log.Take(), Lines {"Switch is in operate mode"});
}

TEST_F(FormCommandsTest, ResetClearsTheAntennasAndResendsTheSettings) {
    OpenLink();
    // Station 3 is set first so the reset has a TX antenna to clear back to 63; the reset sleeps
    // 100 ms before resending.
    cmds.OnTxAntennaChanged(2, 9);
    Sent("!3T9;");
    EXPECT_TRUE(cmds.OnReset());
    EXPECT_EQ(slept, std::vector<int> {100});
    EXPECT_EQ(cmds.Tx(2), 63);
    EXPECT_EQ(Sent("]0;"), "*0;/W1;\\10;/W2;\\20;/W3;\\30;/W4;\\40;/W5;\\50;/W6;\\60;[20;]0;");
    EXPECT_EQ(log.Take(), Lines {"Switch was reset"});
}

TEST_F(FormCommandsTest, TestCommandRepeatsQuietlyThenRestoresReports) {
    OpenLink();
    // The run switches reports off with "*ati;", repeats the command three times, polls, then
    // turns reports back on and polls again, with one 500 ms sleep.
    cmds.OnTest("!1T5;", 3, true);
    EXPECT_EQ(Sent("*ATI;';"), "*ati;!1T5;!1T5;!1T5;';*ATI;';");
    EXPECT_EQ(slept, std::vector<int> {500});
    EXPECT_TRUE(link.IsKeepaliveEnabled());
    EXPECT_FALSE(link.IsSilent());
    EXPECT_EQ(log.Take(), Lines {"Test completed"});
}

TEST_F(FormCommandsTest, FirmwareHandsAnOperatingSwitchToItsBootloader) {
    OpenLink();
    // Uploading puts the switch in operate mode, which the handover leaves with "*0;" before
    // "#X;", and then the link is closed.
    link.UploadTables(tables);
    Sent("*1;");
    cmds.HandOverToBootloader();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(Sent("#X;"), "*0;#X;");
}

}  // namespace
}  // namespace benchkit
