// The serial port with its worker, on pty pairs standing in for the controller's cable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <tuple>

#include "rotator/Serial.h"
#include "rotator/Rotator.h"
#include "rotator/tests/FakeRotatorHost.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

// Records each serial event as (id, kind, value) under a mutex. The test thread reads the list
// while events are posted.
struct RecordingSink : SerialEventSink {
    std::mutex mutex;
    std::vector<std::tuple<int, int, long>> events;
    void PostSerialEvent(int id, int kind, long value) override {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(id, kind, value);
    }
    // Returns a copy, so the caller reads it without holding the lock.
    std::vector<std::tuple<int, int, long>> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    size_t Count(int kind) {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (const auto& e : events) n += std::get<1>(e) == kind;
        return n;
    }
};

class SerialTest : public ::testing::Test {
protected:
    // The pty's slave is linked as COM3 in the temp directory, and ZEVO_PORTS points there, so
    // opening "COM3" reaches the pty.
    void SetUp() override {
        ASSERT_TRUE(pty->Ok());
        ASSERT_TRUE(pty->LinkAs(dir.Path(), "COM3"));
        setenv("ZEVO_PORTS", dir.Path().c_str(), 1);
    }
    testkit::TempDir dir;
    // Held by pointer so a test can destroy the master early, as if the cable were pulled.
    std::unique_ptr<testkit::PtyPair> pty = std::make_unique<testkit::PtyPair>();
    FakeRotatorHost host;
    RecordingSink sink;
};

TEST_F(SerialTest, BytesArriveAsOneEventEachInOrder) {
    Serial s(host, sink);
    ASSERT_TRUE(s.Open(507, "COM3", LineSettings{}));
    ASSERT_TRUE(pty->Write(std::string("AZ=1\xF0", 5)));
    ASSERT_TRUE(testkit::WaitUntil([&] { return sink.Count(kSerialByte) == 5; }, 5000));
    const auto ev = sink.Events();
    const std::string expect("AZ=1\xF0", 5);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(std::get<0>(ev[i]), 507);
        EXPECT_EQ(std::get<1>(ev[i]), kSerialByte);
        // The value is masked to its low byte, so 0xF0 compares as 240 whatever sign the value
        // carries.
        EXPECT_EQ(std::get<2>(ev[i]) & 0xFF, static_cast<unsigned char>(expect[i]));
    }
}

TEST_F(SerialTest, WritesReachTheController) {
    Serial s(host, sink);
    ASSERT_TRUE(s.Open(500, "COM3", LineSettings{}));
    // An explicit length of 5 keeps the NULs: all five bytes, control byte included, must arrive
    // unchanged.
    EXPECT_TRUE(s.Write(std::string("W\0\0\x1F ", 5)));
    EXPECT_TRUE(pty->ReadUntil(std::string("W\0\0\x1F ", 5), 5000));
}

TEST_F(SerialTest, MissingAndBusyPortsFailWithTheReasonLogged) {
    Serial missing(host, sink);
    EXPECT_FALSE(missing.Open(500, "COM9", LineSettings{}));
    EXPECT_FALSE(missing.IsOpen());
    ASSERT_EQ(host.logs.size(), 1u);
    EXPECT_EQ(host.logs[0].second.rfind("Cannot open COM9: ", 0), 0u);

    Serial first(host, sink);
    ASSERT_TRUE(first.Open(500, "COM3", LineSettings{}));
    Serial second(host, sink);
    // A port already held by another Serial cannot be opened a second time.
    EXPECT_FALSE(second.Open(501, "COM3", LineSettings{}));
    ASSERT_EQ(host.logs.size(), 2u);
    EXPECT_EQ(host.logs[1].second.rfind("Cannot open COM3: ", 0), 0u);
}

TEST_F(SerialTest, DestroyingASilentPortEndsItsWorker) {
    auto s = std::make_unique<Serial>(host, sink);
    ASSERT_TRUE(s->Open(500, "COM3", LineSettings{}));
    s.reset();   // must return: the wake-up ends the worker's wait
    Serial again(host, sink);
    // This open succeeds only if the destroyed Serial let go of COM3.
    EXPECT_TRUE(again.Open(500, "COM3", LineSettings{}));   // the port was released
}

TEST_F(SerialTest, LostDeviceIsReportedOnceNotFlooded) {
    Serial s(host, sink);
    ASSERT_TRUE(s.Open(500, "COM3", LineSettings{}));
    pty.reset();   // the cable is pulled: the slave sees a hang-up
    ASSERT_TRUE(testkit::WaitUntil([&] { return sink.Count(kSerialError) >= 1; }, 5000));
    // However long it stays broken, the worker rests between looks and reports once.
    testkit::WaitUntil([&] { return sink.Count(kSerialError) > 1; }, 300);
    // The 300 ms wait is expected to time out, so its result is ignored and only the count is
    // checked.
    EXPECT_EQ(sink.Count(kSerialError), 1u);
}

}  // namespace

namespace {

TEST_F(SerialTest, WriteToAControllerThatTakesNothingGivesUp) {
    Serial s(host, sink);
    ASSERT_TRUE(s.Open(500, "COM3", LineSettings{}));
    // Nobody reads the master: the line's buffers fill and the write must not hang.
    EXPECT_FALSE(s.Write(std::string(4 * 1024 * 1024, 'M')));
    EXPECT_FALSE(s.Write("C\r"));   // still full: fails again, logged once
    ASSERT_EQ(host.logs.size(), 1u);
    // Both failed writes together leave a single log entry.
    EXPECT_EQ(host.logs[0].second.rfind("Write to serial port failed for COM3: ", 0), 0u)
        << host.logs[0].second;
}

}  // namespace
