// The link to ZEVO Rotator against a fake rotator program on a loopback port: configuration on
// every connect, turn and stop commands, position reports, loss and reconnection, and the
// program started when the local one does not answer.
#include "server/comms/CRotatorLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/comms/CIOManager.h"
#include "server/comms/tests/OnWorker.h"
#include "server/comms/tests/WorkerLog.h"
#include "server/model/CRotorList.h"
#include "server/testsupport/ConfigFixture.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

constexpr int kWaitMs = 5000;
// Past one retry period of the link.
constexpr int kRetryWaitMs = 8000;

// The clients' side: Rotation broadcasts made on the worker, read by the test.
class Rotations : public IRotationSink {
public:
    void BroadcastRotation(const CRotor& rotor) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back({rotor.GetID(), rotor.GetPosition()});
    }
    std::vector<std::pair<int, int>> WaitForCount(size_t n) {
        for (int i = 0; i < kWaitMs / 10; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_seen.size() >= n) return m_seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_seen;
};

std::string Config(bool start, const std::string& moreRotators = "") {
    return std::string(R"({"StartZEVORotator": )") + (start ? "true" : "false") + R"(,
        "Antennas": [], "Radios": [{"Station": 1, "Radio": 1}],
        "Rotators": [)" + moreRotators + R"({"ID": 3, "Control": "Serial", "Model": "yaesu", "CommPort": "COM3", "Poll": 1000},
                     {"ID": 4, "Control": "Serial", "Model": "AlfaSpid", "CommPort": "COM4",
                      "Address": "localhost", "CCWLimit": 10},
                     {"ID": 5, "Control": "Test"}]})";
}

class RotatorLinkTest : public ::testing::Test {
protected:
    // Loads the rotators and starts them against the listener's port, then the worker.
    void Begin(bool startProgram, bool listen = true, const std::string& moreRotators = "") {
        const testsupport::LoadResult r = testsupport::LoadConfigText(Config(startProgram, moreRotators));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        if (listen) {
            ASSERT_TRUE(listener->Listen());
            port = listener->Port();
        } else {
            port = testkit::FreeTcpPort();
        }
        theLog.SetWindow(&log);
        theRotatorLink.Clear();
        theRotatorLink.SetManager(&manager);
        theRotatorLink.SetPort(port);
        theRotatorLink.SetStarter([this] {
            ++starts;
            return starterError.load();
        });
        engine::SetRotations(&rotations);
        ASSERT_TRUE(theRotors.StartAll());
        ASSERT_TRUE(manager.StartWorker());
    }
    void TearDown() override {
        manager.Shutdown();
        theRotatorLink.Clear();
        theRotatorLink.SetManager(nullptr);
        theRotatorLink.SetPort(CRotatorLink::kPort);
        theRotatorLink.SetStarter(nullptr);
        engine::SetRotations(&rotationsBefore);
        engine::SetRotators(nullptr);
        testsupport::ResetModel();
    }
    // Accepts the link's connection and reads its configuration.
    std::unique_ptr<testkit::TcpConn> AcceptConfigured(int timeoutMs = kWaitMs) {
        auto conn = listener->Accept(timeoutMs);
        if (!conn) return nullptr;
        EXPECT_TRUE(conn->ReadUntil(kConfiguration, kWaitMs)) << conn->Received();
        EXPECT_EQ(conn->Take(), kConfiguration);
        return conn;
    }
    void Direction(int rotator, int direction, bool stop) {
        worker.Run([=] { theRotors.HandleDirection(-1, -1, -1, rotator, direction, stop); });
    }

    static constexpr const char* kConfiguration =
        "VERSION\rCONFIGURE 0 COM3 4 1000\rCONFIGURE 1 COM4 5 2000\r";

    WorkerLog log{CLog::kInfo};
    CIOManager manager;
    OnWorker worker{&manager, kWaitMs};
    Rotations rotations;
    IRotationSink& rotationsBefore = engine::Rotations();   // the clients' broadcast
    std::unique_ptr<testkit::TcpListener> listener = std::make_unique<testkit::TcpListener>();
    int port = 0;
    std::atomic<int> starts{0};
    std::atomic<int> starterError{0};
};

TEST_F(RotatorLinkTest, RotatorsOfOneAddressShareALink) {
    Begin(false);
    ASSERT_EQ(theRotatorLink.GetLinkCount(), 1) << "127.0.0.1 and localhost are one machine";
    EXPECT_EQ(theRotatorLink.GetLink(0)->GetChannelCount(), 2) << "the test rotator has no channel";
}

TEST_F(RotatorLinkTest, RotatorWhoseAddressDoesNotResolveIsLeftOut) {
    // A label longer than 63 characters: refused by the resolver without asking the network.
    const std::string address = std::string(64, 'x') + ".invalid";
    Begin(false, true,
          R"({"ID": 9, "Control": "Serial", "Model": "yaesu", "CommPort": "COM9", "Address": ")" + address +
              R"("},)");
    EXPECT_TRUE(log.WaitFor("Rotator 9 is left out: its address " + address + " cannot be resolved"));
    ASSERT_EQ(theRotatorLink.GetLinkCount(), 1);
    // The others are configured and driven as ever.
    auto conn = AcceptConfigured();
    ASSERT_NE(conn, nullptr);
    Direction(3, 90, false);
    Direction(9, 90, false);
    EXPECT_TRUE(conn->ReadUntil("ROTATE 0 90\r", kWaitMs)) << conn->Received();
}

TEST_F(RotatorLinkTest, ConfiguresOnConnectThenCarriesTurnsStopsAndReports) {
    Begin(false);
    auto conn = AcceptConfigured();
    ASSERT_NE(conn, nullptr);
    ASSERT_TRUE(conn->Send("VERSION 1.02\r"));
    EXPECT_TRUE(log.WaitFor("ZEVO Rotator Version 1.02"));

    Direction(4, 100, false);   // CCW limit 10: azimuth 100 sent as it is
    Direction(3, 361, false);
    Direction(4, -1, true);
    Direction(9, 10, false);    // no such rotator: nothing sent
    ASSERT_TRUE(conn->ReadUntil("STOP 1\r", kWaitMs)) << conn->Received();
    EXPECT_EQ(conn->Take(), "ROTATE 1 100\rROTATE 0 1\rSTOP 1\r");

    // Reports: a leading zero, a channel the link does not have, a line feed carried into the
    // next line, an over-long line, a line without a blank.
    ASSERT_TRUE(conn->Send("1 090\r5 100\r0 123\r\n1 045\r1234567890123456789012\r77\r"));
    ASSERT_TRUE(conn->Send("0 124\r"));
    const auto seen = rotations.WaitForCount(3);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{4, 100}, {3, 123}, {3, 124}}));
    EXPECT_EQ(log.Count("Rotator message too long: 123456789012345678901"), 1) << log.Dump();
}

TEST_F(RotatorLinkTest, ReportsSplitAcrossReadsAreJoined) {
    Begin(false);
    auto conn = AcceptConfigured();
    ASSERT_NE(conn, nullptr);
    const std::string report = "1 270\r0 005\r";
    for (char c : report) {
        ASSERT_TRUE(conn->Send(std::string(1, c)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(rotations.WaitForCount(2), (std::vector<std::pair<int, int>>{{4, 280}, {3, 5}}));
}

TEST_F(RotatorLinkTest, ALostConnectionIsMadeAgainAndConfiguredAgain) {
    Begin(true);
    auto conn = AcceptConfigured();
    ASSERT_NE(conn, nullptr);
    conn->Close();
    auto again = AcceptConfigured();
    ASSERT_NE(again, nullptr) << log.Dump();
    EXPECT_EQ(starts.load(), 0) << "the program answered: nothing to start";
    Direction(3, 45, false);
    EXPECT_TRUE(again->ReadUntil("ROTATE 0 45\r", kWaitMs)) << again->Received();
}

TEST_F(RotatorLinkTest, ALocalProgramThatIsGoneIsStartedAndConnectedOnRetry) {
    Begin(true);
    auto conn = AcceptConfigured();
    ASSERT_NE(conn, nullptr);
    // The program ends: its listener goes first, then the connection.
    listener->Close();
    conn->Close();
    for (int i = 0; i < kWaitMs / 10 && starts.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(starts.load(), 1) << log.Dump();
    // The started program listens; the retry timer finds it.
    listener = std::make_unique<testkit::TcpListener>();
    ASSERT_TRUE(listener->Listen(port));
    auto again = AcceptConfigured(kRetryWaitMs);
    ASSERT_NE(again, nullptr) << log.Dump();
    EXPECT_EQ(starts.load(), 1);
    EXPECT_EQ(log.Count("TCP rotator connect failed for 127.0.0.1. Retrying..."), 0);
}

TEST_F(RotatorLinkTest, NothingListeningIsRetriedByTimerAndReportedOnce) {
    Begin(false, false);
    ASSERT_TRUE(log.WaitFor("TCP rotator connect failed for 127.0.0.1. Retrying..."));
    EXPECT_EQ(starts.load(), 0) << "StartZEVORotator is false";
    // A turn while not connected is lost, with a line.
    Direction(3, 45, false);
    EXPECT_TRUE(log.WaitFor("TCP rotator write failed: Transport endpoint is not connected")) << log.Dump();
    ASSERT_TRUE(listener->Listen(port));
    auto conn = AcceptConfigured(kRetryWaitMs);
    ASSERT_NE(conn, nullptr) << log.Dump();
    EXPECT_EQ(log.Count("TCP rotator connect failed for 127.0.0.1. Retrying..."), 1);
}

TEST_F(RotatorLinkTest, AProgramThatCannotBeStartedIsReportedAndRetried) {
    starterError = ENOENT;
    Begin(true, false);
    ASSERT_TRUE(log.WaitFor("Unable to start ZEVO Rotator: No such file or directory")) << log.Dump();
    EXPECT_EQ(starts.load(), 1);
    ASSERT_TRUE(listener->Listen(port));
    auto conn = AcceptConfigured(kRetryWaitMs);
    ASSERT_NE(conn, nullptr) << log.Dump();
    EXPECT_EQ(starts.load(), 1) << "started once per lost connection";
}

}  // namespace
