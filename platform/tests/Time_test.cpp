#include "platform/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Time, TickNeverGoesBack) {
    uint64_t last = platform::TickMs();
    for (int i = 0; i < 100000; ++i) {
        const uint64_t now = platform::TickMs();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Time, TickCountsMillisecondsNotSecondsOrMicroseconds) {
    const uint64_t before = platform::TickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint64_t elapsed = platform::TickMs() - before;
    EXPECT_GE(elapsed, 30u);         // a clock in seconds would show 0 or 1
    EXPECT_LT(elapsed, 30u * 1000);  // a clock in microseconds would show 30000 or more
}

}  // namespace
