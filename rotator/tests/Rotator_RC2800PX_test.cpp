/*
 * Tests the RC2800PX driver: the bytes it writes to turn and stop, that it starts no poll timer,
 * and how each reply line becomes a position or a quoted bad-response status.
 */
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_RC2800PX.h"
#include "rotator/tests/FakeRotatorHost.h"
#include "rotator/tests/RotatorReplies.h"

namespace {

constexpr int kRC2800PX = 9;

TEST(Rotator_RC2800PX, StartTurnAndStopBytesAndNoPoll) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_RC2800PX>(host, kRC2800PX);
    ASSERT_TRUE(r);
    // No poll timer runs, so positions come only from lines the controller sends unasked.
    EXPECT_FALSE(host.timers[Rotator::kTimerIdBase].running);
    r->Rotate(45);
    r->Rotate(300);
    r->DoStop();
    // The start writes a lone "\r". Targets are sent unpadded after "A", and stop is "S\r".
    EXPECT_EQ(host.written["COM1"], "\rA45\rA300\rS\r");
    EXPECT_TRUE(host.Logged("Sending 45 to RC2800PX"));
}

// The first two fields must be "A=" and "S=", each followed by digits, and extra fields are
// allowed. A line that does not begin with "A=" is skipped silently. A bad line is quoted without
// its CR.
const ReplyLinesCase kReplies[] = {
    {"two fields", "A=045 S=3\r", {45}, {"Rotator COM1 Speed 3"}},
    {"unpadded", "A=45 S=3\r", {45}, {"Rotator COM1 Speed 3"}},
    {"more fields", "A=270 S=9 ok\r", {270}, {"Rotator COM1 Speed 9"}},
    {"one digit", "A=1 S=3\r", {1}, {"Rotator COM1 Speed 3"}},
    {"message line ignored", "MANUAL\r", {}, {}},
    {"one field", "A=045\r", {}, {"Bad response \"A=045\" from rotator on COM1"}},
    {"field 1 too short", "A= S=3\r", {}, {"Bad response \"A= S=3\" from rotator on COM1"}},
    {"no digits", "A=x S=3\r", {}, {"Bad response \"A=x S=3\" from rotator on COM1"}},
    {"wrong order", "S=3 A=045\r", {}, {"Bad response \"S=3 A=045\" from rotator on COM1"}},
};

TEST(Rotator_RC2800PX, ReportsParsedPositions) {
    ExpectReplies<Rotator_RC2800PX>(kRC2800PX, kReplies);
}

}  // namespace
