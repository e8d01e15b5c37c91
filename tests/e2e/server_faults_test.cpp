// The real zevo-server where its peers fail it: a switch box that goes away while a client is
// shown transmitting, a switch address where nothing listens, and a station file written in a
// Windows code page. The test plays the box and the PLIX client on 127.0.0.1.
#include <gtest/gtest.h>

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
