/*
 * Tests the Prosistel D driver, where every command is STX, text and CR. Start-up writes AM then
 * A? and polls every 5000 ms whatever poll was configured. Turns send AG and three digits, and
 * stop sends AG997. Replies are comma fields, and a line over 20 characters is reported with its
 * text.
 */
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_ProsistelD.h"
#include "rotator/tests/FakeRotatorHost.h"
#include "rotator/tests/RotatorReplies.h"

namespace {

constexpr int kProsistelD = 12;
const std::string kStx("\x02", 1);

TEST(Rotator_ProsistelD, StartTurnStopAndPollBytes) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_ProsistelD>(host, kProsistelD, 0, "COM1", 100);
    ASSERT_TRUE(r);
    EXPECT_EQ(host.written["COM1"], kStx + "AM\r" + kStx + "A?\r");
    const auto& t = host.timers[Rotator::kTimerIdBase];
    EXPECT_TRUE(t.running);
    EXPECT_EQ(t.ms, 5000);   // whatever was configured
    host.written.clear();
    r->Rotate(5);
    r->Rotate(270);
    r->DoStop();
    r->OnTimer();
    EXPECT_EQ(host.written["COM1"], kStx + "AG005\r" + kStx + "AG270\r" + kStx + "AG997\r" +
                                        kStx + "AM\r");
}

// Reaches DoRotate directly, past the range check that Rotate applies, so a four-digit azimuth can
// be tried.
class ProsistelFourDigits : public Rotator_ProsistelD {
public:
    using Rotator_ProsistelD::Rotator_ProsistelD;
    void TurnWithoutRangeCheck(int azimuth) { DoRotate(azimuth); }
};

TEST(Rotator_ProsistelD, FourDigitTurnKeepsItsClosingCR) {
    FakeRotatorHost host;
    auto r = StartedRotator<ProsistelFourDigits>(host, kProsistelD);
    host.written.clear();
    r->TurnWithoutRangeCheck(1000);
    EXPECT_EQ(host.written["COM1"], kStx + "AG1000\r");
    r->Rotate(1000);   // refused before it reaches the controller
    EXPECT_EQ(host.written["COM1"], kStx + "AG1000\r");
}

// Only a second field of "?" gives a position. Other markers and one-field lines are ignored
// silently, while a short or non-numeric position reply counts as bad. An LF does not count toward
// the limit, so ten, LF and ten pass.
const ReplyCase kReplies[] = {
    {"position reply", kStx + "A,?,123,R\r", {123}, 0},
    {"reply with LF", kStx + "A,?,045,B\r\n", {45}, 0},
    {"three fields", kStx + "A,?,123\r", {}, 1},
    {"other marker is ignored", kStx + "A,B,123,R\r", {}, 0},
    {"one field is ignored", kStx + "AOK\r", {}, 0},
    {"no digits in the azimuth", kStx + "A,?,ABC,R\r", {}, 1},
    {"21 characters without CR", std::string(21, '1'), {}, 1},
    {"LF is not counted", std::string(10, '1') + "\n" + std::string(10, '1') + "\r", {}, 0},
    {"empty lines", "\r\r\n\r", {}, 0},
};

TEST(Rotator_ProsistelD, ReportsParsedPositions) {
    ExpectReplies<Rotator_ProsistelD>(kProsistelD, kReplies);
}

TEST(Rotator_ProsistelD, OverlongLineIsReportedWithItsText) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_ProsistelD>(host, kProsistelD, 0, "COM3");
    host.statuses.clear();
    Feed(*r, std::string(21, '7') + "\r" + kStx + "A,?,010,R\r");
    ASSERT_EQ(host.statuses.size(), 1u);
    EXPECT_EQ(host.statuses[0], "Bad response \"" + std::string(21, '7') + "\" from rotator on COM3");
    // The over-long line gives the only status, and the valid reply after it is still parsed,
    // reporting 10.
    EXPECT_EQ(host.Reported(), std::vector<int>{10});
}

}  // namespace
