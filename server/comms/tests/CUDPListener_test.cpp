// The UDP listener on loopback, and the N1MM Logger datagrams it carries.
#include "server/comms/CUDPListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SystemError.h"
#include "server/comms/CIOManager.h"
#include "server/comms/CN1MMLoggerListener.h"
#include "server/comms/CN1MMSettings.h"
#include "server/comms/tests/WorkerLog.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

// One OnMessage call. text is copied only up to its first NUL while length keeps the reported
// size, so the two can disagree.
struct Datagram {
    std::string text;
    size_t length;
    std::string address;
};

// Records each OnMessage call from the worker under the mutex; Got hands the test thread a copy.
class RecordingListener : public CUDPListener {
public:
    explicit RecordingListener(CIOManager* m) : CUDPListener(m) {}
    void OnMessage(const char* text, size_t length, const char* address) override {
        std::lock_guard<std::mutex> lock(mutex);
        got.push_back({std::string(text), length, address});
    }
    std::vector<Datagram> Got() {
        std::lock_guard<std::mutex> lock(mutex);
        return got;
    }
    std::mutex mutex;
    std::vector<Datagram> got;
};

// Polls up to 1000 times, 10 ms apart, so it gives up after about ten seconds.
template <typename Pred>
bool Eventually(Pred pred) {
    for (int i = 0; i < 1000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class Sender {
public:
    explicit Sender(int port) : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(static_cast<uint16_t>(port));
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { ::close(m_fd); }
    // sendto returns -1 on error, so a failed or short send fails the test here.
    void Send(const std::string& data) {
        ASSERT_EQ(static_cast<ssize_t>(data.size()),
                  ::sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&m_to),
                           sizeof m_to));
    }

private:
    int m_fd;
    sockaddr_in m_to{};
};

TEST(UDPListener, DatagramsUpTo1023BytesArriveLongerOnesAreDropped) {
    WorkerLog log(CLog::kError);
    CIOManager manager;
    RecordingListener listener(&manager);
    // Port 0 lets the system choose a free port; GetPort reports the one bound.
    ASSERT_TRUE(listener.Bind(0));
    ASSERT_TRUE(manager.StartWorker());
    Sender sender(listener.GetPort());

    struct Case {
        size_t size;
        bool delivered;
    };
    // 1 and 1023 bytes are delivered, 1024, 1500 and 0 bytes are not, and the 17-byte case after
    // them shows the listener still works.
    const Case cases[] = {{1, true}, {1023, true}, {1024, false}, {1500, false}, {0, false},
                          {17, true}};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        std::string data(c.size, 'x');
        // Byte i is 'a' + (i + size) % 26, so each case starts differently: size 1 gives "b", size
        // 17 starts with 'r'. A mixed-up or truncated delivery then shows.
        for (size_t i = 0; i < c.size; ++i) data[i] = static_cast<char>('a' + (i + c.size) % 26);
        sender.Send(data);
        if (c.delivered) expected.push_back(data);
    }
    ASSERT_TRUE(Eventually([&] { return listener.Got().size() == expected.size(); }));
    // Shutdown before the final read, so no later delivery changes the vector being checked.
    manager.Shutdown();
    const std::vector<Datagram> got = listener.Got();
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], got[i].text);
        EXPECT_EQ(expected[i].size(), got[i].length);
        EXPECT_EQ("127.0.0.1", got[i].address);
    }
    // Only the 1024- and 1500-byte datagrams produce this line; the empty one is dropped without
    // it.
    EXPECT_EQ(2, log.Count("Received long UDP message - ignored")) << log.Dump();
}

TEST(UDPListener, NulBytesInADatagramKeepItsLength) {
    CIOManager manager;
    RecordingListener listener(&manager);
    ASSERT_TRUE(listener.Bind(0));
    ASSERT_TRUE(manager.StartWorker());
    Sender sender(listener.GetPort());
    // "ab", NUL, "cd": five bytes, of which the C string text reads only "ab".
    sender.Send(std::string("ab\0cd", 5));
    ASSERT_TRUE(Eventually([&] { return listener.Got().size() == 1; }));
    manager.Shutdown();
    EXPECT_EQ(5u, listener.Got()[0].length);
    EXPECT_EQ("ab", listener.Got()[0].text);
}

TEST(UDPListener, PortInUseIsLoggedOnce) {
    WorkerLog log(CLog::kError);
    const int blocker = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    // Binding port 0 on INADDR_ANY takes a free port; getsockname then reads which one it was.
    ASSERT_EQ(0, ::bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a));
    socklen_t len = sizeof a;
    ::getsockname(blocker, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);

    CIOManager manager;
    RecordingListener listener(&manager);
    // Bind reports failure because the blocker holds the port.
    EXPECT_FALSE(listener.Bind(port));
    ASSERT_TRUE(manager.StartWorker());
    const std::string line = "bind() failed with error: " + platform::SocketErrorName(EADDRINUSE);
    EXPECT_EQ(1, log.Count(line)) << log.Dump();
    const std::string named = "N1MM Logger datagrams cannot arrive on UDP port " + std::to_string(port) +
                              " until it is free; tried again every 2 s";
    EXPECT_EQ(1, log.Count(named)) << log.Dump();
    ::close(blocker);
    // After the blocker closes, the listener must end up bound to that same port without a new
    // Bind call.
    ASSERT_TRUE(Eventually([&] { return listener.GetPort() == port; })) << log.Dump();
    Sender sender(port);
    sender.Send("after");
    ASSERT_TRUE(Eventually([&] { return listener.Got().size() == 1; }));
    manager.Shutdown();
    // The line counts stay at one after the retries, so retrying logs nothing new.
    EXPECT_EQ(1, log.Count(line));
    EXPECT_EQ(1, log.Count(named));
}

// ---------------------------------------------------------------- N1MM Logger datagrams

TEST(N1MMLoggerListener, ParseReadsTheTagsAnywhere) {
    // radioInfo is true only when both <RadioInfo> and </RadioInfo> appear, case-sensitive and in
    // either order. -1 in frequency or antenna means the tag was absent.
    struct Case {
        const char* text;
        bool radioInfo;
        bool hasRadioNr;
        int32_t radioNr;
        int32_t frequency;
        int32_t antenna;
    };
    // Expected frequencies are Freq / 100, truncated: 1402555 gives 14025 and 12 gives 0. Numbers
    // read their leading digits with a sign: "+4" gives 4, "-3abc" gives -3, "x" gives 0 and the
    // radio number still counts as present. An overflowing value gives INT32_MAX, for Freq too. An
    // opening tag with no value gives 0.
    const Case cases[] = {
        {"<RadioInfo><RadioNr>2</RadioNr><Freq>1402500</Freq><Antenna>3</Antenna></RadioInfo>",
         true, true, 2, 14025, 3},
        {"<RadioInfo><Freq>1402555</Freq><RadioNr>1</RadioNr></RadioInfo>", true, true, 1, 14025,
         -1},
        {"<Antenna>0</Antenna></RadioInfo><RadioNr>+4</RadioNr><RadioInfo>", true, true, 4, -1, 0},
        {"<RadioInfo><RadioNr>1</RadioNr>", false, true, 1, -1, -1},
        {"<radioinfo></radioinfo><RadioNr>1</RadioNr>", false, true, 1, -1, -1},
        {"<RadioInfo></RadioInfo>", true, false, 0, -1, -1},
        {"<RadioInfo><RadioNr>x</RadioNr></RadioInfo>", true, true, 0, -1, -1},
        {"<RadioInfo><RadioNr>-3abc</RadioNr></RadioInfo>", true, true, -3, -1, -1},
        {"<RadioInfo><RadioNr>99999999999999999999999</RadioNr>"
         "<Freq>99999999999999999999999</Freq></RadioInfo>",
         true, true, INT32_MAX, INT32_MAX, -1},
        {"<RadioInfo><RadioNr>1<Freq>12</Freq></RadioInfo>", true, true, 1, 0, -1},
        {"", false, false, 0, -1, -1},
        {"<Freq>", false, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const N1MMRadioInfo info = CN1MMLoggerListener::Parse(c.text);
        EXPECT_EQ(c.radioInfo, info.hasRadioInfo);
        EXPECT_EQ(c.hasRadioNr, info.hasRadioNr);
        // radioNr is only meaningful when hasRadioNr is set.
        if (c.hasRadioNr) { EXPECT_EQ(c.radioNr, info.radioNr); }
        EXPECT_EQ(c.frequency, info.frequency);
        EXPECT_EQ(c.antenna, info.antenna);
    }
}

// A frequency handed on to the engine: station, radio, kHz.
struct Handed {
    // The defaulted == lets EXPECT_EQ compare whole vectors of Handed.
    int32_t station;
    int32_t radio;
    int32_t frequency;
    bool operator==(const Handed&) const = default;
};
// Record is a plain function pointer and cannot capture, so it writes to this global; each case
// clears it.
std::vector<Handed> g_handed;
void Record(CRadio* radio, int32_t frequency) {
    g_handed.push_back({radio->GetStation(), radio->GetRadio(), frequency});
}

constexpr const char* kStations = R"({
    "Radios": [{"Station": 1, "Radio": 1}, {"Station": 2, "Radio": 1}, {"Station": 2, "Radio": 2}],
    "N1MMLogger": [{"Address": "10.0.0.5", "Station": 1}, {"Address": "10.0.0.5", "Station": 2},
                   {"Address": "10.0.0.7", "Station": 2}]
})";

TEST(N1MMLoggerListener, DatagramsAreMappedToAStationRadio) {
    testsupport::LoadConfigText(kStations);
    // Three N1MMLogger entries: the repeated address counts twice.
    ASSERT_EQ(3, theN1MMSettings.GetCount());
    struct Case {
        const char* name;
        const char* address;
        const char* text;
        std::vector<std::string> lines;
        int32_t antennaOfFirst;   // what the first mapping keeps afterwards
        std::vector<Handed> handed;   // what reached the engine
    };
    const Case cases[] = {
        {"not radio info", "10.0.0.5", "<RadioNr>1</RadioNr><Antenna>7</Antenna>", {}, -1, {}},
        {"no radio number", "10.0.0.5", "<RadioInfo><Antenna>7</Antenna></RadioInfo>",
         {"N1MM Logger message had no radio number"}, -1, {}},
        {"unknown sender", "10.0.0.9", "<RadioInfo><RadioNr>1</RadioNr></RadioInfo>",
         {"No station maps to address 10.0.0.9"}, -1, {}},
        {"first mapping wins", "10.0.0.5", "<RadioInfo><RadioNr>2</RadioNr></RadioInfo>",
         {"No station maps to address 10.0.0.5 radio 2"}, -1, {}},
        {"known radio", "10.0.0.5",
         "<RadioInfo><RadioNr>1</RadioNr><Freq>2100055</Freq><Antenna>4</Antenna></RadioInfo>", {},
         4, {{1, 1, 21000}}},
        {"negative antenna is not kept", "10.0.0.5",
         "<RadioInfo><RadioNr>1</RadioNr><Freq>1400000</Freq><Antenna>-2</Antenna></RadioInfo>",
         {}, 4, {{1, 1, 14000}}},
        {"other computer, no frequency: not handed on", "10.0.0.7",
         "<RadioInfo><RadioNr>2</RadioNr><Antenna>1</Antenna></RadioInfo>", {}, 4, {}},
        {"frequency 0 is not handed on", "10.0.0.7",
         "<RadioInfo><RadioNr>2</RadioNr><Freq>0</Freq></RadioInfo>", {}, 4, {}},
        {"negative frequency is not handed on", "10.0.0.7",
         "<RadioInfo><RadioNr>1</RadioNr><Freq>-1400000</Freq></RadioInfo>", {}, 4, {}},
        {"below one kHz is not handed on", "10.0.0.7",
         "<RadioInfo><RadioNr>1</RadioNr><Freq>99</Freq></RadioInfo>", {}, 4, {}},
    };
    // A static handler; it is reset to nullptr after the loop so no later test calls Record.
    CN1MMLoggerListener::SetFrequencyHandler(&Record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new WorkerLog per case, so Lines holds only this case's messages.
        WorkerLog log(CLog::kError);
        g_handed.clear();
        CN1MMLoggerListener::HandleMessage(c.text, c.address);
        EXPECT_EQ(c.lines, log.Lines());
        EXPECT_EQ(c.handed, g_handed);
        EXPECT_EQ(c.antennaOfFirst, theN1MMSettings.Find("10.0.0.5")->GetLoggerAntenna());
    }
    CN1MMLoggerListener::SetFrequencyHandler(nullptr);
    testsupport::ResetModel();
}

TEST(N1MMLoggerListener, StartBindsItWhenEnabled) {
    testsupport::LoadConfigText(kStations);
    WorkerLog log(CLog::kError);
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        CIOManager manager;
        // Port 0 for both, so the manager binds free ports and the test never collides with a
        // running server.
        manager.SetTCPPort(0);
        manager.SetUDPPort(0);
        manager.SetUseN1MMLogger(enabled);
        ASSERT_TRUE(manager.Start());
        if (!enabled) {
            EXPECT_EQ(nullptr, manager.GetN1MMListener());
            continue;
        }
        ASSERT_NE(nullptr, manager.GetN1MMListener());
        Sender sender(manager.GetN1MMListener()->GetPort());
        sender.Send("<RadioInfo><RadioNr>1</RadioNr><Freq>1400000</Freq></RadioInfo>");
        EXPECT_TRUE(log.WaitFor("No station maps to address 127.0.0.1")) << log.Dump();
    }
    testsupport::ResetModel();
}

}  // namespace
