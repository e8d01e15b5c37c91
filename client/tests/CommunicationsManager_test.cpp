/*
 * Tests for CommunicationsManager. They cover how Start groups Register calls into one connection
 * per grid, how the static writers format protocol texts, and how sends and incoming messages pick
 * their connection. Each fixture installs FakeTransport::Make as the Communicator transport
 * factory in SetUp and clears it in TearDown. Start therefore builds fake transports, which the
 * tests drive by hand through OnConnected, OnLost and Receive. The tests read FakeTransport::All
 * by index and expect entry i to belong to the i-th planned registration.
 */
#include "client/core/tests/ClientTestSupport.h"

namespace {

using Pairs = StationRadioPairs;

// One Register call: the grid size, a station and radio pair, the TR flag, and which subscriber to
// pass. Rows and columns of 0 mark a window without a grid. The cases show that station 0 with
// radio 0 adds no pair.
struct Reg {
    int rows, columns, station, radio;
    bool tr;
    int subscriber;   // index into the test's subscribers
};
// What Start should plan for one grid: its size, its pairs and subscriber indexes in order, and
// its TR flag.
struct Planned {
    int rows, columns;
    Pairs pairs;
    std::vector<int> subscribers;
    bool tr;
};
struct PlanCase {
    const char* name;
    std::vector<Reg> registrations;
    int stationSetting;
    std::vector<Planned> expected;
};

// In "two grids", the window without a grid joins only the first grid, the 4 x 6. It adds its pair
// (2,2) and subscriber 2 there, so the result is pairs (1,1),(2,2) and subscribers 0,2. The 3 x 3
// grid keeps only (1,2) and subscriber 1. Windows with no grid at all get a 1000 x 1000 one. With
// no pair anywhere, the station setting supplies the pair (station, 1), or none when it is 0. In
// the first two cases, one true TR among a grid's registrations is enough to set indicateTR.
const PlanCase kPlans[] = {
    {"two windows of one grid share a connection",
     {{4, 6, 1, 1, false, 0}, {4, 6, 1, 2, true, 1}},
     1,
     {{4, 6, {{1, 1}, {1, 2}}, {0, 1}, false}}},
    {"a window without grid joins the first grid",
     {{4, 6, 1, 1, true, 0}, {0, 0, 0, 0, false, 1}},
     1,
     {{4, 6, {{1, 1}}, {0, 1}, true}}},
    {"only windows without grid: 1000 x 1000",
     {{0, 0, 2, 1, false, 0}, {0, 0, 0, 0, false, 1}},
     1,
     {{1000, 1000, {{2, 1}}, {0, 1}, false}}},
    {"two grids: the general pair and subscriber join the first only",
     {{4, 6, 1, 1, false, 0}, {3, 3, 1, 2, false, 1}, {0, 0, 2, 2, false, 2}},
     1,
     {{4, 6, {{1, 1}, {2, 2}}, {0, 2}, false}, {3, 3, {{1, 2}}, {1}, false}}},
    {"no registration, no connection", {}, 1, {}},
    {"no pairs: the station setting", {{0, 0, 0, 0, false, 0}}, 1, {{1000, 1000, {{1, 1}}, {0}, false}}},
    {"no pairs and station 0: no radio", {{5, 5, 0, 0, false, 0}}, 0, {{5, 5, {}, {0}, false}}},
    {"duplicates are dropped",
     {{4, 6, 1, 1, false, 0}, {4, 6, 1, 1, false, 0}, {0, 0, 1, 1, false, 0}},
     1,
     {{4, 6, {{1, 1}}, {0}, false}}},
};

class CommunicationsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Communicator::SetTransportFactory(&FakeTransport::Make); }
    void TearDown() override { Communicator::SetTransportFactory(nullptr); }
};

TEST_F(CommunicationsManagerTest, PlansOneConnectionPerGrid) {
    for (const auto& c : kPlans) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<RecordingConfigurable>> subs;
        // Three subscribers, because Reg.subscriber goes up to 2. They are made with type 6 and no
        // journal.
        for (int i = 0; i < 3; ++i) subs.push_back(std::make_unique<RecordingConfigurable>(6, nullptr));
        CommunicationsManager m;
        // Set before Register and Start. The cases show it only matters when no registration
        // brings a pair.
        m.station = c.stationSetting;
        for (const Reg& r : c.registrations) {
            m.Register(r.rows, r.columns, r.station, r.radio, r.tr, subs[r.subscriber].get());
        }
        // Start both plans the registrations and creates one transport per planned one, which is
        // why the transport count is checked against the plan.
        m.Start();
        // ASSERT ends this case before Registrations() could be indexed past its end.
        ASSERT_EQ(m.Registrations().size(), c.expected.size());
        EXPECT_EQ(FakeTransport::All().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Registration& got = m.Registrations()[i];
            const Planned& want = c.expected[i];
            EXPECT_EQ(got.rows, want.rows);
            EXPECT_EQ(got.columns, want.columns);
            EXPECT_EQ(got.pairs, want.pairs);
            EXPECT_EQ(got.indicateTR, want.tr);
            std::vector<Configurable*> wantSubs;
            for (int s : want.subscribers) wantSubs.push_back(subs[s].get());
            EXPECT_EQ(got.subscribers, wantSubs);
            ASSERT_NE(got.connection, nullptr);
            // The connection's own row count ties it to this registration's grid rather than to
            // another one.
            EXPECT_EQ(got.connection->Rows(), want.rows);
        }
    }
}

TEST_F(CommunicationsManagerTest, FirstConnectionAttemptIsLoggedOnce) {
    ClientLogCapture log;
    CommunicationsManager m;
    RecordingConfigurable a(6, nullptr), b(6, nullptr);
    m.Register(4, 6, 1, 1, false, &a);
    m.Register(3, 3, 1, 1, false, &b);
    m.Start();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Connecting to 127.0.0.1:12059"}));
    EXPECT_EQ(FakeTransport::All()[1]->lastPort, 12059);
}

struct TextCase {
    const char* name;
    std::string text;
    std::string expected;
};

// The expected strings are the exact bytes, spacing included, so any whitespace change fails here
// as well as any JSON error. AntennaText with tx and rx both set writes two entries. With tx 0 it
// writes only the RX entry, carrying the rx value (99). The optional last argument adds
// PlainClick. RadioText with frequency 0 leaves Frequency out. Both kDirectionStop for
// DirectionText and 20000 for RotatorDirectionText give the "Stop" form.
TEST(CommunicationsManagerTexts, WritersProduceTheProtocolBytes) {
    using CM = CommunicationsManager;
    const TextCase cases[] = {
        {"antenna tx and rx", CM::AntennaText(4, 1, 2, 7, 1, 1),
         R"({ "Message" : "Antenna", "Sequence" : 4, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 2, "Antennas" : [ {"TX" : 1, "Antenna" : 7 },  {"RX" : 1, "Antenna" : 7 } ] } })"},
        {"antenna plain click", CM::AntennaText(6, 1, 1, 3, 1, 0, true),
         R"({ "Message" : "Antenna", "Sequence" : 6, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 1, "Antennas" : [ {"TX" : 1, "Antenna" : 3 } ], "PlainClick" : true } })"},
        {"antenna rx only", CM::AntennaText(1, 3, 1, 9, 0, 99),
         R"({ "Message" : "Antenna", "Sequence" : 1, "Version": 1, "Parameters" : { "Station" : 3, "Radio" : 1, "Antennas" : [ {"RX" : 99, "Antenna" : 9 } ] } })"},
        {"function", CM::FunctionText(2, 1, 1, 12, 3),
         R"({ "Message" : "Function", "Sequence" : 2, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 1, "Function" : 12, "State" : 3} })"},
        {"radio", CM::RadioText(3, 1, 2, 14025),
         R"({ "Message" : "Radio", "Sequence" : 3, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 2, "Frequency" : 14025 } })"},
        {"radio without frequency", CM::RadioText(5, 1, 2, 0),
         R"({ "Message" : "Radio", "Sequence" : 5, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 2 } })"},
        {"logger", CM::LoggerText(6, 2, 1, "CQ TEST"),
         R"({ "Message" : "Logger", "Sequence" : 6, "Version": 1, "Parameters" : { "Station" : 2, "Radio" : 1, "Message" : "CQ TEST" } })"},
        {"logger empty", CM::LoggerText(7, 2, 1, ""),
         R"({ "Message" : "Logger", "Sequence" : 7, "Version": 1, "Parameters" : { "Station" : 2, "Radio" : 1, "Message" : "" } })"},
        {"direction", CM::DirectionText(8, 1, 1, 275),
         R"({ "Message" : "Direction", "Sequence" : 8, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 1, "Direction" : 275 } })"},
        {"direction stop", CM::DirectionText(9, 1, 1, CM::kDirectionStop),
         R"({ "Message" : "Direction", "Sequence" : 9, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 1, "Stop" : true } })"},
        {"rotator direction", CM::RotatorDirectionText(10, 3, 90),
         R"({ "Message" : "Direction", "Sequence" : 10, "Version": 1, "Parameters" : { "Rotator" : 3, "Direction" : 90 } })"},
        {"rotator stop", CM::RotatorDirectionText(11, 3, 20000),
         R"({ "Message" : "Direction", "Sequence" : 11, "Version": 1, "Parameters" : { "Rotator" : 3, "Stop" : true } })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
        EXPECT_TRUE(ParsesAsJson(c.text));
    }
}

// Empty text and printable ASCII pass, and so does "~" followed by 0x7F. Non-ASCII bytes, a tab, a
// double quote and a backslash are refused.
TEST(CommunicationsManagerTexts, LoggerTextFilter) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},          {"CQ TEST de OH2", true}, {"caf\xC3\xA9", false},
        {"a\tb", false},     {"say \"hi\"", false},    {"back\\slash", false},
        {"~\x7F", true},
    };
    for (const auto& [text, allowed] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CommunicationsManager::LoggerTextAllowed(text), allowed);
    }
}

// A manager with two started connections: 4 x 6 for (1,1) and 3 x 3 for (1,2).
class TwoConnections : public CommunicationsManagerTest {
protected:
    // The base SetUp runs first so the fake factory is in place when Start creates the two
    // transports.
    void SetUp() override {
        CommunicationsManagerTest::SetUp();
        m.Register(4, 6, 1, 1, false, &a);
        m.Register(3, 3, 1, 2, false, &b);
        m.Start();
        first = FakeTransport::All()[0];
        second = FakeTransport::All()[1];
    }
    // The members are destroyed in reverse order, so m goes before a and b, which it holds as
    // subscribers.
    RecordingConfigurable a{6, nullptr}, b{6, nullptr};
    CommunicationsManager m;
    FakeTransport* first = nullptr;
    FakeTransport* second = nullptr;
};

// Sequence numbers are counted per connection. The second connection's radio message is its number
// 1, and the first connection's radio is number 2 because its antenna came first. Neither
// connection is active, so OnConnected writes no Hello. A radio message goes to the first
// connected connection in list order whatever its pair. The logger text with a tab is refused,
// which leaves the first connection with two writes.
TEST_F(TwoConnections, WritersChooseTheirConnection) {
    m.SendRadio(1, 1, 7000);   // nothing is connected: dropped silently
    EXPECT_TRUE(first->written.empty() && second->written.empty());

    second->owner.OnConnected();
    m.SendAntenna(1, 1, 5, 1, 0);   // (1,1) is only on the first, which is down
    EXPECT_TRUE(second->written.empty());
    // Neither call writes anything: the antenna has neither tx nor rx, and the function state is
    // 0.
    m.SendAntenna(1, 2, 5, 0, 0);   // nothing to send
    m.SendFunction(1, 2, 5, 0);
    EXPECT_TRUE(second->written.empty());
    m.SendRadio(9, 9, 7000);        // any connected connection
    ASSERT_EQ(second->written.size(), 1u);
    EXPECT_NE(second->written[0].find("\"Sequence\" : 1,"), std::string::npos);

    first->owner.OnConnected();
    m.SendAntenna(1, 1, 5, 1, 0);
    m.SendRadio(1, 2, 3500);        // the first connected in list order
    m.SendLogger(1, 1, "tab\there");
    ASSERT_EQ(first->written.size(), 2u);
    EXPECT_NE(first->written[0].find("\"Antenna\""), std::string::npos);
    EXPECT_NE(first->written[1].find("\"Sequence\" : 2,"), std::string::npos);
    EXPECT_EQ(second->written.size(), 1u);
}

// Two JSON objects arrive back to back in one read. Only the TR one reaches b, and nothing from
// them reaches a, whose connection did not receive them.
TEST_F(TwoConnections, MessagesAndLossesReachOnlyTheirConnectionsSubscribers) {
    first->owner.OnConnected();
    second->owner.OnConnected();
    second->Receive(R"({"Message":"TR","Parameters":{"TR":2}}{"Message":"Server"})");
    EXPECT_TRUE(a.received.empty());
    EXPECT_EQ(b.received, (std::vector<int>{MESSAGE_TR}));

    // A loss is reported only to that connection's subscribers. Losing the first connection
    // afterwards tells a, but adds no second log line.
    ClientLogCapture log;
    second->owner.OnLost();
    EXPECT_EQ(a.lost, 0);
    EXPECT_EQ(b.lost, 1);
    EXPECT_EQ(log.Count("Lost connection to 127.0.0.1"), 1);
    first->owner.OnLost();
    EXPECT_EQ(a.lost, 1);
    EXPECT_EQ(log.Count("Lost connection to 127.0.0.1"), 1);   // once per loss of the server
}

// With hold set, the subscriber keeps the message it was given. After dispatch returns, a
// reference count of 1 shows the subscriber's hold is the only one left. ReleaseHeld gives it back
// before the subscriber goes away.
TEST_F(TwoConnections, HeldMessagesOutliveTheDispatch) {
    first->owner.OnConnected();
    a.hold = true;
    first->Receive(R"({"Message":"Logger","Parameters":{"Message":"hi"}})");
    ASSERT_EQ(a.held.size(), 1u);
    EXPECT_EQ(a.held[0]->RefCount(), 1);
    EXPECT_EQ(static_cast<MessageLogger*>(a.held[0])->text, "hi");
    a.ReleaseHeld();
}

}  // namespace
