// The base class: starting on a port, position reports, bad responses, serial events.
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_Yaesu.h"
#include "rotator/tests/FakeRotatorHost.h"

namespace {

constexpr int kYaesu = 4;

// Each change of position goes to the client as the rotator's index, a blank, three digits and CR.
TEST(Rotator, PositionReportsOnlyOnChangeWithIndexAndThreeDigits) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 12);
    Feed(*r, "+0007\r+0007\r+0008\r+0000\r");
    // Trace: 7 gives "12 007", the repeated 7 is suppressed, then 8 and 0 follow.
    EXPECT_EQ(host.toClient, "12 007\r12 008\r12 000\r");
}

TEST(Rotator, FirstReadingIsReportedEvenWhenZero) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0);
    Feed(*r, "+0000\r");
    // Even a first reading of 0 is sent.
    EXPECT_EQ(host.toClient, "0 000\r");
}

// Every bad response goes to the status line, but only the first one for each rotator goes to the
// log.
TEST(Rotator, BadResponsesReachTheStatusLineEveryTimeAndTheLogOncePerRotator) {
    FakeRotatorHost host;
    auto a = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM1");
    const RotatorMake* make = FindMake(kYaesu);
    auto b = std::make_unique<Rotator_Yaesu>(host, *make);
    ASSERT_TRUE(b->Initialize(1, 1, "COM2", 1000));
    host.statuses.clear();
    host.logs.clear();
    Feed(*a, "%\r");
    Feed(*a, "#\r");
    Feed(*b, "#\r");
    EXPECT_EQ(host.statuses, (std::vector<std::string>{
                                 "Bad response \"%\" from rotator on COM1",
                                 "Bad response \"#\" from rotator on COM1",
                                 "Bad response \"#\" from rotator on COM2"}));
    // Rotator a logs only its "%" and not its later "#". Rotator b, a separate rotator, logs its
    // own first bad response.
    ASSERT_EQ(host.logs.size(), 2u);
    EXPECT_EQ(host.logs[0], std::make_pair(LogLevel::Error,
                                           std::string("Bad response \"%\" from rotator on COM1")));
    // The log entry's level is checked only for the first entry; here only the text matters.
    EXPECT_EQ(host.logs[1].second, "Bad response \"#\" from rotator on COM2");
}

TEST(Rotator, ControlBytesInABadResponseAreShownEscaped) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM1");
    host.statuses.clear();
    Feed(*r, std::string("\x1b", 1));
    ASSERT_EQ(host.statuses.size(), 1u);
    // The ESC byte appears as the four characters \x1B, so the status line holds no control byte.
    EXPECT_EQ(host.statuses[0], "Bad response \"\\x1B\" from rotator on COM1");
}

TEST(Rotator, StartShowsCreatedAndTurnShowsTheTarget) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM5");
    r->Rotate(270);
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"COM5 created", "COM5 rotate to 270"}));
    // With index 0, the port's events carry kSerialIdBase as their id.
    EXPECT_EQ(host.portEventIds["COM5"], Rotator::kSerialIdBase);
}

TEST(Rotator, TypeCodesWithoutDriverAreNotImplementedAndReleaseTheirPort) {
    // These type codes have a make but no driver. Initialize fails, logs the reason, leaves no
    // port open and creates no timer.
    for (int type : {0, 3, 6, 7, 10, 11}) {
        SCOPED_TRACE(type);
        FakeRotatorHost host;
        const RotatorMake* make = FindMake(type);
        ASSERT_NE(make, nullptr);
        auto r = make->create(host, *make);
        EXPECT_FALSE(r->Initialize(0, 0, "COM1", 1000));
        EXPECT_TRUE(host.Logged("Rotor type is not implemented"));
        EXPECT_TRUE(host.openPorts.empty());
        EXPECT_FALSE(host.timers[Rotator::kTimerIdBase].exists);
    }
}

TEST(Rotator, PortThatCannotOpenFailsTheStart) {
    FakeRotatorHost host;
    host.missingPorts.insert("COM4");
    EXPECT_EQ(StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM4"), nullptr);
    // A port that cannot open fails before any status line is shown, even "created".
    EXPECT_TRUE(host.statuses.empty());
}

TEST(Rotator, SerialErrorIsLoggedWithThePortTwice) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM7");
    host.logs.clear();
    r->OnSerialEvent(kSerialError, 5 /* EIO */);
    r->OnSerialEvent(kSerialModemLines, 0x08);
    ASSERT_EQ(host.logs.size(), 1u);
    // A serial error writes one log line whose prefix names the port twice. A modem-line event
    // writes no log line at all.
    EXPECT_EQ(host.logs[0].second.rfind("Error getting status for COM7 COM7: ", 0), 0u);
}

TEST(Rotator, TooShortPollPeriodIsRaised) {
    // Each period of 0, -5 or 1 is raised, and the timer is never set below 50 ms.
    for (int poll : {0, -5, 1}) {
        SCOPED_TRACE(poll);
        FakeRotatorHost host;
        auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM1", poll);
        EXPECT_GE(host.timers[Rotator::kTimerIdBase].ms, 50);
    }
}

}  // namespace
