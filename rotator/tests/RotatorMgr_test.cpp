/*
 * Tests the rotator manager through a recording host. Covered are the VERSION reply and the log
 * line for each kind of bad command. CONFIGURE appends rotators by position, whatever index it
 * names, and ROTATE and STOP find a rotator by that index. Timer and serial events are routed by
 * position, so that events for cleared or replaced rotators reach nothing.
 */
#include <gtest/gtest.h>

#include "rotator/RotatorMgr.h"
#include "rotator/tests/FakeRotatorHost.h"

namespace {

// The host is declared first, so it is built before the manager that holds a reference to it.
struct Mgr {
    FakeRotatorHost host;
    RotatorMgr mgr{host};
};

TEST(RotatorMgr, VersionIsAnsweredWhateverFollows) {
    for (const char* line : {"VERSION", "VERSION 2 3", "VERSION "}) {
        SCOPED_TRACE(line);
        Mgr m;
        m.mgr.Parse(line);
        EXPECT_EQ(m.host.toClient, "VERSION 1.02\r");
        EXPECT_TRUE(m.host.logs.empty());
    }
}

struct BadCase {
    const char* name;
    std::string line;
    std::string log;
};
// Control bytes show in the log as \xNN, so each log entry stays one line. A number too large for
// an int saturates to 2147483647 instead of failing to parse.
const BadCase kBadLines[] = {
    {"lower case", "version", "Unknown command: version"},
    {"unknown", "TURN 0 90", "Unknown command: TURN 0 90"},
    {"control byte shown escaped", "\nVERSION", "Unknown command: \\x0AVERSION"},
    {"rotate before configure", "ROTATE 0 90", "Unknown rotator in command: ROTATE 0 90"},
    {"stop before configure", "STOP 0", "Unknown rotator in command: STOP 0"},
    {"double blank", "ROTATE  0 90", "Bad arguments in command: ROTATE  0 90"},
    {"trailing blank", "STOP 0 ", "Bad arguments in command: STOP 0 "},
    {"configure with four tokens", "CONFIGURE 0 COM1 4",
     "Bad arguments in command: CONFIGURE 0 COM1 4"},
    {"type 13", "CONFIGURE 1 COM3 13 1000", "Unknown rotator type 13"},
    {"type -1", "CONFIGURE 1 COM3 -1 1000", "Unknown rotator type -1"},
    {"huge type saturates", "CONFIGURE 1 COM3 99999999999 1000", "Unknown rotator type 2147483647"},
    {"azimuth without digits", "ROTATE 0 abc", "Bad arguments in command: ROTATE 0 abc"},
    {"empty azimuth", "ROTATE 0 ", "Bad arguments in command: ROTATE 0 "},
    {"index without digits", "STOP x", "Bad arguments in command: STOP x"},
    {"type without digits", "CONFIGURE 0 COM2 Y 1000",
     "Bad arguments in command: CONFIGURE 0 COM2 Y 1000"},
    {"port with a control byte", "CONFIGURE 0 CO\rM2 4 1000",
     "Bad arguments in command: CONFIGURE 0 CO\\x0DM2 4 1000"},
    {"empty port", "CONFIGURE 0  4 1000", "Bad arguments in command: CONFIGURE 0  4 1000"},
    {"poll without digits", "CONFIGURE 0 COM2 4 fast",
     "Bad arguments in command: CONFIGURE 0 COM2 4 fast"},
};

TEST(RotatorMgr, BadLinesAreLoggedAndChangeNothing) {
    for (const auto& c : kBadLines) {
        SCOPED_TRACE(c.name);
        Mgr m;
        // A working type-4 rotator on COM9 lets each bad line prove that it adds no rotator and
        // writes nothing; start-up logs and writes are cleared first.
        m.mgr.Parse("CONFIGURE 5 COM9 4 1000");
        m.host.logs.clear();
        m.host.written.clear();
        m.mgr.Parse(c.line);
        EXPECT_EQ(m.host.LogTexts(), std::vector<std::string>{c.log});
        EXPECT_EQ(m.mgr.Count(), 1u);
        EXPECT_EQ(m.host.written["COM9"], "");
        EXPECT_EQ(m.host.toClient, "");
    }
}

// A number field with no leading digit must be refused, not read as 0, or ROTATE would turn the
// rotator to north.
TEST(RotatorMgr, NumberWithoutDigitsNeverTurnsToNorth) {
    Mgr m;
    m.mgr.Parse("CONFIGURE 0 COM1 4 1000");
    m.mgr.Parse("ROTATE 0 x");
    m.mgr.Parse("ROTATE 0 -");
    EXPECT_EQ(m.host.written["COM1"], "");
    m.mgr.Parse("ROTATE 0 90x");   // digits first: the number is 90
    EXPECT_EQ(m.host.written["COM1"], "M090\r");
}

TEST(RotatorMgr, ConfigureAppendsAtTheNextPositionAndFailuresLeaveTheList) {
    Mgr m;
    m.host.missingPorts.insert("COM3");
    m.mgr.Parse("CONFIGURE 0 COM1 4 1000");
    m.mgr.Parse("CONFIGURE 1 COM2 2 1000");
    m.mgr.Parse("CONFIGURE 2 COM3 4 1000");   // cannot open
    m.mgr.Parse("CONFIGURE 3 COM1 4 1000");   // port in use
    m.mgr.Parse("CONFIGURE 4 COM4 0 1000");   // no driver
    // Only COM1 and COM2 succeed: COM3 cannot open, COM1 is already open and type 0 has no driver.
    // None of the failures takes a position or leaves a port open.
    EXPECT_EQ(m.mgr.Count(), 2u);
    EXPECT_TRUE(m.host.openPorts.count("COM1") && m.host.openPorts.count("COM2"));
    EXPECT_FALSE(m.host.openPorts.count("COM4"));
    m.mgr.Parse("CONFIGURE 5 COM5 5 1000");
    ASSERT_EQ(m.mgr.Count(), 3u);
    // The third rotator sits at position 2 whatever its index of 5, so its serial and timer ids
    // are the bases plus 2.
    EXPECT_EQ(m.host.portEventIds["COM5"], Rotator::kSerialIdBase + 2);
    EXPECT_TRUE(m.host.timers[Rotator::kTimerIdBase + 2].running);
    EXPECT_EQ(m.mgr.At(2)->Port(), "COM5");
}

TEST(RotatorMgr, SameIndexTwiceReachesOnlyTheFirst) {
    Mgr m;
    m.mgr.Parse("CONFIGURE 0 COM1 4 1000");
    m.mgr.Parse("CONFIGURE 0 COM2 4 1000");
    ASSERT_EQ(m.mgr.Count(), 2u);
    // Both rotators with index 0 are kept, but ROTATE and STOP reach only the first one.
    m.mgr.Parse("ROTATE 0 90");
    m.mgr.Parse("STOP 0");
    EXPECT_EQ(m.host.written["COM1"], "M090\rS\r");
    EXPECT_EQ(m.host.written["COM2"], "");
    EXPECT_EQ(m.host.statuses.back(), "COM1 stop");
}

TEST(RotatorMgr, EscapedBlankBelongsToThePortName) {
    Mgr m;
    // The backslash escapes the blank, so the port token is "COM 7" and the line still holds four
    // arguments.
    m.mgr.Parse("CONFIGURE 0 COM\\ 7 4 1000");
    EXPECT_TRUE(m.host.openPorts.count("COM 7"));
}

TEST(RotatorMgr, EventsAreRoutedByPositionAndStaleOnesIgnored) {
    Mgr m;
    m.mgr.Parse("CONFIGURE 0 COM1 4 1000");
    m.mgr.Parse("CONFIGURE 7 COM2 4 1000");
    // Position 1 is the rotator with index 7: its timer writes the poll, and the reply "+0042" is
    // sent to the client under index 7 as "7 042".
    m.mgr.OnTimer(Rotator::kTimerIdBase + 1);
    EXPECT_EQ(m.host.written["COM2"], "C\r");
    for (char c : std::string("+0042\r")) m.mgr.OnSerial(Rotator::kSerialIdBase + 1, kSerialByte, c);
    EXPECT_EQ(m.host.toClient, "7 042\r");
    m.mgr.Clear();
    EXPECT_TRUE(m.host.openPorts.empty());
    m.mgr.OnTimer(Rotator::kTimerIdBase + 1);                       // queued before the clear
    // Serial events at positions now empty or far out of range, and a negative timer id, are all
    // ignored.
    m.mgr.OnSerial(Rotator::kSerialIdBase, kSerialByte, '\r');
    m.mgr.OnSerial(Rotator::kSerialIdBase + 99, kSerialByte, '\r');
    m.mgr.OnTimer(-5);
    EXPECT_EQ(m.host.written["COM2"], "C\r");
    m.mgr.Parse("ROTATE 0 90");
    EXPECT_TRUE(m.host.Logged("Unknown rotator in command: ROTATE 0 90"));
}

TEST(RotatorMgr, EventsOfADeletedRotatorNeverReachTheNextClientsRotators) {
    Mgr m;
    m.mgr.Parse("CONFIGURE 0 COM1 4 1000");
    const int oldSerial = m.host.portEventIds["COM1"];
    m.mgr.Clear();                               // the client went
    m.mgr.Parse("CONFIGURE 0 COM2 4 1000");      // the next client's first rotator
    // Event ids must differ across a clear, so that a stale id never lands on the new rotator that
    // now sits at position 0.
    EXPECT_NE(m.host.portEventIds["COM2"], oldSerial);
    for (char c : std::string("+0042\r")) m.mgr.OnSerial(oldSerial, kSerialByte, c);
    // The old rotator's timer id is found from its serial id by swapping one base for the other.
    m.mgr.OnTimer(oldSerial - Rotator::kSerialIdBase + Rotator::kTimerIdBase);
    EXPECT_EQ(m.host.toClient, "");
    EXPECT_EQ(m.host.written["COM2"], "");
    for (char c : std::string("+0043\r")) {
        m.mgr.OnSerial(m.host.portEventIds["COM2"], kSerialByte, c);
    }
    // The new rotator's own id still works and reports under its index, 0.
    EXPECT_EQ(m.host.toClient, "0 043\r");
}

}  // namespace
