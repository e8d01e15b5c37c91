// The log window's lines without a window: the queue that writers fill, the hand-over in one
// go, and the limit on the lines kept.
#include "server/app/LogLineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Reads the kept lines oldest first through Count and At, so each test can compare the whole kept
// window with one vector.
std::vector<std::string> Shown(const LogLineBuffer& b) {
    std::vector<std::string> out;
    for (size_t i = 0; i < b.Count(); ++i) out.push_back(b.At(i));
    return out;
}

// Push is expected to return true only for a line that lands in an empty queue. "a" asks for a
// flush, and "b" and "c" join that batch. After Flush hands all three over, "d" asks again.
// Flushed lines stay readable through At.
TEST(LogLineBuffer, AsksForOneFlushPerBatch) {
    LogLineBuffer b;
    EXPECT_TRUE(b.Push("a"));
    EXPECT_FALSE(b.Push("b"));
    EXPECT_FALSE(b.Push("c"));
    EXPECT_EQ(b.Flush(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(b.Flush().empty());
    EXPECT_TRUE(b.Push("d"));
    EXPECT_EQ(b.Flush(), std::vector<std::string>{"d"});
    EXPECT_EQ(Shown(b), (std::vector<std::string>{"a", "b", "c", "d"}));
}

struct LimitCase {
    const char* name;
    std::vector<size_t> batches;   // lines pushed before each flush
};

TEST(LogLineBuffer, KeepsTheNewestLinesOnly) {
    const size_t max = LogLineBuffer::kMaxLines;
    const LimitCase cases[] = {
        {"one line", {1}},
        {"exactly full", {max}},
        {"one over in one batch", {max + 1}},
        {"one over in two batches", {max, 1}},
        {"a batch three times the limit", {3 * max + 7}},
        {"many small batches", {max / 2, max / 2, max / 2, 3}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogLineBuffer b;
        size_t total = 0;
        for (size_t n : c.batches) {
            for (size_t i = 0; i < n; ++i) b.Push(std::to_string(total++));
            // At most max lines come out of one Flush. The checks on At(0) below require them to
            // be the newest of the batch.
            const size_t added = b.Flush().size();
            EXPECT_EQ(added, std::min(n, max));
        }
        const size_t kept = std::min(total, max);
        ASSERT_EQ(b.Count(), kept);
        EXPECT_EQ(b.At(0), std::to_string(total - kept));
        EXPECT_EQ(b.At(kept - 1), std::to_string(total - 1));
        // Each kept line must be one more than the one before it, so no line inside the window was
        // dropped or reordered.
        for (size_t i = 1; i < kept; ++i) {
            ASSERT_EQ(std::stoul(b.At(i)), std::stoul(b.At(i - 1)) + 1) << i;
        }
    }
}

// Four writers push 1000 lines each while this thread keeps flushing until all 4000 have come out.
// Count can equal 4000 only if kMaxLines is at least 4000.
TEST(LogLineBuffer, WritersOnSeveralThreadsLoseNothingBelowTheLimit) {
    LogLineBuffer b;
    std::vector<std::thread> writers;
    int flushRequests = 0;
    std::vector<int> requests(4, 0);
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&b, &requests, t] {
            // Each writer adds its Push results only into its own slot, so no two threads write
            // the same int.
            for (int i = 0; i < 1000; ++i) requests[t] += b.Push(std::to_string(t) + ":" + std::to_string(i));
        });
    }
    size_t flushed = 0;
    while (flushed < 4000) flushed += b.Flush().size();
    for (auto& w : writers) w.join();
    for (int r : requests) flushRequests += r;
    EXPECT_EQ(b.Count(), 4000u);
    EXPECT_GE(flushRequests, 1);
    // Each writer's lines stay in its order.
    std::vector<int> next(4, 0);
    for (size_t i = 0; i < b.Count(); ++i) {
        const std::string& l = b.At(i);
        // Each line is written as "t:i", where t is a single digit, so the first character names
        // the writer and the text after the colon is its count.
        const int t = l[0] - '0';
        EXPECT_EQ(l.substr(2), std::to_string(next[t]++));
    }
}

}  // namespace
