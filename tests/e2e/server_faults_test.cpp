// The real zevo-server where its peers fail it: a switch box that goes away while a client is
// shown transmitting, a switch address where nothing listens, a box that floods replies, a box
// that accepts and closes at once, and a station file written in a Windows code page. The test
// plays the box and the PLIX client on 127.0.0.1, and reads the server's memory and processor
// time from /proc.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::TcpConn;
using testkit::TempDir;

constexpr int kStartMs = 20000;
constexpr int kReplyMs = 15000;

// One antenna for radio 1/1 on port 1 of switch 1, a layout of one button, and the switches
// given.
std::string Station(int clientPort, const std::string& switches, const std::string& longName = "Yagi") {
    return R"({
  "TCPPort": )" + std::to_string(clientPort) + R"(,
  "StartZEVORotator": false,
  "Antennas": [
    {"ID": 1, "ShortName": "YAGI", "LongName": ")" + longName + R"(", "Control": [{"LowerFrequency": 14000,
     "UpperFrequency": 14350, "Stations": [{"Station": 1, "Radio": 1, "Relays": [1]}]}]}
  ],
  "Radios": [{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}]}],
  "Layout": [{"Rows": 1, "Columns": 1, "Matrix": [{"Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}]}]}],
  "Switches": [)" + switches + R"(]
}
)";
}

std::string TcpSwitch(int port) {
    return R"({"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" + std::to_string(port) +
           R"(, "IndicateTR": true})";
}

const char kHello[] = R"({ "Message" : "Hello", "Sequence" : 1, "Version" : 1, "Parameters" : {
  "Protocol" : "PLIX", "Name" : "e2e", "Bidirectional" : true, "IndicateTR" : true,
  "Radios" : [ { "Station" : 1, "Radio" : 1 } ], "Rows" : 1, "Columns" : 1 } })";
const char kFrequency[] = R"({ "Message" : "Radio", "Sequence" : 2, "Version" : 1, "Parameters" : {
  "Station" : 1, "Radio" : 1, "Frequency" : 14100 } })";
const char kSelect[] = R"({ "Message" : "Antenna", "Sequence" : 3, "Version" : 1, "Parameters" : {
  "Station" : 1, "Radio" : 1, "Antennas" : [ { "TX" : 1, "Antenna" : 1 }, { "RX" : 1, "Antenna" : 1 } ] } })";

// The server with a station file in a temp home.
class Server {
public:
    explicit Server(const std::string& station) {
        const std::string file = m_home.Write("station.zevo", station);
        m_process = Process::Start("zevo-server", {file},
                                   {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                    "XDG_RUNTIME_DIR=" + m_home.Path()},
                                   m_home.Path());
    }
    Process& operator*() { return *m_process; }
    Process* operator->() { return m_process.get(); }
    bool Started() { return m_process && m_process->WaitForOutput("lines from configuration file", kStartMs); }

private:
    TempDir m_home;
    std::unique_ptr<Process> m_process;
};

// A ZEVO II box as the server meets it: probed, reset, identified, configured and polled. A
// thread of its own answers the server; the test adds reports and can make it vanish.
class FakeBox {
public:
    FakeBox() {
        m_listener.Listen();
        m_thread = std::thread([this] { Run(); });
    }
    ~FakeBox() {
        m_stop = true;
        m_thread.join();
    }
    int Port() const { return m_listener.Port(); }
    void Report(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports += line;
    }
    /// The box and its address go away: the connection closes, new ones are refused.
    void Vanish() { m_stop = true; }

private:
    void Run() {
        std::unique_ptr<TcpConn> conn = m_listener.Accept(kStartMs);
        std::string command;
        while (conn && !m_stop) {
            conn->ReadSome(20);
            for (char c : conn->Take()) {
                if (c != ';') {
                    command += c;
                    continue;
                }
                // Probe and reset: "not configured"; identity: firmware 101, unit 0; poll: "configured".
                if (command == "$'" || command == "$*0") conn->Send(".;");
                else if (command == ":") conn->Send(":1010;");
                else if (command == "'") conn->Send("';");
                command.clear();
            }
            std::string reports;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                reports.swap(m_reports);
            }
            if (!reports.empty()) conn->Send(reports);
        }
        if (conn) conn->Close();
        m_listener.Close();
    }

    testkit::TcpListener m_listener;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_reports;   // guarded by m_mutex
    std::thread m_thread;
};

// A box on TCP that does nothing but talk: on every connection it sends empty replies (";",
// each of which the server answers with a probe while it probes) as fast as the socket takes
// them, up to kFloodBytes, and then holds the connection. It reads what the server sends only
// when told to. Connections are accepted once Open is called.
class FloodingBox {
public:
    static constexpr size_t kFloodBytes = 8 * 1024 * 1024;

    explicit FloodingBox(bool reads) : m_reads(reads) { m_listener.Listen(); }
    ~FloodingBox() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    int Port() const { return m_listener.Port(); }
    void Open() {
        m_thread = std::thread([this] { Run(); });
    }
    int Connections() const { return m_connections; }
    /// Every connection so far has ended its flood (sent all of it, or was closed).
    bool Flooded() const { return m_flooded == m_connections; }

private:
    void Run() {
        while (!m_stop) {
            std::unique_ptr<TcpConn> conn = m_listener.Accept(100);
            if (!conn) continue;
            ++m_connections;
            std::atomic<bool> done{false};
            std::thread reader;
            if (m_reads) {
                reader = std::thread([&] {
                    char sink[65536];
                    while (!done && ::recv(conn->Fd(), sink, sizeof sink, 0) > 0) {}
                });
            }
            Flood(conn->Fd());
            ++m_flooded;
            // Held until the server closes it (or the test ends).
            pollfd p{conn->Fd(), POLLRDHUP, 0};
            while (!m_stop && ::poll(&p, 1, 50) == 0) {}
            done = true;
            ::shutdown(conn->Fd(), SHUT_RDWR);
            if (reader.joinable()) reader.join();
        }
    }
    void Flood(int fd) {
        const std::string block(64 * 1024, ';');
        for (size_t sent = 0; sent < kFloodBytes && !m_stop;) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::send(fd, block.data(), std::min(block.size(), kFloodBytes - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return;   // the server closed the link
            sent += static_cast<size_t>(n);
        }
    }

    const bool m_reads;
    testkit::TcpListener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_flooded{0};
    std::thread m_thread;
};

// A box whose port is taken, as a serial device server's is: it accepts every connection and
// closes it at once.
class ClosingBox {
public:
    ClosingBox() {
        m_listener.Listen();
        m_thread = std::thread([this] {
            while (!m_stop) {
                if (m_listener.Accept(50)) ++m_connections;
            }
        });
    }
    ~ClosingBox() {
        m_stop = true;
        m_thread.join();
    }
    int Port() const { return m_listener.Port(); }
    int Connections() const { return m_connections; }

private:
    testkit::TcpListener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// Every byte belongs to a well-formed UTF-8 sequence (shortest form, no surrogates).
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        uint32_t value = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = (value << 6) | (d & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// What a client got after a position in its stream.
std::string After(const std::string& all, const std::string& mark) {
    const size_t at = all.find(mark);
    return at == std::string::npos ? std::string() : all.substr(at + mark.size());
}

TEST(ServerFaults, AClientStopsShowingTransmitWhenTheBoxGoesAway) {
    auto box = std::make_unique<FakeBox>();
    const int clientPort = testkit::FreeTcpPort();
    Server server(Station(clientPort, TcpSwitch(box->Port())));
    ASSERT_TRUE(server.Started()) << server->Output();
    const std::string link = "127.0.0.1:" + std::to_string(box->Port());
    ASSERT_TRUE(server->WaitForOutput("Switch 1 port " + link + " is operational", kReplyMs)) << server->Output();

    TcpConn client;
    ASSERT_TRUE(client.Connect(clientPort, kStartMs));
    ASSERT_TRUE(client.Send(kHello) && client.Send(kFrequency));
    ASSERT_TRUE(client.ReadUntil("\"Message\" : \"State\"", kReplyMs)) << client.Received();
    box->Report("<1;");
    ASSERT_TRUE(client.ReadUntil("\"TR\" : 3", kReplyMs)) << client.Received();
    const size_t transmitting = client.Received().rfind("\"TR\" : 3");

    box->Vanish();
    ASSERT_TRUE(server->WaitForOutput("Switch 1 port " + link + " is not connected", kReplyMs)) << server->Output();
    EXPECT_TRUE(testkit::WaitUntil([&] {
        client.ReadSome(50);
        return client.Received().find("\"TR\" : 0", transmitting) != std::string::npos;
    }, kReplyMs)) << client.Received();

    // A later change of the radio's antennas does not bring the transmit back.
    const std::string mark = "\"TR\" : 0";
    ASSERT_TRUE(client.Send(kSelect));
    client.ReadSome(1000);
    EXPECT_EQ(After(client.Received().substr(transmitting), mark).find("\"TR\" : 3"), std::string::npos)
        << client.Received();
}

TEST(ServerFaults, ASwitchAddressWhereNothingListensIsNamedOnce) {
    const int boxPort = testkit::FreeTcpPort();
    Server server(Station(testkit::FreeTcpPort(), TcpSwitch(boxPort)));
    ASSERT_TRUE(server.Started()) << server->Output();
    const std::string line = "ZEVO switch connect failed for 127.0.0.1:" + std::to_string(boxPort) + " Connection refused";
    ASSERT_TRUE(server->WaitForOutput(line, kReplyMs)) << server->Output();
    // Two more attempts (one every 2000 ms) add nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    EXPECT_EQ(server->CountOutput(line), 1) << server->Output();
}

// The server's memory stays flat under a box that floods replies, whether the box reads the
// answers or not: what waits for a box is bounded, and a box that does not take it has its
// link closed with a line that says why, and is connected to again as after a lost link.
TEST(ServerFaults, ABoxThatFloodsRepliesCostsBoundedMemory) {
    constexpr long kMostGrowthKb = 32 * 1024;
    for (const bool reads : {false, true}) {
        SCOPED_TRACE(reads ? "the box reads the answers" : "the box reads nothing");
        FloodingBox box(reads);
        Server server(Station(testkit::FreeTcpPort(), TcpSwitch(box.Port())));
        ASSERT_TRUE(server.Started()) << server->Output();
        const pid_t pid = server->Pid();
        const long before = testkit::StatusKb(pid, "VmHWM");
        ASSERT_GT(before, 0);
        box.Open();
        ASSERT_TRUE(testkit::WaitUntil([&] { return box.Connections() >= 1 && box.Flooded(); }, kReplyMs))
            << server->Output();
        const long peak = testkit::StatusKb(pid, "VmHWM");
        EXPECT_LT(peak - before, kMostGrowthKb) << "peak " << peak << " kB, " << before << " kB before";
        if (!reads) {
            const std::string link = "127.0.0.1:" + std::to_string(box.Port());
            const std::string full = "Switch 1 port " + link + " does not read its commands; link closed";
            ASSERT_TRUE(server->WaitForOutput(full, kReplyMs)) << server->Output();
            // The link is lost as any other and connected to again.
            EXPECT_TRUE(server->WaitForOutput("Switch 1 port " + link + " is not connected", kReplyMs));
            EXPECT_TRUE(testkit::WaitUntil([&] { return box.Connections() >= 2; }, kReplyMs));
            EXPECT_EQ(server->CountOutput(full), 1) << server->Output();
            EXPECT_LT(testkit::StatusKb(pid, "VmHWM") - before, kMostGrowthKb);
        }
        EXPECT_TRUE(server->Running());
    }
}

// A box that accepts and closes at once: the first reconnect is at once, the later ones wait as
// after a refused connect; the loss is named once; the server stays idle and serves its clients.
TEST(ServerFaults, ABoxThatClosesAtOnceIsNamedOnceAndCostsNoProcessorTime) {
    ClosingBox box;
    const int clientPort = testkit::FreeTcpPort();
    Server server(Station(clientPort, TcpSwitch(box.Port())));
    ASSERT_TRUE(server.Started()) << server->Output();
    const std::string lost = "Switch 1 port 127.0.0.1:" + std::to_string(box.Port()) + " is not connected";
    ASSERT_TRUE(server->WaitForOutput(lost, kReplyMs)) << server->Output();

    const auto start = std::chrono::steady_clock::now();
    const long ticksBefore = testkit::CpuTicks(server->Pid());
    const int connectionsBefore = box.Connections();
    TcpConn client;
    ASSERT_TRUE(client.Connect(clientPort, kStartMs));
    ASSERT_TRUE(client.Send(kHello) && client.Send(kFrequency));
    EXPECT_TRUE(client.ReadUntil("\"Message\" : \"State\"", kReplyMs)) << client.Received();
    // A window of three seconds, the client's exchange within it.
    constexpr int kWindowMs = 3000;
    testkit::WaitUntil([&] { return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kWindowMs); },
                       2 * kWindowMs);
    const long ticks = testkit::CpuTicks(server->Pid()) - ticksBefore;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int connections = box.Connections() - connectionsBefore;

    // One attempt every 2000 ms, and the processor nearly idle (a tenth of one core at most).
    EXPECT_LE(connections, static_cast<int>(seconds / 2) + 2) << connections << " connections in " << seconds << " s";
    EXPECT_LT(static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)), 0.1 * seconds)
        << ticks << " ticks in " << seconds << " s";
    EXPECT_EQ(server->CountOutput(lost), 1) << server->CountOutput(lost) << " lines";
    EXPECT_TRUE(server->Running());
}

TEST(ServerFaults, AStationFileInTheWindowsCodePageReachesClientsAsUtf8) {
    const int clientPort = testkit::FreeTcpPort();
    // "Süd–Beam ½" as a Windows editor saves it: ü, the en dash and ½ in Windows-1252.
    Server server(Station(clientPort, "", "S\xfc" "d\x96" "Beam \xbd"));
    ASSERT_TRUE(server.Started()) << server->Output();
    EXPECT_TRUE(server->WaitForOutput("Configuration item LongName around line 5 is not UTF-8 - read as Windows-1252",
                                      kReplyMs))
        << server->Output();
    TcpConn client;
    ASSERT_TRUE(client.Connect(clientPort, kStartMs));
    ASSERT_TRUE(client.Send(kHello) && client.Send(kFrequency));
    ASSERT_TRUE(client.ReadUntil("\"Message\" : \"State\"", kReplyMs)) << client.Received();
    EXPECT_NE(client.Received().find("\"LongName\" : \"S\xc3\xbc" "d\xe2\x80\x93" "Beam \xc2\xbd\""), std::string::npos)
        << client.Received();
    EXPECT_TRUE(IsUtf8(client.Received())) << client.Received();
}

}  // namespace
