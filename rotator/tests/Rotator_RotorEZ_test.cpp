/*
 * Tests the RotorEZ driver: the bytes written to turn, stop and poll, the 4800 baud line with its
 * running poll timer, and the byte-by-byte parsing of ';'-led replies, also when they arrive
 * split.
 */
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_RotorEZ.h"
#include "rotator/tests/FakeRotatorHost.h"
#include "rotator/tests/RotatorReplies.h"

namespace {

constexpr int kRotorEZ = 2;

TEST(Rotator_RotorEZ, TurnStopAndPollBytes) {
    struct Case { const char* name; int azimuth; std::string bytes; };
    // A turn is "AP1", then the azimuth padded to three digits, then ";AM1;". For example, 45
    // gives "AP1045;AM1;".
    const Case cases[] = {
        {"three digits", 270, "AP1270;AM1;"},
        {"padded", 45, "AP1045;AM1;"},
        {"north", 0, "AP1000;AM1;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRotatorHost host;
        auto r = StartedRotator<Rotator_RotorEZ>(host, kRotorEZ);
        ASSERT_TRUE(r);
        r->Rotate(c.azimuth);
        EXPECT_EQ(host.written["COM1"], c.bytes);
    }
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_RotorEZ>(host, kRotorEZ);
    r->DoStop();
    r->OnTimer();
    // One stop followed by one poll writes ";AI1;" in total.
    EXPECT_EQ(host.written["COM1"], ";AI1;");
    EXPECT_EQ(host.lastLine.baud, 4800);
    EXPECT_TRUE(host.timers[Rotator::kTimerIdBase].running);
}

// A ';' opens a reply of up to three digits. The reply ends at the next ';' or after its third
// digit. Digits outside a reply are dropped. Any other byte counts as one bad response (the last
// field), so CR LF counts 2. A bad byte ends its reply.
const ReplyCase kReplies[] = {
    {"reply of three digits", ";005", {5}, 0},
    {"two replies", ";123;124", {123, 124}, 0},
    {"short reply ends at the next semicolon", ";5;", {5}, 0},
    {"lone semicolons", ";;;", {}, 0},
    {"a byte outside a reply is a bad response", "X", {}, 1},
    {"a line end before a reply", "\r\n;045", {45}, 2},
    {"digits without a semicolon", "359", {}, 0},
    {"bad byte inside a reply", ";1X2", {}, 1},
    {"bad byte does not count towards the next reply", ";1X;023", {23}, 1},
    {"fourth digit belongs to no reply", ";1234", {123}, 0},
};

TEST(Rotator_RotorEZ, ReportsParsedPositions) {
    ExpectReplies<Rotator_RotorEZ>(kRotorEZ, kReplies);
}

TEST(Rotator_RotorEZ, SplitRepliesReportTheSame) {
    // The same bytes are fed cut at different points, and must report the same positions. ";5;"
    // reports 5.
    ExpectSplitRepliesReport<Rotator_RotorEZ>(kRotorEZ, ";123;5;;359", {123, 5, 359});
}

}  // namespace
