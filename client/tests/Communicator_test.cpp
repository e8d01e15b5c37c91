/*
 * Tests for a single Communicator driven through a FakeTransport. They cover the Hello text it
 * writes on connecting, how incoming bytes are cut into messages and dispatched, and how each kind
 * of failure drops the connection, tells the subscribers and arms a 1000 ms reconnect timer. The
 * fixture's Start registers one grid, starts the manager, takes the only transport and marks its
 * connection active. Tests then call OnConnected, Receive, OnLost and Expire in the order a real
 * session would bring them. ClientLogCapture lines are compared exactly, because which attempts
 * get logged is part of the behaviour checked.
 */
#include "client/core/tests/ClientTestSupport.h"

namespace {

// The Hello for a 4 x 6 grid with pair (1,2), TR on and sequence 1, byte for byte, whitespace
// included.
const std::string kHelloExample =
    R"({    "Message" : "Hello",    "Sequence" : 1,    "Version": 1,    "Parameters" : {        "Protocol" : "PLIX",        "Name" : "Windows ZEVO Client",        "Bidirectional" : true,        "IndicateTR" : true,        "Radios": [            {"Station" : 1, "Radio" : 2}        ],        "Rows" : 4,        "Columns" : 6    }})";

// One manager with one registration and its connection, plus its subscriber.
class CommunicatorTest : public ::testing::Test {
protected:
    void SetUp() override { Communicator::SetTransportFactory(&FakeTransport::Make); }
    void TearDown() override { Communicator::SetTransportFactory(nullptr); }

    void Start(int rows, int columns, int station, int radio, bool tr) {
        // Station 0 keeps the manager from adding a pair of its own, so the Hello lists only
        // registered pairs.
        manager.station = 0;
        manager.Register(rows, columns, station, radio, tr, &subscriber);
        manager.Start();
        ASSERT_EQ(FakeTransport::All().size(), 1u);
        t = FakeTransport::All()[0];
        connection = &t->owner;
        // Without this, OnConnected writes no Hello, as InactiveConnectionSendsNoHello shows.
        connection->SetActive(true);
    }

    RecordingConfigurable subscriber{6, nullptr};
    CommunicationsManager manager;
    FakeTransport* t = nullptr;
    Communicator* connection = nullptr;
};

TEST_F(CommunicatorTest, HelloBytes) {
    Start(4, 6, 1, 2, true);
    // The Hello is the first write after connecting and takes sequence 1.
    connection->OnConnected();
    ASSERT_EQ(t->written.size(), 1u);
    EXPECT_EQ(t->written[0], kHelloExample);
    EXPECT_TRUE(ParsesAsJson(t->written[0]));
}

// Station 0 with radio 0 leaves Radios empty but still valid JSON. A false TR flag drops the
// IndicateTR key altogether.
TEST_F(CommunicatorTest, HelloWithoutPairsIsValidJson) {
    Start(5, 5, 0, 0, false);
    // HelloText takes the sequence number as an argument, so the text can be built without sending
    // it.
    const std::string hello = connection->HelloText(3);
    EXPECT_TRUE(ParsesAsJson(hello)) << hello;
    EXPECT_NE(hello.find("\"Radios\": [        ]"), std::string::npos);
    EXPECT_EQ(hello.find("IndicateTR"), std::string::npos);
}

// These registrations share the 4 x 6 grid with Start's, so one Hello lists all three pairs in
// registration order, separated by commas with no trailing one.
TEST_F(CommunicatorTest, HelloWithSeveralPairsIsValidJson) {
    manager.Register(4, 6, 1, 1, false, &subscriber);
    manager.Register(4, 6, 2, 1, false, &subscriber);
    Start(4, 6, 3, 2, false);
    const std::string hello = connection->HelloText(1);
    EXPECT_TRUE(ParsesAsJson(hello)) << hello;
    EXPECT_NE(hello.find(R"({"Station" : 1, "Radio" : 1},            {"Station" : 2, "Radio" : 1},            {"Station" : 3, "Radio" : 2})"),
              std::string::npos);
}

TEST_F(CommunicatorTest, InactiveConnectionSendsNoHello) {
    Start(4, 6, 1, 1, false);
    connection->SetActive(false);
    connection->OnConnected();
    EXPECT_TRUE(t->written.empty());
}

// The two messages, joined by a newline, are split at every offset from 0 to the full length. Cut
// 0 and the full length each feed one empty read. Whatever the cut, the parser must keep the
// incomplete tail and deliver each message exactly once, in order.
TEST_F(CommunicatorTest, MessagesSplitAtEveryOffsetArriveOnceInOrder) {
    Start(4, 6, 1, 1, false);
    connection->OnConnected();
    const std::string two = R"({"Message":"TR","Parameters":{"TR":1}})"
                            "\n"
                            R"({"Message":"Logger","Parameters":{"Message":"x\u00e9"}})";
    for (size_t cut = 0; cut <= two.size(); ++cut) {
        SCOPED_TRACE(cut);
        subscriber.received.clear();
        t->Receive(two.substr(0, cut));
        t->Receive(two.substr(cut));
        EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_TR, MESSAGE_LOGGER}));
    }
}

// "{}" has no Message. It is logged as garbled and skipped, while the TR message after it is
// dispatched and the connection stays up.
TEST_F(CommunicatorTest, GarbledMessageIsLoggedAndNotDispatched) {
    Start(4, 6, 1, 1, false);
    connection->OnConnected();
    ClientLogCapture log;
    t->Receive(R"({}{"Message":"TR"})");
    EXPECT_EQ(log.Count("Got garbled message from server"), 1);
    EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_TR}));
    EXPECT_TRUE(connection->IsConnected());
}

// The 0x01 byte ends the connection, and the half message before it is lost. The Logger message
// later in the same read is still dispatched first. The subscriber is told once, and one 1000 ms
// timer is armed.
TEST_F(CommunicatorTest, UnreadableBytesDropTheConnectionAndANewParserStarts) {
    Start(4, 6, 1, 1, false);
    connection->OnConnected();
    ClientLogCapture log;
    // A half message, then a byte that is no JSON: the good message after it in the same read
    // still arrives, then the connection starts again.
    t->Receive(R"({"Message":"TR", "Param)");
    t->Receive("\x01" R"({"Message":"Logger"})");
    EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_LOGGER}));
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(subscriber.lost, 1);
    EXPECT_EQ(t->timers, (std::vector<int>{1000}));
    EXPECT_EQ(log.Count("Lost connection to 127.0.0.1"), 1);

    // The reconnect begins with a clean parser: a half message from before is forgotten.
    t->Receive(R"({"Message":"St)");
    // Expire fires the reconnect timer. The half message received while down must not prefix the
    // next message.
    t->Expire();
    connection->OnConnected();
    subscriber.received.clear();
    t->Receive(R"({"Message":"TR"})");
    EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_TR}));
}

// Bytes that arrive before OnConnected count as the connection coming up: the Hello is written
// first, then the messages are dispatched in order. The later OnConnected writes no second Hello
// and logs no second "Connected".
TEST_F(CommunicatorTest, BytesBeforeTheConnectionEventAreHandledInOrderAfterTheHello) {
    Start(4, 6, 1, 2, true);
    ClientLogCapture log;
    t->Receive(R"({"Message":"TR","Parameters":{"TR":1}}{"Message":"Logger"})");
    EXPECT_TRUE(connection->IsConnected());
    ASSERT_EQ(t->written.size(), 1u);
    EXPECT_EQ(t->written[0], kHelloExample);
    EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_TR, MESSAGE_LOGGER}));
    // The connection event that comes afterwards changes nothing.
    connection->OnConnected();
    EXPECT_EQ(t->written.size(), 1u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Connected to 127.0.0.1"});
    t->Receive(R"({"Message":"State"})");
    EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_TR, MESSAGE_LOGGER, MESSAGE_STATE}));
}

// Unreadable bytes before the connection event drop the connection, throw away pending input, arm
// the timer and log the reconnect line. Bytes received before Expire are ignored. After Expire, a
// message is dispatched even without OnConnected.
TEST_F(CommunicatorTest, UnreadableBytesBeforeTheConnectionEventReconnect) {
    Start(4, 6, 1, 1, false);
    ClientLogCapture log;
    const int discards = t->discards;
    t->Receive("\x01");
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_GT(t->discards, discards);
    EXPECT_EQ(t->timers, (std::vector<int>{1000}));
    EXPECT_EQ(log.Count("Unreadable data from 127.0.0.1, reconnecting"), 1);
    // Bytes of the dropped connection are not taken for a new one.
    t->Receive(R"({"Message":"TR"})");
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_TRUE(subscriber.received.empty());
    t->Expire();
    t->Receive(R"({"Message":"TR"})");
    EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_TR}));
}

// A message with a byte that is not UTF-8 inside a string is skipped alone. Nothing is dropped,
// reported lost, timed or logged, and the next message still arrives.
TEST_F(CommunicatorTest, AMessageThatIsNotUtf8IsSkippedAndTheConnectionStays) {
    Start(4, 6, 1, 1, false);
    connection->OnConnected();
    ClientLogCapture log;
    // A Windows-1252 antenna name deep inside a Configuration, then a good message.
    t->Receive("{\"Message\":\"Configuration\",\"Parameters\":{\"Antennas\":[{\"Antenna\":1,"
               "\"LongName\":\"K\xfcrzel\"},{\"Antenna\":2}]}}");
    t->Receive(R"({"Message":"TR","Parameters":{"TR":1}})");
    EXPECT_EQ(subscriber.received, (std::vector<int>{MESSAGE_TR}));
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_EQ(subscriber.lost, 0);
    EXPECT_TRUE(t->timers.empty());
    EXPECT_TRUE(log.lines.empty());   // the parser's own line is the only one
}

// OnLost before the first success counts as a failed attempt. With the start, each Expire gives
// four connect calls in all, but only the first attempt is logged, and the subscribers are not
// told. After a real loss, the next attempt is logged again. The sequence is not reset on
// reconnect: the second Hello carries 2.
TEST_F(CommunicatorTest, ServerDownThenUpThenLost) {
    ClientLogCapture log;
    Start(4, 6, 1, 1, false);
    // Attempts while the server is away: only the first is logged.
    for (int i = 0; i < 3; ++i) {
        connection->OnLost();
        t->Expire();
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Connecting to 127.0.0.1:12059"}));
    EXPECT_EQ(t->connects, 4);
    EXPECT_EQ(t->timers, (std::vector<int>{1000, 1000, 1000}));
    EXPECT_EQ(subscriber.lost, 0);   // it was never up

    connection->OnConnected();
    ASSERT_EQ(t->written.size(), 1u);
    EXPECT_NE(t->written[0].find("\"Sequence\" : 1,"), std::string::npos);
    connection->OnLost();
    EXPECT_EQ(subscriber.lost, 1);
    t->Expire();
    connection->OnConnected();
    ASSERT_EQ(t->written.size(), 2u);
    EXPECT_NE(t->written[1].find("\"Sequence\" : 2,"), std::string::npos);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Connecting to 127.0.0.1:12059", "Connected to 127.0.0.1",
                             "Lost connection to 127.0.0.1", "Connecting to 127.0.0.1:12059",
                             "Connected to 127.0.0.1"}));
}

// Swapping the factory between Register and Start works because transports are made only by Start.
// A connect that fails at once arms the timer straight away, and each Expire retries and arms
// another. The empty address shows as "Connecting to :12059", logged once.
TEST_F(CommunicatorTest, ConnectThatFailsAtOnceIsRetriedEverySecond) {
    manager.address = "";
    FakeTransport::All();   // nothing yet
    ClientLogCapture log;
    manager.Register(4, 6, 1, 1, false, &subscriber);
    struct FailingTransport : FakeTransport {
        explicit FailingTransport(Communicator& o) : FakeTransport(o) { failConnectAtOnce = true; }
        static std::unique_ptr<CommunicatorTransport> Make(Communicator& o) {
            return std::make_unique<FailingTransport>(o);
        }
    };
    Communicator::SetTransportFactory(&FailingTransport::Make);
    manager.Start();
    t = FakeTransport::All()[0];
    EXPECT_EQ(t->timers, (std::vector<int>{1000}));
    t->Expire();
    t->Expire();
    EXPECT_EQ(t->timers, (std::vector<int>{1000, 1000, 1000}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Connecting to :12059"}));
    EXPECT_EQ(subscriber.lost, 0);
}

// One way of losing a live connection. logged is an extra log line expected besides the loss line,
// or null.
struct DropCase {
    const char* name;
    void (*drop)(FakeTransport& t, CommunicationsManager& m);
    const char* logged;   // besides "Lost connection to ..."
};
const DropCase kDrops[] = {
    {"peer lost", [](FakeTransport& t, CommunicationsManager&) { t.owner.OnLost(); }, nullptr},
    {"read error",
     [](FakeTransport& t, CommunicationsManager&) {
         // The flag is cleared again so the later cases and reconnects read normally.
         t.readError = true;
         t.owner.OnInput();
         t.readError = false;
     },
     nullptr},
    {"partial or failed write",
     [](FakeTransport& t, CommunicationsManager& m) {
         t.failWrites = true;
         m.SendRadio(1, 1, 14000);
         t.failWrites = false;
     },
     "Network message write failed"},
    {"bad bytes", [](FakeTransport& t, CommunicationsManager&) { t.Receive("]"); }, nullptr},
};

// Each case starts connected and ends with Expire, so the next case begins from a fresh reconnect.
// Every drop must mark the connection down, tell the subscriber once, arm one timer, discard
// pending input and log one loss line.
TEST_F(CommunicatorTest, EveryWayDownTellsTheSubscribersAndReconnects) {
    Start(4, 6, 1, 1, false);
    for (const auto& c : kDrops) {
        SCOPED_TRACE(c.name);
        connection->OnConnected();
        ClientLogCapture log;
        const int lostBefore = subscriber.lost;
        const size_t timersBefore = t->timers.size();
        const int discardsBefore = t->discards;
        c.drop(*t, manager);
        EXPECT_FALSE(connection->IsConnected());
        EXPECT_EQ(subscriber.lost, lostBefore + 1);
        EXPECT_EQ(t->timers.size(), timersBefore + 1);
        EXPECT_GT(t->discards, discardsBefore);
        EXPECT_EQ(log.Count("Lost connection to 127.0.0.1"), 1);
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged), 1);
        }
        t->Expire();
    }
}

// Destroying the manager at the end of the block, while its connection is up, logs "Disconnected"
// once. The fixture's own manager is never started in this test.
TEST_F(CommunicatorTest, DestroyingAReachedConnectionLogsTheDisconnect) {
    ClientLogCapture log;
    {
        CommunicationsManager m;
        m.Register(4, 6, 1, 1, false, &subscriber);
        m.Start();
        FakeTransport::All()[0]->owner.OnConnected();
    }
    EXPECT_EQ(log.Count("Disconnected from 127.0.0.1"), 1);
    EXPECT_TRUE(FakeTransport::All().size() <= 1u);
}

}  // namespace
