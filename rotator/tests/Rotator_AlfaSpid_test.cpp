/*
 * Tests the AlfaSpid driver. It checks the 13-byte frames sent for turn, stop and status request,
 * and the refusal of azimuths outside the span. On the reply side it covers five-byte replies and
 * finding the next frame after a broken one. A reply split anywhere must report the same. Repeated
 * bad frames must give a single error log.
 */
#include <gtest/gtest.h>

#include "rotator/drivers/Rotator_AlfaSpid.h"
#include "rotator/tests/FakeRotatorHost.h"
#include "rotator/tests/RotatorReplies.h"

namespace {

constexpr int kSpid = 5;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

TEST(Rotator_AlfaSpid, FramesOnTheLine) {
    struct Case { const char* name; int azimuth; std::string frame; };
    const Case cases[] = {
        // 'W', H1-H3 digits of azimuth + 360, then seven 0x00 (H4, PH, V1-V4, PV), K, blank
        {"270", 270, Bytes({'W', '6', '3', '0', 0, 0, 0, 0, 0, 0, 0, 0x2F, 0x20})},
        {"north", 0, Bytes({'W', '3', '6', '0', 0, 0, 0, 0, 0, 0, 0, 0x2F, 0x20})},
        {"359", 359, Bytes({'W', '7', '1', '9', 0, 0, 0, 0, 0, 0, 0, 0x2F, 0x20})},
        {"-180", -180, Bytes({'W', '1', '8', '0', 0, 0, 0, 0, 0, 0, 0, 0x2F, 0x20})},
        {"540", 540, Bytes({'W', '9', '0', '0', 0, 0, 0, 0, 0, 0, 0, 0x2F, 0x20})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRotatorHost host;
        auto r = StartedRotator<Rotator_AlfaSpid>(host, kSpid);
        ASSERT_TRUE(r);
        // The frame carries azimuth + 360 as ASCII digits, so 270 becomes '6','3','0' and -180
        // becomes '1','8','0'.
        r->Rotate(c.azimuth);
        EXPECT_EQ(host.written["COM1"], c.frame);
    }
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_AlfaSpid>(host, kSpid);
    r->DoStop();
    r->OnTimer();
    // Stop ends with K 0x0F and the status request with 0x1F; both carry all-zero digit bytes. The
    // port is opened at 1200 baud.
    EXPECT_EQ(host.written["COM1"], Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0x20}) +
                                        Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x20}));
    EXPECT_EQ(host.lastLine.baud, 1200);
}

TEST(Rotator_AlfaSpid, AzimuthsOutsideTheFrameAreRefused) {
    // The accepted span is -180 to 540, so values just outside it, such as -181 and 541, write
    // nothing.
    for (int az : {-181, 541, 640, -361}) {
        SCOPED_TRACE(az);
        FakeRotatorHost host;
        auto r = StartedRotator<Rotator_AlfaSpid>(host, kSpid);
        r->Rotate(az);
        EXPECT_EQ(host.written["COM1"], "");
    }
}

// Reply digits are raw byte values 0 to 9, not ASCII, and hold azimuth + 360. 4,5,0 is 450 - 360 =
// 90. 2,7,0 is -90, reported as 270. A digit byte of 10 spoils its frame.
const ReplyCase kReplies[] = {
    {"360 is north", Bytes({'W', 3, 6, 0, 0x20}), {0}, 0},
    {"90", Bytes({'W', 4, 5, 0, 0x20}), {90}, 0},
    {"-90 is 270", Bytes({'W', 2, 7, 0, 0x20}), {270}, 0},
    {"two frames", Bytes({'W', 4, 5, 0, 0x20, 'W', 4, 5, 5, 0x20}), {90, 95}, 0},
    {"lost first byte: next frame still found",
     Bytes({3, 6, 0, 0x20, 'W', 4, 5, 0, 0x20}), {90}, 1},
    {"wrong end byte, next frame found",
     Bytes({'W', 3, 6, 0, 0x21, 'W', 4, 5, 0, 0x20}), {90}, 1},
    {"frame starting inside a broken one",
     Bytes({'W', 3, 'W', 4, 5, 0, 0x20}), {90}, 1},
    {"digit value above 9", Bytes({'W', 3, 10, 0, 0x20}), {}, 1},
    {"noise only", Bytes({0x20, 0x20, 0x00}), {}, 1},
};

TEST(Rotator_AlfaSpid, ReportsParsedPositions) {
    ExpectReplies<Rotator_AlfaSpid>(kSpid, kReplies);
}

TEST(Rotator_AlfaSpid, SplitFramesReportTheSame) {
    ExpectSplitRepliesReport<Rotator_AlfaSpid>(
        kSpid, Bytes({'W', 4, 5, 0, 0x20, 'W', 6, 3, 0, 0x20}), {90, 270});
}

TEST(Rotator_AlfaSpid, BadFrameIsLoggedOnceWithItsBytesShown) {
    FakeRotatorHost host;
    auto r = StartedRotator<Rotator_AlfaSpid>(host, kSpid, 0, "COM9");
    Feed(*r, Bytes({'W', 3, 6, 0, 0x21}));
    Feed(*r, Bytes({'W', 3, 6, 0, 0x22}));
    int errors = 0;
    for (const auto& l : host.logs) errors += l.first == LogLevel::Error;
    // Two bad frames in a row log one error, showing the bytes before the wrong end byte in
    // escaped form.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(host.Logged("Bad response \"W\\x03\\x06\\x00\" from rotator on COM9"));
}

}  // namespace
