// Presses through the real zevo-server as the operators' clients send them (PLIX on 127.0.0.1,
// a station without switches): what each State shows of a button or a function is what a press
// of it does at that moment, and a press does what the station's rules say. Runs under an X
// display (the suite's Xvfb).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/PlixClient.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::PlixClient;
using testkit::Process;
using testkit::TempDir;

/// What one radio's latest State shows.
struct Shown {
    int tx = -1, rx = -1;                          // TXId, RXId (-1: none)
    std::map<int, std::pair<int, int>> antennas;   // button: (TX, RX)
    std::map<int, int> functions;                  // button: state
};

int Number(const std::string& text, const std::string& key, size_t from = 0) {
    const std::regex re("\"" + key + "\" : (-?[0-9]+)");
    std::smatch m;
    const std::string rest = text.substr(from);
    return std::regex_search(rest, m, re) ? std::stoi(m[1]) : -1;
}

Shown ParseState(const std::string& text) {
    Shown s;
    s.tx = Number(text, "TXId");
    s.rx = Number(text, "RXId");
    static const std::regex antenna("\"Antenna\" : (-?[0-9]+),\\s*\"TX\" : ([0-9]+),\\s*\"RX\" : ([0-9]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), antenna), end; it != end; ++it)
        s.antennas[std::stoi((*it)[1])] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    static const std::regex function("\"Function\" : (-?[0-9]+),\\s*\"State\" : ([0-9]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), function), end; it != end; ++it)
        s.functions[std::stoi((*it)[1])] = std::stoi((*it)[2]);
    return s;
}

std::string Radio(int station, int radio, int frequency) {
    return "{ \"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
           ", \"Frequency\" : " + std::to_string(frequency) + " }";
}

/// One entry of an "Antenna" message: TX code, RX code, antenna.
std::string Antenna(int station, int radio, int tx, int rx, int antenna) {
    std::string entry = "{ \"Antenna\" : " + std::to_string(antenna);
    if (tx) entry += ", \"TX\" : " + std::to_string(tx);
    if (rx) entry += ", \"RX\" : " + std::to_string(rx);
    return "{ \"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
           ", \"Antennas\" : [ " + entry + " } ] }";
}

std::string Function(int station, int radio, int id, int state) {
    return "{ \"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
           ", \"Function\" : " + std::to_string(id) + ", \"State\" : " + std::to_string(state) + " }";
}

class ServerCells : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
    }
    void TearDown() override {
        if (m_server) { EXPECT_TRUE(m_server->Running()) << m_server->Output(); }
    }

    /// Starts the server on a station (a JSON object's members, without ports or layout) whose
    /// selector shows the buttons named, and one client of every radio named.
    void Start(const std::string& members, const std::vector<std::pair<int, int>>& radios,
               const std::vector<int>& antennaButtons, const std::vector<int>& functionButtons) {
        const int port = testkit::FreeTcpPort();
        std::string buttons;
        int column = 0;
        auto add = [&](const char* type, int id) {
            buttons += std::string(column ? ", " : "") + "{\"Row\": 0, \"Column\": " + std::to_string(column) +
                       ", \"Type\": \"" + type + "\", \"ID\": " + std::to_string(id) + "}";
            ++column;
        };
        for (int id : antennaButtons) add("Antenna", id);
        for (int id : functionButtons) add("Function", id);
        const std::string station = "{\"TCPPort\": " + std::to_string(port) + ", \"UDPPort\": " +
                                    std::to_string(testkit::FreeUdpPort()) + ", \"StartZEVORotator\": false, " +
                                    members + ", \"Layout\": [{\"Rows\": 1, \"Columns\": " +
                                    std::to_string(column) + ", \"Matrix\": [{\"Buttons\": [" + buttons + "]}]}]}";
        m_columns = column;
        const std::string file = m_home.Write("station.zevo", station);
        m_server = Process::Start("zevo-server", {file},
                                  {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                   "XDG_RUNTIME_DIR=" + m_home.Path()},
                                  m_home.Path());
        ASSERT_NE(m_server, nullptr);
        ASSERT_TRUE(m_server->WaitForOutput("D E M O   M O D E", PlixClient::kConnectMs)) << m_server->Output();
        ASSERT_TRUE(m_client.Connect(port)) << m_server->Output();
        std::string list;
        for (const auto& [s, r] : radios)
            list += std::string(list.empty() ? "" : ", ") + "{ \"Station\" : " + std::to_string(s) +
                    ", \"Radio\" : " + std::to_string(r) + " }";
        Send("Hello", "{ \"Protocol\" : \"PLIX\", \"Name\" : \"e2e\", \"Bidirectional\" : true, "
                      "\"IndicateTR\" : false, \"Radios\" : [ " + list + " ], \"Rows\" : 1, \"Columns\" : " +
                          std::to_string(m_columns) + " }");
    }

    /// Sends a message and reads every State until the server has answered a request sent after
    /// it (its messages are handled in order).
    void Send(const std::string& name, const std::string& parameters) {
        m_client.Send(PlixClient::Envelope(name, ++m_sequence, parameters));
        const int tag = 100000 + m_sequence;
        m_client.Send(PlixClient::Envelope("Layout", ++m_sequence,
                                           "{ \"Station\" : " + std::to_string(tag) + ", \"Radio\" : -1 }"));
        for (bool answered = false; !answered;) {
            ASSERT_TRUE(m_client.WaitFor(1)) << "no answer to the request after " << name << "\n" << m_server->Output();
            for (const std::string& m : m_client.Take()) {
                const std::string kind = PlixClient::NameOf(m);
                if (kind == "Layouts" && Number(m, "Station") == tag) answered = true;
                if (kind == "State") m_shown[{Number(m, "Station"), Number(m, "Radio")}] = ParseState(m);
            }
        }
    }

    const Shown& Of(int station, int radio) { return m_shown[{station, radio}]; }

    TempDir m_home;
    std::unique_ptr<Process> m_server;
    PlixClient m_client;
    int m_sequence = 0;
    int m_columns = 0;
    std::map<std::pair<int, int>, Shown> m_shown;
};

std::string Ant(int id, const std::string& extra, const std::string& radios, int lower = 14000, int upper = 14350) {
    return "{\"ID\": " + std::to_string(id) + extra + ", \"Control\": [{\"LowerFrequency\": " + std::to_string(lower) +
           ", \"UpperFrequency\": " + std::to_string(upper) + ", \"Stations\": [" + radios + "]}]}";
}

const std::string k11 = "{\"Station\": 1, \"Radio\": 1}";
const std::string k12 = "{\"Station\": 1, \"Radio\": 2}";
const std::string k13 = "{\"Station\": 1, \"Radio\": 3}";
const std::string k21 = "{\"Station\": 2, \"Radio\": 1}";

// 1/2 is out of every band with (89, 89) stored; the split leaves it without antennas and 89
// disabled (56 stands in for it). Its sub-receiver 1/3 presses 81, and 1/2 takes 81 too. The
// State sent after that press shows 1/2's Recall available, and its press moves 1/2.
TEST_F(ServerCells, AFunctionShownAfterAnotherRadiosPressIsWhatItsPressDoes) {
    const std::string both = k12 + ", " + k13;
    Start("\"Antennas\": [" + Ant(81, "", both, 1800, 2000) + ", " +
              Ant(56, ", \"Alternate\": [89], \"Conflicts\": [56]", both, 1800, 2000) + ", " +
              Ant(89, ", \"Conflicts\": [56]", both, 1800, 2000) +
              "], \"Systems\": [{\"ID\": 2, \"ExclusiveAntennas\": [56, 81, 89], \"SharedAntennas\": [89]}],"
              " \"Radios\": [{\"Station\": 1, \"Radio\": 2, \"SubReceiver\": 3, \"UseMainFreq\": true}, " + k13 +
              "], \"Functions\": [{\"ID\": 901, \"Name\": \"Store\"}, {\"ID\": 902, \"Name\": \"Recall\"},"
              " {\"ID\": 906, \"Name\": \"Share\", \"IntParams\": [2]}]",
          {{1, 2}, {1, 3}}, {81, 56, 89}, {901, 902, 906});
    Send("Radio", Radio(1, 2, 4502));
    Send("Function", Function(1, 2, 901, 1));
    Send("Function", Function(1, 3, 906, 2));
    Send("Antenna", Antenna(1, 3, 0, 1, 81));
    ASSERT_EQ(std::make_pair(Of(1, 2).tx, Of(1, 2).rx), std::make_pair(81, 81)) << m_server->Output();
    EXPECT_EQ(Of(1, 2).functions.at(902), 1) << "Recall as the State after 1/3's press shows it";
    Send("Function", Function(1, 2, 902, 1));
    EXPECT_EQ(std::make_pair(Of(1, 2).tx, Of(1, 2).rx), std::make_pair(56, 56)) << m_server->Output();
}

// 3, 5 and 6 are the parts of an additive system; 6 is an equivalent of 5 and 21 is 3 with 6 fed
// together; no antenna is 3 with 5. Adding 5 to 3 finds 21 through 5's equivalent.
TEST_F(ServerCells, AnAddFindsItsCombinationThroughAnEquivalentAlternate) {
    Start("\"Antennas\": [" + Ant(3, "", k11) + ", " + Ant(5, ", \"Alternate\": [6]", k11) + ", " + Ant(6, "", k11) +
              ", " + Ant(21, ", \"InUse\": [3, 6]", k11) +
              "], \"Systems\": [{\"ID\": 1, \"AdditiveAntennas\": [3, 5, 6]}], \"Radios\": [" + k11 + "]",
          {{1, 1}}, {3, 5, 6, 21}, {});
    Send("Radio", Radio(1, 1, 14100));
    Send("Antenna", Antenna(1, 1, 2, 2, 3));
    ASSERT_EQ(std::make_pair(Of(1, 1).tx, Of(1, 1).rx), std::make_pair(3, 3)) << m_server->Output();
    Send("Antenna", Antenna(1, 1, 3, 3, 5));
    EXPECT_EQ(std::make_pair(Of(1, 1).tx, Of(1, 1).rx), std::make_pair(21, 21)) << m_server->Output();
    EXPECT_EQ(Of(1, 1).antennas.at(6), std::make_pair(2, 2));
}

// System 1 is shared by 1/1's press: 10 is disabled and 20 stands in for it, while 2/1 still
// transmits on 10 and listens on 30. RX = TX shows available and puts both sides on 20.
TEST_F(ServerCells, ReceivingOnADisabledTransmitAntennaTakesWhatStandsInForIt) {
    const std::string both = k11 + ", " + k21;
    Start("\"ProtectSameBand\": false, \"Antennas\": [" + Ant(10, ", \"Alternate\": [20], \"Fast\": [30]", both) +
              ", " + Ant(20, ", \"Fast\": [30]", both) + ", " + Ant(30, ", \"RXOnly\": true, \"Fast\": [10, 20]", k21) +
              "], \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [10, 20], \"SharedAntennas\": [20]}],"
              " \"Functions\": [{\"ID\": 1, \"Name\": \"Share\", \"IntParams\": [1]}, {\"ID\": 2, \"Name\": \"RXTX\"}],"
              " \"Radios\": [" + both + "]",
          {{1, 1}, {2, 1}}, {10, 20, 30}, {1, 2});
    Send("Radio", Radio(1, 1, 14100));
    Send("Radio", Radio(2, 1, 14100));
    Send("Antenna", Antenna(2, 1, 0, 2, 30));
    Send("Function", Function(1, 1, 1, 1));
    ASSERT_EQ(std::make_pair(Of(2, 1).tx, Of(2, 1).rx), std::make_pair(10, 30)) << m_server->Output();
    EXPECT_EQ(Of(2, 1).functions.at(2), 1) << "RX = TX on the disabled 10";
    Send("Function", Function(2, 1, 2, 1));
    EXPECT_EQ(std::make_pair(Of(2, 1).tx, Of(2, 1).rx), std::make_pair(20, 20)) << m_server->Output();
}

}  // namespace
