/*
 * Tests the log through a sink that records every stamp, text and status the log hands to its
 * window. The cases cover which printed lines pass each level (including clamped levels and the
 * starting level), how system and socket errors are named, that filled formats lose their trailing
 * line ends, that standard error and the window carry the same stamp, and how a window is set,
 * replaced and detached. A two-thread case checks that writers never enter the sink at once and
 * that each thread keeps its own order. Each test captures standard error around its writes so the
 * stamped copies stay out of the test output.
 */
#include "server/log/CLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Records what the log hands to its window.
class RecordingSink : public ILogSink {
public:
    // Stamps and texts go to two parallel vectors, so stamps[i] belongs to lines[i]; tests compare
    // whole vectors, which checks both content and order.
    void OnLogLine(const std::string& stamp, const std::string& text) override {
        stamps.push_back(stamp);
        lines.push_back(text);
    }
    // Statuses are kept apart from lines so a test can check that a status reaches only a window
    // that was set when it was posted.
    void OnSetStatus(int index) override { statuses.push_back(index); }
    std::vector<std::string> stamps;
    std::vector<std::string> lines;
    std::vector<int> statuses;
};

// One row of the level table: the level handed to SetLevel and the exact texts that must reach the
// window, in order.
struct LevelCase {
    const char* name;
    int level;                    // the level chosen in the View menu
    std::vector<std::string> shown;
};

// Writes one line of every kind; the expected lists say which of them reach the window.
void WriteOneOfEach(CLog& log) {
    // Only these three Print calls are gated by level; the four posts that follow are shown at any
    // level, which is why every expected list ends with the same four texts.
    log.Print(CLog::kError, "error %d", 1);
    log.Print(CLog::kInfo, "info %d", 2);
    log.Print(CLog::kDebug, "debug %d", 3);
    log.Post("posted");
    log.PostFormat1("format1 %d", 4);
    // PostSystemError inserts the blank itself, so "system" needs none to give "system No such
    // file or directory".
    log.PostSystemError("system", ENOENT);
    // PostSocketError appends the name directly, so the text carries its own trailing blank to
    // give "socket Connection refused".
    log.PostSocketError("socket ", 10061);
}

TEST(CLog, LevelDecidesWhichPrintedLinesAreShown) {
    const std::vector<std::string> always = {"posted", "format1 4",
                                             "system No such file or directory",
                                             "socket Connection refused"};
    // Appends the four always-shown texts after the printed ones, matching the order in which
    // WriteOneOfEach writes them.
    const auto with = [&](std::vector<std::string> printed) {
        printed.insert(printed.end(), always.begin(), always.end());
        return printed;
    };
    // The last two rows exercise the clamp in SetLevel: -5 behaves as 0 (errors only) and 9 as 2
    // (everything).
    const LevelCase cases[] = {
        {"errors", 0, with({"error 1"})},
        {"information", 1, with({"error 1", "info 2"})},
        {"debug", 2, with({"error 1", "info 2", "debug 3"})},
        {"below range clamps to errors", -5, with({"error 1"})},
        {"above range clamps to debug", 9, with({"error 1", "info 2", "debug 3"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log per case, so one case's level and window cannot leak into the next.
        CLog log;
        RecordingSink sink;
        log.SetWindow(&sink);
        log.SetLevel(c.level);
        testing::internal::CaptureStderr();
        WriteOneOfEach(log);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(sink.lines, c.shown);
    }
}

// SetLevel is never called: the log starts at kInfo, so the debug line is dropped and the info
// line shown.
TEST(CLog, StartsAtInformationLevelBeforeAnyViewSetsIt) {
    CLog log;
    RecordingSink sink;
    log.SetWindow(&sink);
    testing::internal::CaptureStderr();
    log.Print(CLog::kDebug, "hidden");
    log.Print(CLog::kInfo, "shown");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sink.lines, std::vector<std::string>{"shown"});
}

struct SocketCase {
    const char* name;
    int err;
    std::string expected;
};

TEST(CLog, SocketErrorsAreNamedFromTheTable) {
    // The rows cover a Winsock number, errno values that map to Winsock numbers, both sides of a
    // gap in the table (10071 named, 10090 not), and numbers with no entry, which fall back to
    // their decimal value, negative ones included; ENOENT has no Winsock counterpart, so its own
    // number is expected.
    const SocketCase cases[] = {
        {"Winsock refused", 10061, "connect: Connection refused"},
        {"errno refused", ECONNREFUSED, "connect: Connection refused"},
        {"no error", 0, "connect: No error"},
        {"errno reset", ECONNRESET, "connect: Connection reset by peer"},
        {"errno would block", EWOULDBLOCK, "connect: Operation would block"},
        {"host not found", 11001, "connect: Host not found"},
        {"no host data", 11004, "connect: No host data of that type was found"},
        {"last Winsock entry before the gap", 10071, "connect: Too many levels of remote in path"},
        {"Winsock number missing from the table", 10090, "connect: 10090"},
        {"unknown large number", 123456, "connect: 123456"},
        {"errno without a Winsock counterpart", ENOENT, "connect: " + std::to_string(ENOENT)},
        {"negative number", -7, "connect: -7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLog log;
        RecordingSink sink;
        log.SetWindow(&sink);
        testing::internal::CaptureStderr();
        log.PostSocketError("connect: ", c.err);
        testing::internal::GetCapturedStderr();
        // ASSERT rather than EXPECT so that lines[0] below is never read from an empty vector.
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_EQ(sink.lines[0], c.expected);
    }
}

TEST(CLog, SystemErrorTextHasNoTrailingLineEnd) {
    CLog log;
    RecordingSink sink;
    log.SetWindow(&sink);
    testing::internal::CaptureStderr();
    // Walks errno values 0 to 139 plus one far beyond them; each must give "Open ", a non-empty
    // message and no trailing newline, carriage return or blank left over from the system's text.
    for (int err = 0; err < 140; ++err) log.PostSystemError("Open", err);
    log.PostSystemError("Open", 99999);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(sink.lines.size(), 141u);
    for (const auto& line : sink.lines) {
        SCOPED_TRACE(line);
        ASSERT_GT(line.size(), 5u);
        EXPECT_EQ(line.compare(0, 5, "Open "), 0);
        EXPECT_NE(line.back(), '\n');
        EXPECT_NE(line.back(), '\r');
        EXPECT_NE(line.back(), ' ');
    }
    // Lines were pushed in errno order starting at 0, so position ENOENT holds that value's text.
    EXPECT_EQ(sink.lines[ENOENT], "Open No such file or directory");
}

struct FormatCase {
    const char* name;
    std::string expected;
};

TEST(CLog, FormatsFillAndNoLineEndIsLeft) {
    CLog log;
    RecordingSink sink;
    log.SetWindow(&sink);
    // 3000 characters check that a long filled format reaches the window whole.
    const std::string longText(3000, 'x');
    testing::internal::CaptureStderr();
    log.Print(CLog::kError, "Switch %d at %s answered %x", 3, "COM5", 255);
    // The "\n" here and the "\r\n" below are stripped before the window sees the text, and the
    // empty post still gives one empty line.
    log.PostFormat1("WSAStartup() failed with error %d\n", 10091);
    log.Print(CLog::kInfo, "%s", longText.c_str());
    log.Print(CLog::kInfo, "two ends\r\n");
    log.Post("");
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {"Switch 3 at COM5 answered ff",
                                               "WSAStartup() failed with error 10091", longText,
                                               "two ends", ""};
    EXPECT_EQ(sink.lines, expected);
}

TEST(CLog, EveryShownLineGoesToStandardErrorAlsoWithoutWindow) {
    CLog log;
    testing::internal::CaptureStderr();
    log.Print(CLog::kInfo, "Read %d lines from configuration file", 12);
    // Dropped before anything is written, so standard error holds exactly two lines.
    log.Print(CLog::kDebug, "not shown");
    log.PostSocketError("accept: ", 10054);
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the shape of the HH:MM:SS stamp is matched, since the time of day is not known in
    // advance.
    const std::regex expected(
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] Read 12 lines from configuration file\n"
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] accept: Connection reset by peer\n");
    EXPECT_TRUE(std::regex_match(err, expected)) << err;
}

TEST(CLog, WindowAndStandardErrorCarryTheSameStamp) {
    CLog log;
    RecordingSink sink;
    log.SetWindow(&sink);
    testing::internal::CaptureStderr();
    log.Post("first");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(sink.stamps.size(), 1u);
    // The standard-error copy is exactly the window's stamp, a blank, the text and a newline, so
    // both copies share one stamp.
    EXPECT_EQ(err, sink.stamps[0] + " first\n");
}

TEST(CLog, AWindowThatGoesLeavesItsSuccessorInPlace) {
    CLog log;
    RecordingSink old, successor;
    testing::internal::CaptureStderr();
    log.SetWindow(&old);
    log.SetWindow(&successor);
    // Detaching a window that is no longer the one set changes nothing; the successor keeps
    // receiving lines.
    log.DetachWindow(&old);   // the old window is destroyed after the new one took over
    log.Post("still shown");
    // After this the next line goes to standard error only, so neither sink records it.
    log.DetachWindow(&successor);
    log.Post("only on standard error");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(old.lines.empty());
    EXPECT_EQ(successor.lines, std::vector<std::string>{"still shown"});
}

TEST(CLog, DetachedWindowGetsNothingMore) {
    CLog log;
    RecordingSink sink;
    testing::internal::CaptureStderr();
    log.Post("before");
    // Posted before any window is set, so it is dropped; the 0 after SetWindow(nullptr) is dropped
    // too, leaving only 2 recorded.
    log.SetStatus(1);
    log.SetWindow(&sink);
    log.Post("while set");
    log.SetStatus(2);
    log.SetWindow(nullptr);
    log.Post("after");
    log.SetStatus(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sink.lines, std::vector<std::string>{"while set"});
    EXPECT_EQ(sink.statuses, std::vector<int>{2});
}

// A sink that checks it is never entered by two writers at once.
class OneAtATimeSink : public ILogSink {
public:
    void OnLogLine(const std::string&, const std::string& text) override {
        // exchange sets the flag and returns its previous value; finding it already true means
        // another writer is inside at the same moment.
        if (inside.exchange(true)) overlapped = true;
        lines.push_back(text);
        inside = false;
    }
    void OnSetStatus(int) override {}
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    std::vector<std::string> lines;
};

// The worker writes error lines while the main thread cycles the level through 0, 1 and 2; kError
// passes at every level, so no worker line may be lost whatever level a writer sees.
TEST(CLog, WritersOnTwoThreadsWhileTheLevelChangesLoseNoErrorLine) {
    CLog log;
    OneAtATimeSink sink;
    log.SetWindow(&sink);
    constexpr int kLines = 2000;
    testing::internal::CaptureStderr();
    std::thread worker([&] {
        for (int i = 0; i < kLines; ++i) log.Print(CLog::kError, "worker %d", i);
    });
    std::thread other([&] {
        for (int i = 0; i < kLines; ++i) log.Post("ui " + std::to_string(i));
    });
    for (int i = 0; i < kLines; ++i) log.SetLevel(i % 3);
    worker.join();
    other.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sink.overlapped.load());
    ASSERT_EQ(sink.lines.size(), 2u * kLines);
    // Each thread's lines keep their order.
    int nextWorker = 0, nextUi = 0;
    // Lines of the two threads interleave, but each thread's numbers must appear in rising order
    // with none missing.
    for (const auto& line : sink.lines) {
        if (line.rfind("worker ", 0) == 0)
            ASSERT_EQ(line, "worker " + std::to_string(nextWorker++));
        else
            ASSERT_EQ(line, "ui " + std::to_string(nextUi++));
    }
    // Standard error holds whole lines only.
    int newlines = 0;
    // One newline per shown line (4000 here) shows standard error received only whole lines.
    for (char ch : err) newlines += ch == '\n';
    EXPECT_EQ(newlines, 2 * kLines);
}

}  // namespace
