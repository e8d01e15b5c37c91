/*
 * Tests the RC2800PA driver: the bytes it writes when started, turned, stopped, polled and
 * destroyed, that a start on a port that cannot open writes nothing, and how reply lines become
 * positions and status lines.
 */
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_RC2800PA.h"
#include "rotator/tests/FakeRotatorHost.h"
#include "rotator/tests/RotatorReplies.h"

namespace {

constexpr int kRC2800PA = 8;

TEST(Rotator_RC2800PA, StartTurnStopPollAndReleaseBytes) {
    FakeRotatorHost host;
    {
        auto r = StartedRotator<Rotator_RC2800PA>(host, kRC2800PA, 0, "COM1", 300);
        ASSERT_TRUE(r);
        // The 300 ms period passed to the start does not set this poll: the driver's timer runs at
        // 5000 ms.
        EXPECT_EQ(host.timers[Rotator::kTimerIdBase].ms, 5000);
        r->Rotate(90);
        r->DoStop();
        r->OnTimer();
    }
    // The inner block destroys the rotator before this check, so the split literal's last part,
    // "N\r", is what the driver writes on release.
    EXPECT_EQ(host.written["COM1"], "U\r090\rS\rU\r" "N\r");
}

TEST(Rotator_RC2800PA, FailedStartSendsNoRelease) {
    FakeRotatorHost host;
    host.missingPorts.insert("COM1");
    EXPECT_EQ(StartedRotator<Rotator_RC2800PA>(host, kRC2800PA), nullptr);
    // No bytes at all reach COM1, so a failed start also skips the release.
    EXPECT_EQ(host.written.count("COM1"), 0u);
}

// A good reply is four blank-separated fields: "A", then "A=" with digits, then "S=" with the
// speed, then one more. A repeated reply reports once. Speed 0 reports the position but writes no
// status line.
const ReplyLinesCase kReplies[] = {
    {"status line", "A A=123 S=5 X\r", {123}, {"Rotator COM1 Speed 5"}},
    {"same reply twice", "A A=123 S=5 X\rA A=123 S=5 X\r", {123}, {"Rotator COM1 Speed 5"}},
    {"speed 0 shows nothing", "A A=010 S=0 X\r", {10}, {}},
    {"three fields", "A A=123 S=5\r", {}, {"Bad response from rotator on COM1"}},
    {"wrong marker", "B A=123 S=5 X\r", {}, {"Bad response from rotator on COM1"}},
    {"no digits", "A A=abc S=5 X\r", {}, {"Bad response from rotator on COM1"}},
    {"LF ignored", "A A=200 S=2 X\r\n", {200}, {"Rotator COM1 Speed 2"}},
};

TEST(Rotator_RC2800PA, ReportsParsedPositions) {
    ExpectReplies<Rotator_RC2800PA>(kRC2800PA, kReplies);
}

}  // namespace
