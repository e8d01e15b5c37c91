// The client list: updates held back between Defer and Release, unbalanced releases, and
// broadcasts in the order of the clients' Hello.
#include "server/comms/CClientList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/comms/CClient.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

// Two antennas cover the same band for the same radio, so Change can move the radio back and forth
// between them.
const char* const kStation = R"({
  "StartZEVORotator": false,
  "Antennas": [
    {"ID": 1, "ShortName": "A", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
     "Stations": [{"Station": 1, "Radio": 1}]}]},
    {"ID": 2, "ShortName": "B", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
     "Stations": [{"Station": 1, "Radio": 1}]}]}
  ],
  "Radios": [{"Station": 1, "Radio": 1}],
  "Layout": [{"Rows": 1, "Columns": 2, "Matrix": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
     "Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}, {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2}]}]}]
})";

// Every message of every client, in the order sent, tagged with the client's name.
struct Journal {
    std::vector<std::string> entries;
};

// Records every message as the client's name, a colon and the value of its Message field.
class JournalOutput : public IClientOutput {
public:
    JournalOutput(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    void Send(const std::string& text) override {
        const std::string key = "\"Message\" : \"";
        const size_t at = text.find(key) + key.size();
        // Keeps only the text after "Message" : " up to the next quote, so a State message to
        // client a is recorded as "a:State".
        m_journal.entries.push_back(m_name + ":" + text.substr(at, text.find('"', at) - at));
    }
    // Reports nothing queued, so no client ever looks backed up.
    size_t Queued() const override { return 0; }
    void Close() override {}

private:
    Journal& m_journal;
    std::string m_name;
};

// The Bidirectional flag decides whether the session joins the list; only station 1, radio 1 is
// named.
std::string Hello(bool bidirectional) {
    return std::string(R"({ "Message" : "Hello", "Sequence" : 1, "Version" : 1, "Parameters" : { "Bidirectional" : )") +
           (bidirectional ? "true" : "false") + R"(, "Radios" : [ { "Station" : 1, "Radio" : 1 } ] } })";
}

void Feed(CClient& client, const std::string& bytes) {
    client.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class ClientListTest : public ::testing::Test {
protected:
    void SetUp() override {
        const testsupport::LoadResult r = testsupport::LoadConfigText(kStation, CLog::kError);
        ASSERT_EQ(0, r.errors) << r.Dump();
        // The engine does not call the list here: the test decides when updates are asked for.
        engine::SetClients(nullptr);
        m_radio = theRadios.Find(1, 1);
        // 14100 lies inside 14000 to 14350, so the radio starts on one of the two antennas.
        theAntennas.OnFrequencyChange(m_radio, 14100);
    }
    void TearDown() override {
        while (theClients.IsPending()) theClients.Release();
        testsupport::ResetModel();
    }
    // Moves the radio to the other antenna without telling the clients.
    void Change() {
        // Goes to antenna 2 when the transmit antenna is 1, and to antenna 1 otherwise, including
        // when none is set.
        CAntenna* next = theAntennas.FindByID(m_radio->GetTXAntenna() && m_radio->GetTXAntenna()->GetID() == 1 ? 2 : 1);
        ASSERT_TRUE(theAntennas.SelectDirect(m_radio, next, next));
    }
    CRadio* m_radio = nullptr;
};

TEST_F(ClientListTest, UpdatesWaitForTheOutermostRelease) {
    struct Case {
        const char* ops;        // C change, U update all, D defer, R release
        const char* states;     // States the client has after each op
        int unbalanced;         // "Update release without defer" lines
    };
    // For example, "DCURR": D defers, C changes, U is held back (still 0), the first R is the
    // outermost release and sends the state (1), and the second R is unbalanced, so it logs one
    // line and sends nothing, giving "00011" and 1.
    const Case cases[] = {
        {"CU", "01", 0},
        {"CUU", "011", 0},
        {"DCUUUR", "000001", 0},
        {"DDCURR", "000001", 0},
        {"DCURR", "00011", 1},
        {"R", "0", 1},
        {"RCU", "001", 1},
        {"DRCU", "0001", 0},
        {"DCURDCUR", "00011112", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        Journal journal;
        JournalOutput out(journal, "a");
        CClient client(&out);
        Feed(client, Hello(true));
        // Drops whatever was sent in reply to the Hello, so only the State messages below are
        // counted.
        journal.entries.clear();
        testsupport::LogCapture log(CLog::kError);
        std::string states;
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
                case 'C': Change(); break;
                case 'U': theClients.UpdateAll(); break;
                case 'D': theClients.Defer(); break;
                case 'R': theClients.Release(); break;
            }
            // One digit per op, the number of messages so far; this works while a case sends fewer
            // than ten.
            states += char('0' + journal.entries.size());
        }
        EXPECT_EQ(c.states, states);
        for (const std::string& e : journal.entries) EXPECT_EQ("a:State", e);
        int unbalanced = 0;
        for (const std::string& l : log.Lines()) unbalanced += l == "Update release without defer";
        EXPECT_EQ(c.unbalanced, unbalanced) << log.Lines().size();
        // Every case ends balanced, so nothing is left pending for the next one.
        EXPECT_FALSE(theClients.IsPending());
    }
}

TEST_F(ClientListTest, BroadcastsGoInHelloOrderToBidirectionalSessionsOnly) {
    Journal journal;
    JournalOutput oa(journal, "a"), ob(journal, "b"), oc(journal, "c");
    CClient a(&oa), b(&ob), c(&oc);
    Feed(a, Hello(true));
    Feed(b, Hello(false));
    Feed(c, Hello(true));
    // b sent a one-way Hello, so it is not listed.
    EXPECT_EQ(2, theClients.GetCount());
    journal.entries.clear();
    theClients.BroadcastLogger(1, 1, "one");
    EXPECT_EQ((std::vector<std::string>{"a:Logger", "c:Logger"}), journal.entries);

    // A second Hello puts the session at the end; a one-way Hello takes it out.
    Feed(a, Hello(true));
    Feed(b, Hello(true));
    journal.entries.clear();
    theClients.BroadcastLogger(1, 1, "two");
    // Radio 2 is not among the radios the Hellos name, so this broadcast reaches no one.
    theClients.BroadcastLogger(1, 2, "not theirs");
    EXPECT_EQ((std::vector<std::string>{"c:Logger", "a:Logger", "b:Logger"}), journal.entries);
    // A one-way Hello takes c out of the list.
    Feed(c, Hello(false));
    journal.entries.clear();
    theClients.BroadcastLogger(1, 1, "three");
    EXPECT_EQ((std::vector<std::string>{"a:Logger", "b:Logger"}), journal.entries);

    // Taking out a session that is not listed changes nothing.
    theClients.Remove(&c);
    EXPECT_EQ(2, theClients.GetCount());
}

TEST_F(ClientListTest, ADestroyedSessionLeavesTheList) {
    Journal journal;
    JournalOutput out(journal, "a");
    {
        // Destroying the session removes it from the list without a Remove call.
        CClient gone(&out);
        Feed(gone, Hello(true));
        EXPECT_EQ(1, theClients.GetCount());
    }
    EXPECT_EQ(0, theClients.GetCount());
    journal.entries.clear();
    // Neither the update nor the broadcast reaches the output of the destroyed session.
    Change();
    theClients.UpdateAll();
    theClients.BroadcastLogger(1, 1, "x");
    EXPECT_TRUE(journal.entries.empty());
}

}  // namespace
