// Table tests of a driver's reply parsing: each case's bytes go to a rotator of its own, started
// on a fresh host, and what the host then holds is checked while the rotator still runs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "rotator/tests/FakeRotatorHost.h"

/// A reply, the positions it reports and how many bad-response status lines it gives.
struct ReplyCase {
    const char* name;
    std::string bytes;
    std::vector<int> reported;
    int badResponses;
};

/// A reply, the positions it reports and the status lines themselves.
struct ReplyLinesCase {
    const char* name;
    std::string bytes;
    std::vector<int> reported;
    std::vector<std::string> statuses;
};

/// Every case on a rotator of type T; the status lines of its start-up do not count.
template <class T, size_t N>
void ExpectReplies(int type, const ReplyCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRotatorHost host;
        auto r = StartedRotator<T>(host, type);
        ASSERT_TRUE(r);
        host.statuses.clear();
        Feed(*r, c.bytes);
        EXPECT_EQ(host.Reported(), c.reported);
        EXPECT_EQ(static_cast<int>(host.statuses.size()), c.badResponses);
    }
}

template <class T, size_t N>
void ExpectReplies(int type, const ReplyLinesCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRotatorHost host;
        auto r = StartedRotator<T>(host, type);
        ASSERT_TRUE(r);
        host.statuses.clear();
        Feed(*r, c.bytes);
        EXPECT_EQ(host.Reported(), c.reported);
        EXPECT_EQ(host.statuses, c.statuses);
    }
}

/// The reply cut in two at every offset (and handed over in two parts) reports the positions.
template <class T>
void ExpectSplitRepliesReport(int type, const std::string& reply, const std::vector<int>& positions) {
    for (size_t cut = 0; cut <= reply.size(); ++cut) {
        SCOPED_TRACE(cut);
        FakeRotatorHost host;
        auto r = StartedRotator<T>(host, type);
        ASSERT_TRUE(r);
        Feed(*r, reply.substr(0, cut));
        Feed(*r, reply.substr(cut));
        EXPECT_EQ(host.Reported(), positions);
    }
}
