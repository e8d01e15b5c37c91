/*
 * Tests the Yaesu driver: turn, stop and poll bytes, a repeating poll at the configured period at
 * 9600 baud, refusal of azimuths outside 0 to 450, and parsing of CR- or LF-ended replies into
 * positions and bad-response statuses.
 */
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_Yaesu.h"
#include "rotator/tests/FakeRotatorHost.h"
#include "rotator/tests/RotatorReplies.h"

namespace {

constexpr int kYaesu = 4;

struct TurnCase {
    const char* name;
    int azimuth;
    std::string bytes;
};
// A turn is "M", then the azimuth padded to three digits, then CR. Values up to 450 are accepted.
// For example, 5 gives "M005\r".
const TurnCase kTurns[] = {
    {"three digits", 270, "M270\r"},
    {"padded to three", 5, "M005\r"},
    {"zero", 0, "M000\r"},
    {"overlap azimuth", 450, "M450\r"},
};

TEST(Rotator_Yaesu, TurnStopAndPollBytes) {
    for (const auto& c : kTurns) {
        SCOPED_TRACE(c.name);
        FakeRotatorHost host;
        auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu);
        ASSERT_TRUE(r);
        r->Rotate(c.azimuth);
        EXPECT_EQ(host.written["COM1"], c.bytes);
    }
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu);
    r->DoStop();
    r->OnTimer();
    // Stop writes "S\r" and each poll writes "C\r".
    EXPECT_EQ(host.written["COM1"], "S\rC\r");
}

TEST(Rotator_Yaesu, StartsARepeatingPollAtTheConfiguredPeriodAt9600) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM1", 750);
    const auto& t = host.timers[Rotator::kTimerIdBase];
    EXPECT_TRUE(t.running);
    EXPECT_FALSE(t.oneShot);
    EXPECT_EQ(t.ms, 750);
    EXPECT_EQ(host.lastLine.baud, 9600);
    // The start writes nothing: the first "C\r" waits for the timer.
    EXPECT_EQ(host.written["COM1"], "");
}

TEST(Rotator_Yaesu, RefusesAzimuthsTheControllerCannotTake) {
    // INT_MIN is written as -2147483647 - 1 because 2147483648 alone does not fit in an int. Each
    // refused value writes nothing and logs one line.
    for (int az : {-1, 451, 1000, -2147483647 - 1}) {
        SCOPED_TRACE(az);
        FakeRotatorHost host;
        auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu);
        r->Rotate(az);
        EXPECT_EQ(host.written["COM1"], "");
        ASSERT_EQ(host.logs.size(), 1u);
    }
}

// A reply ends at CR or LF, and an empty line is ignored, so CR LF reports once. Digits may follow
// "+" or "AZ=". An unchanged reading reports once. A bad byte spoils its whole line and counts
// once. Seven digits are too many.
const ReplyCase kReplies[] = {
    {"plus and four digits", "+0359\r", {359}, 0},
    {"zero is a position", "+0000\r", {0}, 0},
    {"AZ= prefix", "AZ=123\r", {123}, 0},
    {"CR LF reports once", "+0123\r\n", {123}, 0},
    {"bare CR", "\r", {}, 0},
    {"bare LF", "\n", {}, 0},
    {"two replies", "+0010\r+0020\r", {10, 20}, 0},
    {"same reading twice reports once", "+0010\r+0010\r", {10}, 0},
    {"bad byte spoils the reply", "12X\r", {}, 1},
    {"bad byte then CR is no false 0", "X\r", {}, 1},
    {"bad byte, digits, then CR", "X12\r", {}, 1},
    {"good reply after a bad one", "12X\r+0045\r", {45}, 1},
    {"too many digits", "+0123456\r", {}, 1},
    {"GS-232 error prompt", "?>\r", {}, 1},
};

TEST(Rotator_Yaesu, ReportsParsedPositions) {
    ExpectReplies<Rotator_Yaesu>(kYaesu, kReplies);
}

TEST(Rotator_Yaesu, RepliesSplitAtEveryOffsetReportTheSame) {
    // Every cut point of this stream must give 123 then 124.
    ExpectSplitRepliesReport<Rotator_Yaesu>(kYaesu, "+0123\r\nAZ=124\r", {123, 124});
}

TEST(Rotator_Yaesu, BadByteIsNamedInTheStatusLine) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_Yaesu>(host, kYaesu, 0, "COM5");
    host.statuses.clear();
    Feed(*r, "12X\r");
    ASSERT_EQ(host.statuses.size(), 1u);
    // The status quotes only the offending byte "X", not the whole line.
    EXPECT_EQ(host.statuses[0], "Bad response \"X\" from rotator on COM5");
}

}  // namespace
