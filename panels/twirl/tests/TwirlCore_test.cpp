// Twirl without its window: stepping through the available antennas, the push button's click,
// the resynchronisation with the server's choice, the knob's events through a fake device, and
// the receive path against a fake server on loopback.
#include "panels/twirl/TwirlCore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <deque>

#include "tests/e2e/harness/Testkit.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what the core tells its view: the last transmit and receive names, every message in
// order, and a count of EndProgram calls, so a test can check that the program ended exactly once.
class FakeTwirlView : public TwirlView {
public:
    std::vector<std::string> messages;
    std::pair<std::string, std::string> lines;
    int ended = 0;
    void NameLinesChanged(const std::string& tx, const std::string& rx) override { lines = {tx, rx}; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void EndProgram() override { ++ended; }
};

// Twirl whose messages are recorded instead of sent.
class RecordingTwirl : public TwirlCore {
public:
    using TwirlCore::TwirlCore;
    std::vector<std::string> sent;
    bool sendOk = true;
    // Keeps each text even when sendOk makes the send report failure, so a test can fail every
    // send without any connection.
    bool SendToServer(const std::string& text) override {
        sent.push_back(text);
        return sendOk;
    }
};

// One panel entry as the tables write it. In the stepping tests an antenna whose states are 0 is
// passed over, while states 1 and 2 count as available.
struct Item {
    int kind;
    int id;
    int tx;
    int rx;
};

class TwirlFixture : public ::testing::Test {
protected:
    // Clears the core's entries first, so each case in a loop sees only its own items.
    void Load(const std::vector<Item>& items) {
        twirl.ClearEntries();
        for (const Item& i : items) {
            auto e = std::make_unique<PanelEntry>();
            e->kind = i.kind;
            e->id = i.id;
            e->txState = i.tx;
            e->rxState = i.rx;
            twirl.AddEntry(std::move(e));
        }
    }
    // The sent texts, shortened to their antenna elements or function.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const std::string& s : twirl.sent) {
            const auto a = s.find("\"Antennas\" : [");
            const auto f = s.find("\"Function\" : ");
            // The antennas marker is 14 characters long, so an antenna message keeps the text
            // after the bracket without its last 6 characters; a function message keeps from its
            // Function key up to 3 characters before the end, for example "Function" : 5, "State"
            // : 1.
            out.push_back(a != std::string::npos ? s.substr(a + 14, s.size() - a - 14 - 6)
                                                 : s.substr(f, s.size() - f - 3));
        }
        twirl.sent.clear();
        return out;
    }
    FakeTwirlView view;
    // Declared after view: members are built in declaration order and destroyed in reverse, so the
    // view the core holds exists for the core's whole life.
    RecordingTwirl twirl{view};
};

constexpr int A = kPanelAntenna;
constexpr int F = kPanelFunction;

TEST_F(TwirlFixture, StepsToTheNextAvailableAntennaAndWraps) {
    Load({{A, 11, 1, 1}, {F, 5, 1, 1}, {A, 12, 0, 0}, {A, 13, 2, 2}});
    // From index 0 a turn of -1 moves toward higher indices, passing the function at 1 and antenna
    // 12 with states 0, and lands on antenna 13 at index 3; outside receive mode both indices move
    // together.
    twirl.OnKnobPosition(-1);
    EXPECT_THAT(Sent(), ElementsAre(" {\"TX\" : 2, \"Antenna\" : 13 },  {\"RX\" : 2, \"Antenna\" : 13 }"));
    EXPECT_EQ(twirl.TxIndex(), 3);
    EXPECT_EQ(twirl.RxIndex(), 3);
    twirl.OnKnobPosition(-1);
    EXPECT_THAT(Sent(), ElementsAre(" {\"TX\" : 2, \"Antenna\" : 11 },  {\"RX\" : 2, \"Antenna\" : 11 }"));
    EXPECT_EQ(twirl.TxIndex(), 0);
    twirl.OnKnobPosition(1);   // backward from index 0 wraps to the last index
    EXPECT_THAT(Sent(), ElementsAre(" {\"TX\" : 2, \"Antenna\" : 13 },  {\"RX\" : 2, \"Antenna\" : 13 }"));
}

TEST_F(TwirlFixture, AHeldButtonTurnsTheReceiveAntennaOnly) {
    Load({{A, 11, 1, 1}, {F, 5, 1, 1}, {A, 12, 0, 0}, {A, 13, 2, 2}});
    // Pressing and holding puts the core in receive mode, in which a turn moves only the receive
    // index and sends only the RX part.
    twirl.OnKnobButton(true);
    EXPECT_TRUE(twirl.RxMode());
    twirl.OnKnobPosition(-1);
    EXPECT_THAT(Sent(), ElementsAre(" {\"RX\" : 2, \"Antenna\" : 13 }"));
    EXPECT_EQ(twirl.TxIndex(), 0);
    EXPECT_EQ(twirl.RxIndex(), 3);
    twirl.OnKnobButton(false);   // turned meanwhile: not a click
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_FALSE(twirl.RxMode());
}

// Each case finds no available antenna besides the current one or ends where it began, as -2 over
// two available antennas does: from 0 to 1 and back to 0.
TEST_F(TwirlFixture, TurnsThatFindNothingNewSendNothing) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        int change;
    };
    const Case cases[] = {
        {"only the current antenna available", {{A, 1, 2, 2}, {A, 2, 0, 0}, {F, 3, 1, 1}}, -1},
        {"only the current antenna available, backward", {{A, 1, 2, 2}, {A, 2, 0, 0}}, 3},
        {"two available, two steps", {{A, 1, 2, 2}, {A, 2, 1, 1}}, -2},
        {"empty list", {}, -1},
        {"no change", {{A, 1, 2, 2}, {A, 2, 1, 1}}, 0},
        {"functions only", {{F, 1, 1, 1}, {F, 2, 1, 1}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.items);
        twirl.OnKnobPosition(c.change);
        EXPECT_THAT(Sent(), IsEmpty());
        EXPECT_EQ(twirl.TxIndex(), 0);
    }
}

TEST_F(TwirlFixture, APressWithoutATurnOperatesEveryFunctionInListOrder) {
    Load({{F, 5, 1, 1}, {A, 11, 1, 1}, {F, 6, 2, 2}});
    twirl.OnKnobButton(true);
    twirl.OnKnobButton(false);
    // Antenna 11 is skipped, and each function is sent with state 1, function 6 too although its
    // entry holds 2.
    EXPECT_THAT(Sent(), ElementsAre("\"Function\" : 5, \"State\" : 1", "\"Function\" : 6, \"State\" : 1"));
    twirl.OnKnobButton(false);   // a release without a press is no click
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(TwirlFixture, FailedSendsAreShownAndTheKnobGoesOn) {
    Load({{A, 1, 2, 2}, {A, 2, 1, 1}});
    twirl.sendOk = false;
    twirl.OnKnobPosition(-1);
    EXPECT_THAT(view.messages, ElementsAre("Failed to send Antenna message"));
    EXPECT_EQ(view.ended, 0);
}

TEST_F(TwirlFixture, FollowsTheServersAntennasByIdentifier) {
    struct Case {
        const char* name;
        int txId, rxId;
        int tx, rx;
    };
    // Positions: 0 antenna 1, 1 antenna 2, 2 function 3, 3 antenna 3. The indices start at
    // 1 (transmit) and 0 (receive).
    const Case cases[] = {
        {"both found", 3, 2, 3, 1},
        {"receive absent", 3, -1, 3, 3},
        {"neither found", 9, 8, 1, 0},
        {"a function's identifier is no antenna", 3, 3, 3, 3},
        {"receive found alone", 9, 2, 1, 1},
        {"absent identifiers match no entry without one", -1, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last entry is an antenna with identifier -1, so the final case shows that -1 matches
        // nothing and leaves the indices at 1 and 0; in the receive-absent case the receive index
        // takes the transmit index, 3.
        Load({{A, 1, 1, 1}, {A, 2, 1, 1}, {F, 3, 1, 1}, {A, 3, 1, 1}, {A, -1, 1, 1}});
        twirl.ShowTxRxNames("x", 2, 1, "y");
        ASSERT_EQ(twirl.TxIndex(), 1);
        ASSERT_EQ(twirl.RxIndex(), 0);
        twirl.ShowTxRxNames("x", c.txId, c.rxId, "y");
        EXPECT_EQ(twirl.TxIndex(), c.tx);
        EXPECT_EQ(twirl.RxIndex(), c.rx);
    }
}

TEST_F(TwirlFixture, IndicesBeyondAShorterListGoBackToTheStart) {
    Load({{A, 1, 1, 1}, {A, 2, 1, 1}, {A, 3, 1, 1}, {A, 4, 1, 1}});
    // Puts the transmit index at 3 and the receive index at 2, both beyond the two-entry list
    // loaded next.
    twirl.ShowTxRxNames("x", 4, 3, "y");
    Load({{A, 1, 1, 1}, {A, 2, 1, 1}});
    twirl.ShowTxRxNames("x", 9, 9, std::nullopt);
    EXPECT_EQ(twirl.TxIndex(), 0);
    EXPECT_EQ(twirl.RxIndex(), 0);
    // The transmit name comes out as x after four spaces, and an absent receive name as an empty
    // string.
    EXPECT_EQ(view.lines, (std::pair<std::string, std::string>{"    x", ""}));
}

TEST_F(TwirlFixture, ATurnAfterResynchronisingOnAnAntennaIsNotLost) {
    // Antenna 1 selected, function 1, antenna 2: "TXId" 1 names the antenna, not the function
    // with the same number, and a turn toward lower indices wraps to antenna 2.
    Load({{A, 1, 2, 2}, {F, 1, 1, 1}, {A, 2, 1, 1}});
    twirl.ShowTxRxNames("One", 1, 1, "One");
    EXPECT_EQ(twirl.TxIndex(), 0);
    // A turn of +1 from index 0 wraps to the last index, 2, antenna 2, skipping the function whose
    // identifier 1 was not taken as the transmit antenna.
    twirl.OnKnobPosition(1);
    EXPECT_THAT(Sent(), ElementsAre(" {\"TX\" : 2, \"Antenna\" : 2 },  {\"RX\" : 2, \"Antenna\" : 2 }"));
}

// A knob that the test turns by hand.
class FakeKnob : public KnobDevice {
public:
    StepHandler step;
    ButtonHandler button;
    void SetHandlers(StepHandler s, ButtonHandler b) override {
        step = std::move(s);
        button = std::move(b);
    }
    bool Open(int) override { return true; }
    std::string ErrorText() const override { return ""; }
};

TEST_F(TwirlFixture, KnobEventsReachTheCoreOnlyThroughThePostedWork) {
    Load({{F, 5, 1, 1}, {A, 11, 2, 2}, {A, 12, 1, 1}});
    FakeKnob knob;
    std::deque<std::function<void()>> queue;
    // The post function only stores the work, so the test decides when it runs and can count one
    // item per knob event.
    BindKnob(knob, twirl, [&](std::function<void()> work) { queue.push_back(std::move(work)); });
    knob.step(-1);
    knob.button(true);
    knob.button(false);
    EXPECT_THAT(Sent(), IsEmpty());   // nothing runs on the knob's thread
    ASSERT_EQ(queue.size(), 3u);
    // In posting order the step selects antenna 11 at index 1, passing the function at index 0,
    // then press and release make a click that operates function 5.
    while (!queue.empty()) {
        queue.front()();
        queue.pop_front();
    }
    EXPECT_THAT(Sent(), ElementsAre(" {\"TX\" : 2, \"Antenna\" : 11 },  {\"RX\" : 2, \"Antenna\" : 11 }",
                                    "\"Function\" : 5, \"State\" : 1"));
}

// The real connection: Hello, data split over reads, and the ends.
class TwirlConnection : public ::testing::Test {
protected:
    // Connects to a listener on loopback with station 3 and radio 2, accepts within 5 seconds and
    // waits until the Hello has arrived up to its Columns field, so each test begins after it.
    void SetUp() override {
        ASSERT_TRUE(server.Listen());
        ASSERT_TRUE(twirl.Connect({"127.0.0.1", std::to_string(server.Port()), "3", "2"}));
        peer = server.Accept(5000);
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(peer->ReadUntil("\"Columns\" : 50    }}", 5000));
    }
    void ServerSends(const std::string& text) {
        ASSERT_TRUE(peer->Send(text));
        pollfd p{twirl.Fd(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        twirl.OnReceive();
    }
    testkit::TcpListener server;
    std::unique_ptr<testkit::TcpConn> peer;
    FakeTwirlView view;
    TwirlCore twirl{view};
};

TEST_F(TwirlConnection, HelloThenMessagesUntilTheServerCloses) {
    EXPECT_NE(peer->Received().find("{\"Station\" : 3, \"Radio\" : 2}        ],        \"Rows\" : 1,"),
              std::string::npos);
    // The second message is cut inside its Parameters key; the core must keep the unfinished text
    // until the next read completes it.
    ServerSends("{\"Message\" : \"Server\", \"Sequence\" : 1, \"Version\" : 1, \"Parameters\" : {}}"
                "{\"Message\" : \"Configuration\", \"Sequence\" : 2, \"Version\" : 1, \"Param");
    ServerSends("eters\" : {\"Antennas\" : [{\"Antenna\" : 4}]}}");
    ASSERT_EQ(twirl.Entries().size(), 1u);
    EXPECT_EQ(twirl.Entries()[0]->id, 4);
    EXPECT_THAT(view.messages, IsEmpty());
    // Closing the peer makes the socket readable with end of stream; one OnReceive then reports
    // the disconnect and ends the program once.
    peer->Close();
    pollfd p{twirl.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    twirl.OnReceive();
    EXPECT_THAT(view.messages, ElementsAre("Server disconnected"));
    EXPECT_EQ(view.ended, 1);
}

TEST_F(TwirlConnection, ABadDocumentEndsTwirl) {
    ServerSends("{\"Message\" : ]");
    ASSERT_EQ(view.messages.size(), 2u);
    // rfind at position 0 checks only that the text starts with the JSON prefix, so the parser's
    // own wording does not matter.
    EXPECT_EQ(view.messages[0].rfind("JSON: ", 0), 0u);
    EXPECT_EQ(view.messages[1], "Got bad message from server");
    EXPECT_EQ(view.ended, 1);
}

TEST(TwirlConnect, NoServerIsAnEnd) {
    FakeTwirlView view;
    TwirlCore twirl(view);
    EXPECT_FALSE(twirl.Connect({"127.0.0.1", "1", "1", "1"}));
    EXPECT_THAT(view.messages, ElementsAre("Unable to connect to server"));
}

}  // namespace
