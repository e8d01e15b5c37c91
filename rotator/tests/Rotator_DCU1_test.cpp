/*
 * Tests the DCU-1 driver: a turn writes the heading at once and starts a 200 ms one-shot whose
 * expiry sends the start command. It never polls, stop writes nothing, replies report nothing, and
 * the line runs at 4800 baud.
 */
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_DCU1.h"
#include "rotator/tests/FakeRotatorHost.h"

namespace {

constexpr int kDCU1 = 1;

TEST(Rotator_DCU1, TurnSetsTheHeadingAndStartsItAfterTheOneShot) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_DCU1>(host, kDCU1);
    ASSERT_TRUE(r);
    EXPECT_FALSE(host.timers[Rotator::kTimerIdBase].running);   // no poll
    r->Rotate(45);
    EXPECT_EQ(host.written["COM1"], "AP1045;");
    const auto& t = host.timers[Rotator::kTimerIdBase];
    EXPECT_TRUE(t.running);
    EXPECT_TRUE(t.oneShot);
    EXPECT_EQ(t.ms, 200);
    r->OnTimer();
    EXPECT_EQ(host.written["COM1"], "AP1045;AM1;");
}

TEST(Rotator_DCU1, StopSendsNothingAndRepliesAreIgnored) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_DCU1>(host, kDCU1);
    r->DoStop();
    Feed(*r, ";123;045\r\n");
    EXPECT_EQ(host.written["COM1"], "");
    EXPECT_TRUE(host.Reported().empty());
    EXPECT_EQ(host.lastLine.baud, 4800);
}

}  // namespace
