// The server's PLIX sessions as operator clients and N1MM Logger meet them: the real
// zevo-server on a small station without switches (demo mode), real TCP clients and UDP
// datagrams on 127.0.0.1. Runs under an X display (the suite's Xvfb).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/PlixClient.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::PlixClient;
using testkit::Process;
using testkit::TempDir;

// The start-up wait and the polling in LogShows reuse the client harness's limits, so the server
// log and the clients are waited on by the same clock.
constexpr int kStartMs = PlixClient::kConnectMs;
constexpr int kReplyMs = PlixClient::kReplyMs;

// Three antennas on two bands for radios 1/1 and 1/2, the Store and Recall functions and one
// layout of 2 x 3 buttons.
std::string StationConfig(int tcpPort, int udpPort) {
    return R"({
  "TCPPort": )" + std::to_string(tcpPort) + R"(,
  "UDPPort": )" + std::to_string(udpPort) + R"(,
  "UseN1MMLogger": true,
  "StartZEVORotator": false,
  "Antennas": [
    {"ID": 1, "ShortName": "YAGI", "LongName": "20m Yagi", "Control": [{"LowerFrequency": 14000,
     "UpperFrequency": 14350, "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]}]},
    {"ID": 2, "ShortName": "DIP", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
     "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]}]},
    {"ID": 3, "ShortName": "40M", "Control": [{"LowerFrequency": 7000, "UpperFrequency": 7300,
     "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}]}]}
  ],
  "Radios": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}],
  "Functions": [{"ID": 5, "Name": "Store", "ShortName": "ST"}, {"ID": 6, "Name": "Recall", "ShortName": "RC"}],
  "Layout": [{"Rows": 2, "Columns": 3, "Matrix": [
     {"LowerFrequency": 14000, "UpperFrequency": 14350, "Buttons": [
        {"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}, {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2}]},
     {"LowerFrequency": 7000, "UpperFrequency": 7300, "Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 3}]},
     {"Buttons": [{"Row": 1, "Column": 1, "Type": "Function", "ID": 5}, {"Row": 1, "Column": 2, "Type": "Function", "ID": 6}]}]}],
  "N1MMLogger": [{"Address": "127.0.0.1", "Station": 1}]
}
)";
}

std::string Envelope(const std::string& name, int sequence, const std::string& parameters) {
    return PlixClient::Envelope(name, sequence, parameters);
}

// Rows 2 and Columns 3 match the configured layout. Bidirectional decides whether the server sends
// this client any opening messages at all, and tr adds a TR message to them.
std::string Hello(int sequence, const std::string& radios, bool bidirectional, bool tr) {
    return Envelope("Hello", sequence,
                    "{ \"Protocol\" : \"PLIX\", \"Name\" : \"e2e\", \"Bidirectional\" : " +
                        std::string(bidirectional ? "true" : "false") + ", \"IndicateTR\" : " +
                        (tr ? "true" : "false") + ", \"Radios\" : " + radios +
                        ", \"Rows\" : 2, \"Columns\" : 3 }");
}

// The frequency is in the unit of the configuration's bounds: 14025 lands in the band of antennas
// 1 and 2, and 7050 in the band of antenna 3.
std::string Radio(int sequence, int station, int radio, int frequency) {
    return Envelope("Radio", sequence,
                    "{ \"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
                        ", \"Frequency\" : " + std::to_string(frequency) + " }");
}

// TX and RX both get the same antenna, so the server's log for the radio then reads "TX n RX n"
// with one number twice.
std::string SelectBoth(int sequence, int station, int radio, int antenna) {
    const std::string a = std::to_string(antenna);
    return Envelope("Antenna", sequence,
                    "{ \"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
                        ", \"Antennas\" : [ { \"TX\" : 1, \"Antenna\" : " + a + " }, { \"RX\" : 1, \"Antenna\" : " +
                        a + " } ] }");
}

// Only radio 1/1 is ever given a frequency in these tests, so a client of 1/2 sees neither a
// Configuration nor a State.
const std::string kRadio11 = R"([ { "Station" : 1, "Radio" : 1 } ])";
const std::string kRadio12 = R"([ { "Station" : 1, "Radio" : 2 } ])";

class ServerPlix : public ::testing::Test {
protected:
    // Each test gets fresh ports and a fresh home directory, so nothing carries over between
    // tests. With no switches configured the server prints its demo-mode banner, and that banner
    // is taken as the sign that it is ready for clients.
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
        m_tcpPort = testkit::FreeTcpPort();
        m_udpPort = testkit::FreeUdpPort();
        const std::string file = m_home.Write("station.zevo", StationConfig(m_tcpPort, m_udpPort));
        m_server = Process::Start("zevo-server", {file},
                                  {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                   "XDG_RUNTIME_DIR=" + m_home.Path()},
                                  m_home.Path());
        ASSERT_NE(m_server, nullptr);
        ASSERT_TRUE(m_server->WaitForOutput("D E M O   M O D E", kStartMs)) << m_server->Output();
    }
    // Every test thereby also checks that the server survived it.
    void TearDown() override {
        if (m_server) { EXPECT_TRUE(m_server->Running()) << m_server->Output(); }
    }

    /// A client that has said Hello; a bidirectional one has had its opening messages.
    std::unique_ptr<PlixClient> Open(const std::string& radios, bool bidirectional, bool tr, size_t opening) {
        // opening is the number of messages to wait for after Hello. It is 2 (Server, Rotators)
        // before the radio has a frequency and 4 once it has one. Zero skips the wait, for clients
        // that get nothing. The result is null if the connection or the wait fails.
        auto c = std::make_unique<PlixClient>();
        if (!c->Connect(m_tcpPort)) return nullptr;
        c->Send(Hello(1, radios, bidirectional, tr));
        if (opening && !c->WaitFor(opening)) return nullptr;
        // Drain picks up stragglers such as TR within 50 ms and Take empties the collected list,
        // so the caller's first Names() holds only what its own actions caused.
        c->Drain(50);
        c->Take();
        return c;
    }
    /// A client that only sets frequencies and sends commands (not bidirectional).
    std::unique_ptr<PlixClient> Control() { return Open(kRadio11, false, false, 0); }

    bool LogShows(const std::string& line, int count = 1) {
        // Polls every 20 ms for about kReplyMs in all. count lets a caller wait for a further
        // occurrence of a line that is already in the log.
        for (int i = 0; i < kReplyMs / 20 && m_server->CountOutput(line) < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The count is checked once more after the loop, so a line that arrives during the last
        // sleep still counts.
        return m_server->CountOutput(line) >= count;
    }

    TempDir m_home;
    int m_tcpPort = 0;
    int m_udpPort = 0;
    std::unique_ptr<Process> m_server;
};

TEST_F(ServerPlix, HelloGetsExactlyTheOpeningMessagesItAskedFor) {
    auto control = Control();
    ASSERT_NE(control, nullptr) << m_server->Output();
    // Radio 1/1 gets a frequency first. Waiting for the log line makes sure the cases below start
    // after the server has applied it.
    control->Send(Radio(2, 1, 1, 14025));
    ASSERT_TRUE(LogShows("Station 1 Radio 1 - TX 1 RX 1")) << m_server->Output();

    struct Case {
        const char* name;
        std::string radios;
        bool bidirectional;
        bool tr;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"bidirectional with TR", kRadio11, true, true, {"Server", "Rotators", "Configuration", "State", "TR"}},
        {"bidirectional without TR", kRadio11, true, false, {"Server", "Rotators", "Configuration", "State"}},
        {"radio without frequency", kRadio12, true, true, {"Server", "Rotators"}},
        {"not bidirectional", kRadio11, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlixClient client;
        ASSERT_TRUE(client.Connect(m_tcpPort));
        client.Send(Hello(1, c.radios, c.bidirectional, c.tr));
        // The result is not asserted because the comparison below is what matters. Drain then
        // catches any message beyond the expected ones, so an extra message fails the equality
        // instead of going unseen.
        client.WaitFor(c.names.size());
        client.Drain();
        EXPECT_EQ(c.names, client.Names());
        if (!c.names.empty()) {
            // The first message is compared byte for byte, indentation included, so any change in
            // how the server formats its JSON shows up here. Rows and Columns repeat the 2 x 3
            // layout.
            EXPECT_EQ("{\n    \"Message\" : \"Server\",\n    \"Sequence\" : 1,\n    \"Version\" : 1,\n"
                      "    \"Parameters\" : {\n        \"Name\" : \"ZEVO test server\",\n        \"Rows\" : 2,\n"
                      "        \"Columns\" : 3,\n        \"TXRX\" : true\n    }\n}",
                      client.Messages()[0]);
        }
        if (c.names.size() >= 4) {
            // The fourth message is the State. At 14025 the server picked antenna 1, the first of
            // that band.
            EXPECT_NE(std::string::npos, client.Messages()[3].find("\"TXId\" : 1,"));
        }
        // Any client is answered a Layout request on its own connection.
        client.Take();
        // Sequence 2 follows the Hello's 1, so no sequence-gap line is logged. The reply lists the
        // one 2 x 3 layout.
        client.Send(Envelope("Layout", 2, R"({ "Station" : 1, "Radio" : 1 })"));
        ASSERT_TRUE(client.WaitFor(1));
        EXPECT_EQ("Layouts", PlixClient::NameOf(client.Messages()[0]));
        EXPECT_NE(std::string::npos, client.Messages()[0].find(
                                         "\"Layouts\" : [\n            {\n                \"Rows\" : 2,\n"
                                         "                \"Columns\" : 3\n            }\n        ]"))
            << client.Messages()[0];
    }
}

TEST_F(ServerPlix, RadioAntennaAndFunctionReachEveryClientOfThatRadio) {
    auto a = Open(kRadio11, true, true, 2);
    auto b = Open(kRadio11, true, false, 2);
    auto other = Open(kRadio12, true, false, 2);
    auto control = Control();
    ASSERT_TRUE(a && b && other && control) << m_server->Output();

    // The first frequency: the grid and the antennas chosen for it.
    control->Send(Radio(2, 1, 1, 14025));
    // a asked for TR, so it gets three messages where b gets two.
    ASSERT_TRUE(a->WaitFor(3)) << m_server->Output();
    ASSERT_TRUE(b->WaitFor(2));
    a->Drain();
    b->Drain();
    EXPECT_EQ((std::vector<std::string>{"Configuration", "State", "TR"}), a->Names());
    EXPECT_EQ((std::vector<std::string>{"Configuration", "State"}), b->Names());
    EXPECT_NE(std::string::npos, b->Messages()[1].find("\"TXId\" : 1,"));
    a->Take();
    b->Take();

    // An Antenna command from one client: the new State to both.
    a->Send(SelectBoth(2, 1, 1, 2));
    // The sender of the Antenna command is sent the new State as well, not only the other client.
    ASSERT_TRUE(a->WaitFor(2));
    ASSERT_TRUE(b->WaitFor(1));
    b->Drain();
    EXPECT_EQ("State", PlixClient::NameOf(a->Messages()[0]));
    ASSERT_EQ((std::vector<std::string>{"State"}), b->Names());
    EXPECT_NE(std::string::npos, b->Messages()[0].find("\"TXId\" : 2,"));
    // a may be sent more than the State, for example a TR. Only its first message is checked, and
    // the rest is drained before the list is cleared.
    a->Drain();
    a->Take();
    b->Take();

    // Store the dipole, go to the Yagi, recall: the dipole again.
    a->Send(Envelope("Function", 3, R"({ "Station" : 1, "Radio" : 1, "Function" : 5, "State" : 1 })"));
    a->Send(SelectBoth(4, 1, 1, 1));
    // back() is checked because Store may also send b something. The last message reflects the
    // selection of antenna 1.
    ASSERT_TRUE(b->WaitFor(1));
    b->Drain();
    EXPECT_NE(std::string::npos, b->Messages().back().find("\"TXId\" : 1,"));
    b->Take();
    a->Send(Envelope("Function", 5, R"({ "Station" : 1, "Radio" : 1, "Function" : 6, "State" : 1 })"));
    // Recall brings back antenna 2, which was the selection when Store ran.
    ASSERT_TRUE(b->WaitFor(1)) << m_server->Output();
    b->Drain();
    EXPECT_NE(std::string::npos, b->Messages().back().find("\"TXId\" : 2,"));

    // A new band: a new grid for both.
    b->Take();
    // control's sequence goes on from its earlier 2. 7050 lies in the other band, so the grid
    // changes and only antenna 3 applies there.
    control->Send(Radio(3, 1, 1, 7050));
    ASSERT_TRUE(b->WaitFor(2));
    EXPECT_EQ((std::vector<std::string>{"Configuration", "State"}), b->Names());
    EXPECT_NE(std::string::npos, b->Messages()[1].find("\"TXId\" : 3,"));

    // Nothing of radio 1/1 reached the client of radio 1/2.
    other->Drain();
    // gtest evaluates the streamed operand only when the check fails, so indexing element 0
    // happens only when the list is not empty.
    EXPECT_TRUE(other->Messages().empty()) << other->Messages()[0];
    // Every connection numbered its messages without gaps, so no sequence warning may appear.
    EXPECT_EQ(0, m_server->CountOutput("sequence number")) << m_server->Output();
}

TEST_F(ServerPlix, LoggerLinesGoToBidirectionalClientsOfThatRadioOnly) {
    auto bidirectional = Open(kRadio11, true, false, 2);
    auto oneWay = Open(kRadio11, false, false, 0);
    auto otherRadio = Open(kRadio12, true, false, 2);
    ASSERT_TRUE(bidirectional && oneWay && otherRadio);
    // Unlike Radio and Antenna, which are refused before Hello in the faulty-message test, Logger
    // is accepted from a connection that never greeted.
    testkit::TcpConn sender;   // sends Logger without ever saying Hello
    ASSERT_TRUE(sender.Connect(m_tcpPort));
    sender.Send(Envelope("Logger", 1, R"({ "Station" : 1, "Radio" : 1, "Message" : "QSO with DL1ABC \"59\"" })"));
    sender.Send(Envelope("Logger", 2, "{ \"Station\" : 1, \"Radio\" : 1, \"Message\" : \"raw\x01text\" }"));
    ASSERT_TRUE(bidirectional->WaitFor(1));
    bidirectional->Drain();
    // Exactly one Logger is expected: the second message, whose string holds a raw control byte,
    // must not reach the client.
    ASSERT_EQ((std::vector<std::string>{"Logger"}), bidirectional->Names());
    // The quotes the sender escaped arrive escaped again in the server's JSON.
    EXPECT_NE(std::string::npos, bidirectional->Messages()[0].find("\"Message\" : \"QSO with DL1ABC \\\"59\\\"\""));
    oneWay->Drain();
    otherRadio->Drain();
    EXPECT_TRUE(oneWay->Messages().empty());
    EXPECT_TRUE(otherRadio->Messages().empty());
}

TEST_F(ServerPlix, FaultyMessagesAreLoggedAndTheSessionGoesOn) {
    // All cases share one connection, so each one also shows that the session survived the one
    // before it.
    PlixClient client;
    ASSERT_TRUE(client.Connect(m_tcpPort));
    struct Case {
        std::string bytes;
        const char* line;
    };
    // The Hello with sequence 7 sets the next expected number to 8, so Radio 10 is logged as a
    // gap. The last case leaves an array unclosed and runs past the 65536-byte limit.
    const Case cases[] = {
        {SelectBoth(1, 1, 1, 2), "Client sent Antenna message before Hello"},
        {Radio(1, 1, 1, 14025), "Client sent Radio message before Hello"},
        {R"({ "Message" : "Radio", "Sequence" : 1, "Parameters" : {} })",
         "Partial message received - header fields are missing"},
        {Envelope("Hello", 1, R"({ "Protocol" : 12 })"), "Unknown protocol 12"},
        {Hello(7, kRadio11, false, false) + Radio(10, 1, 1, 14025), "Got sequence number 10, expected 8"},
        {R"({ "Message" : Radio })", "Unexpected character"},
        {std::string("{ \"Message\" : \"Layout\", \"Parameters\" : { \"a\" : [") + std::string(70000, '1'),
         "Client message longer than 65536 bytes - connection closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(client.Send(c.bytes));
        EXPECT_TRUE(LogShows(c.line)) << m_server->Output();
    }
    // The radio message after the sequence gap was still applied.
    EXPECT_TRUE(LogShows("Station 1 Radio 1 - TX 1 RX 1"));
    // The overlong message closed the connection; other clients are served as before.
    client.Drain(1000);
    // Drain(1000) gives the server time to close. PeerClosed then tells whether the end of the
    // stream was seen.
    EXPECT_TRUE(client.PeerClosed());
    // Radio 1/1 now has a frequency, so a bidirectional greeting is answered with four opening
    // messages.
    auto next = Open(kRadio11, true, false, 4);
    ASSERT_NE(next, nullptr) << m_server->Output();
}

TEST_F(ServerPlix, SplitAndJoinedMessagesAreEachAppliedOnce) {
    auto watcher = Open(kRadio11, true, false, 2);
    ASSERT_NE(watcher, nullptr);
    // Several messages in one write.
    PlixClient joined;
    ASSERT_TRUE(joined.Connect(m_tcpPort));
    // A single write holds Hello, Radio, Antenna and Layout. The joined client is not
    // bidirectional, so only the Layouts reply comes back to it, while the watcher sees
    // Configuration and State for the frequency and State for the selection.
    joined.Send(Hello(1, kRadio11, false, false) + Radio(2, 1, 1, 14025) + SelectBoth(3, 1, 1, 2) +
                Envelope("Layout", 4, "{}"));
    ASSERT_TRUE(joined.WaitFor(1));
    ASSERT_TRUE(watcher->WaitFor(3));   // Configuration and State, State
    // One message in many small writes, with pauses so that they arrive apart.
    PlixClient split;
    ASSERT_TRUE(split.Connect(m_tcpPort));
    // Hello with sequence 1 and the selection with 2 show that each connection keeps its own
    // sequence.
    const std::string stream = Hello(1, kRadio11, false, false) + SelectBoth(2, 1, 1, 1);
    // Chunks of 7 bytes split the JSON at arbitrary points. substr shortens the last chunk by
    // itself.
    for (size_t i = 0; i < stream.size(); i += 7) {
        split.Send(stream.substr(i, 7));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(watcher->WaitFor(4));
    joined.Drain();
    watcher->Drain();
    EXPECT_EQ((std::vector<std::string>{"Layouts"}), joined.Names());
    EXPECT_EQ((std::vector<std::string>{"Configuration", "State", "State", "State"}), watcher->Names());
    // TX 2 RX 2 comes only from the joined selection. TX 1 RX 1 comes twice: once from the default
    // pick for 14025 and once from the split selection of antenna 1.
    EXPECT_EQ(1, m_server->CountOutput("Station 1 Radio 1 - TX 2 RX 2")) << m_server->Output();
    EXPECT_EQ(2, m_server->CountOutput("Station 1 Radio 1 - TX 1 RX 1")) << m_server->Output();
    EXPECT_EQ(0, m_server->CountOutput("sequence number"));
}

TEST_F(ServerPlix, N1MMLoggerDatagramsChangeTheRadiosAntennas) {
    auto watcher = Open(kRadio11, true, false, 2);
    ASSERT_NE(watcher, nullptr);
    testkit::UdpSocket logger;
    ASSERT_TRUE(logger.Bind());
    // The public sample form: tens of hertz, one radio per datagram.
    const std::string radioInfo =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RadioInfo>\r\n  <StationName>OP1</StationName>\r\n"
        "  <RadioNr>1</RadioNr>\r\n  <Freq>1402500</Freq>\r\n  <TXFreq>1402500</TXFreq>\r\n"
        "  <Mode>CW</Mode>\r\n  <Antenna>2</Antenna>\r\n</RadioInfo>";
    // 1402500 in tens of hertz is 14025 in the configuration's unit.
    ASSERT_TRUE(logger.SendTo(m_udpPort, radioInfo));
    ASSERT_TRUE(watcher->WaitFor(2)) << m_server->Output();
    EXPECT_EQ((std::vector<std::string>{"Configuration", "State"}), watcher->Names());
    // The test expects antenna 1 even though the datagram names antenna 2, so the <Antenna> field
    // does not choose the antenna here.
    EXPECT_NE(std::string::npos, watcher->Messages()[1].find("\"TXId\" : 1,"));
    watcher->Take();

    struct Case {
        std::string datagram;
        const char* line;
    };
    // The last case is well formed but padded to 1062 bytes. It is refused like the 1024 x's, so
    // the limit is on size, not content.
    const Case cases[] = {
        {"<RadioInfo><Freq>705000</Freq></RadioInfo>", "N1MM Logger message had no radio number"},
        {"<RadioInfo><RadioNr>1</RadioNr></RadioInfo>", "N1MM Logger message for station 1 radio 1 had no frequency - ignored"},
        {std::string(1024, 'x'), "Received long UDP message - ignored"},
        {"<RadioInfo><RadioNr>1</RadioNr><Freq>705000</Freq>" + std::string(1000, ' ') + "</RadioInfo>",
         "Received long UDP message - ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The long-message line comes twice among the cases, so each case waits for one more
        // occurrence than were there before it was sent.
        const int before = m_server->CountOutput(c.line);
        ASSERT_TRUE(logger.SendTo(m_udpPort, c.datagram));
        EXPECT_TRUE(LogShows(c.line, before + 1)) << m_server->Output();
    }
    watcher->Drain();
    // The padded datagram carried 705000 too, yet the radio stayed on its band.
    EXPECT_TRUE(watcher->Messages().empty());   // none of them moved the radio

    // 705099 falls within 7000–7300 in the configuration's unit, so antenna 3 is chosen.
    ASSERT_TRUE(logger.SendTo(m_udpPort, "<RadioInfo><RadioNr>1</RadioNr><Freq>705099</Freq></RadioInfo>"));
    ASSERT_TRUE(watcher->WaitFor(2));
    EXPECT_NE(std::string::npos, watcher->Messages()[1].find("\"TXId\" : 3,"));
}

TEST_F(ServerPlix, AClientThatLeavesOrStopsReadingDoesNotStopTheOthers) {
    auto leaving = Open(kRadio11, true, true, 2);
    auto staying = Open(kRadio11, true, false, 2);
    auto control = Control();
    ASSERT_TRUE(leaving && staying && control);
    leaving->Close();
    // The disconnect must be logged before the frequency change, so the change is sent to a radio
    // with only the staying client left.
    ASSERT_TRUE(LogShows("Disconnect from node 127.0.0.1"));
    control->Send(Radio(2, 1, 1, 14025));
    ASSERT_TRUE(staying->WaitFor(2));
    staying->Take();

    // A bidirectional client that never reads while every change sends it messages: once more
    // than its share is queued the server drops it, and the others go on.
    testkit::TcpConn sleeper;
    ASSERT_TRUE(sleeper.Connect(m_tcpPort));
    // This connection is never read, so every change piles up the messages queued for it in the
    // server.
    sleeper.Send(Hello(1, kRadio11, true, true));
    const std::string closed = "Client is not reading: more than 1048576 bytes queued - connection closed";
    // control has already used sequences 1 and 2.
    int sequence = 3;
    for (int round = 0; round < 4000 && m_server->CountOutput(closed) == 0; ++round) {
        std::string burst;
        // Consecutive messages alternate between the two bands, so each one is a band change that
        // sends Configuration and State to every bidirectional client of 1/1. The loop ends at the
        // close line or after 100000 messages.
        for (int i = 0; i < 25; ++i) burst += Radio(sequence++, 1, 1, i % 2 ? 14025 : 7050);
        ASSERT_TRUE(control->Send(burst));
        // staying reads a little each round, so its own queue never grows toward the limit.
        staying->Drain(5);
        staying->Take();
    }
    EXPECT_TRUE(LogShows(closed)) << m_server->Output().substr(0, 4000);
    staying->Take();
    // The last burst message is 7050, so 14100 is a band change, and 7100 is another one. staying
    // must receive their messages after the sleeper was dropped.
    control->Send(Radio(sequence++, 1, 1, 14100));
    control->Send(Radio(sequence++, 1, 1, 7100));
    ASSERT_TRUE(staying->WaitFor(2)) << m_server->Output().substr(0, 4000);
}

}  // namespace
