/*
 * Checks the line framer: CR ends a line, an LF right after a CR is dropped, empty lines vanish,
 * and bytes without a CR wait as pending. An over-long line is reported once, and Reset forgets a
 * partial line. Each table case is fed whole and then split at every offset.
 */
#include <gtest/gtest.h>

#include "rotator/LineFramer.h"

namespace {

struct Recorder : LineFramer::Sink {
    std::vector<std::string> lines;
    int tooLong = 0;
    void OnLine(const std::string& line) override { lines.push_back(line); }
    // Puts a marker into the line list too, so a test can see where the overflow fell among the
    // real lines.
    void OnLineTooLong() override { ++tooLong; lines.push_back("<too long>"); }
};

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
    // Bytes still held after the feed for want of a CR; "ROTATE 0 9" leaves all 10.
    size_t pending;
};
const Case kCases[] = {
    {"one line", "VERSION\r", {"VERSION"}, 0},
    {"CR LF", "VERSION\r\n", {"VERSION"}, 0},
    {"two CR LF lines", "VERSION\r\nVERSION\r\n", {"VERSION", "VERSION"}, 0},
    {"empty line does not hold back the next", "\rSTOP 0\r", {"STOP 0"}, 0},
    {"empty lines between", "A\r\r\r\nB\r", {"A", "B"}, 0},
    {"no CR waits", "ROTATE 0 9", {}, 10},
    {"LF alone is part of the line", "A\nB\r", {"A\nB"}, 0},
    {"LF not after a CR stays", "A\r\n\nB\r", {"A", "\nB"}, 0},
};

TEST(LineFramer, CutsLines) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        LineFramer f;
        Recorder r;
        f.Feed(c.bytes.data(), c.bytes.size(), r);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(f.Pending(), c.pending);
    }
}

TEST(LineFramer, SameLinesWhereverTheStreamIsSplit) {
    for (const auto& c : kCases) {
        // cut runs up to the full size, so one feed of nothing and one of the whole stream are
        // both tried.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
            LineFramer f;
            Recorder r;
            f.Feed(c.bytes.data(), cut, r);
            f.Feed(c.bytes.data() + cut, c.bytes.size() - cut, r);
            EXPECT_EQ(r.lines, c.lines);
        }
    }
}

TEST(LineFramer, OverlongLineIsDroppedOnceAndTheNextLineWorks) {
    LineFramer f;
    Recorder r;
    const std::string big(LineFramer::kMaxLine * 3, 'A');
    // Nine times kMaxLine bytes with no CR still give only one overflow call, and the framer holds
    // no more than kMaxLine bytes.
    for (int i = 0; i < 3; ++i) f.Feed(big.data(), big.size(), r);   // in pieces, no CR
    EXPECT_EQ(r.tooLong, 1);
    EXPECT_LE(f.Pending(), LineFramer::kMaxLine);
    const std::string rest = "AAAA\rVERSION\r";
    f.Feed(rest.data(), rest.size(), r);
    // The "AAAA" that closes the over-long line is dropped with it, so the next line out is
    // VERSION.
    EXPECT_EQ(r.lines, (Lines{"<too long>", "VERSION"}));
}

TEST(LineFramer, LineOfExactlyTheLimitIsKept) {
    LineFramer f;
    Recorder r;
    const std::string line = std::string(LineFramer::kMaxLine, 'B') + "\r";
    f.Feed(line.data(), line.size(), r);
    ASSERT_EQ(r.lines.size(), 1u);
    // A line of exactly kMaxLine bytes is still delivered: the limit is inclusive.
    EXPECT_EQ(r.lines[0].size(), LineFramer::kMaxLine);
}

TEST(LineFramer, ResetForgetsAPartLine) {
    LineFramer f;
    Recorder r;
    f.Feed("ROTATE 0", 8, r);
    f.Reset();
    f.Feed("STOP 0\r", 7, r);
    EXPECT_EQ(r.lines, (Lines{"STOP 0"}));
}

}  // namespace
