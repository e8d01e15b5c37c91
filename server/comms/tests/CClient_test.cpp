// The server's end of a PLIX session, driven with bytes as a client sends them and read back
// through a recording output: the opening messages, the client messages, envelope faults,
// messages split at every offset, and hostile input.
#include "server/comms/CClient.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "server/comms/CClientList.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

// Three antennas on two bands for radios 1/1 and 1/2, a sub-receiver 1/3 of radio 1/2, one
// function and one layout of 2 x 3 buttons.
const char* const kStation = R"({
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
  "Functions": [{"ID": 5, "Name": "Store", "ShortName": "ST"}],
  "Layout": [{"Rows": 2, "Columns": 3, "Matrix": [
     {"LowerFrequency": 14000, "UpperFrequency": 14350, "Buttons": [
        {"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}, {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2}]},
     {"LowerFrequency": 7000, "UpperFrequency": 7300, "Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 3}]},
     {"Buttons": [{"Row": 1, "Column": 2, "Type": "Function", "ID": 5}]}]},
    {"Rows": 1, "Columns": 4, "Station": 2, "Matrix": []}]
})";

// What a connection would have queued, one entry per message.
class RecordingOutput : public IClientOutput {
public:
    // Keeps each Send as its own entry and adds its length to queued. A real connection's backlog
    // grows the same way while the client reads nothing, and here nothing ever lowers it.
    void Send(const std::string& text) override {
        sent.push_back(text);
        queued += text.size();
    }
    size_t Queued() const override { return queued; }
    void Close() override { ++closes; }

    // One entry per message, so Names and the index checks see where the server's messages begin
    // and end.
    std::vector<std::string> sent;
    size_t queued = 0;     // tests set it to play a client that does not read
    // Stays 0 for every session that is never closed.
    int closes = 0;
};

// The parameters are pasted in verbatim, so callers can inject broken or odd JSON.
// Envelope("Layout", 4, "{}") gives { "Message" : "Layout", "Sequence" : 4, "Version": 1,
// "Parameters" : {} }. The missing space before the Version colon shows that spacing does not
// matter to the server.
std::string Envelope(const std::string& name, int sequence, const std::string& parameters) {
    return "{ \"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\": 1, \"Parameters\" : " + parameters + " }";
}

std::string Hello(int sequence, const std::string& radios, bool bidirectional = true, bool tr = false) {
    return Envelope("Hello", sequence,
                    "{ \"Protocol\" : \"PLIX\", \"Name\" : \"T\", \"Bidirectional\" : " +
                        std::string(bidirectional ? "true" : "false") + ", \"IndicateTR\" : " +
                        (tr ? "true" : "false") + ", \"Radios\" : " + radios +
                        ", \"Rows\" : 2, \"Columns\" : 3 }");
}

// The frequency is text, so tests can send "0", negative values, huge values or a quoted string,
// and not only valid numbers.
std::string Radio(int sequence, int station, int radio, const std::string& frequency) {
    return Envelope("Radio", sequence,
                    "{ \"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
                        ", \"Frequency\" : " + frequency + " }");
}

// Selects one antenna for both sides in a single message: an Antennas array with a TX element and
// an RX element.
std::string SelectBoth(int sequence, int station, int radio, int antenna) {
    const std::string a = std::to_string(antenna);
    return Envelope("Antenna", sequence,
                    "{ \"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
                        ", \"Antennas\" : [ { \"TX\" : 1, \"Antenna\" : " + a + " }, { \"RX\" : 1, \"Antenna\" : " +
                        a + " } ] }");
}

// The Radios array of a client that works radio 1/1 only.
const std::string kRadio11 = R"([ { "Station" : 1, "Radio" : 1 } ])";

// The "Message" name of a message the server wrote.
std::string NameOf(const std::string& text) {
    // The key includes the server's own spacing around the colon, so this matches pretty-printed
    // output only. It returns "?" when the key is absent, which makes a comparison fail visibly
    // instead of throwing.
    const std::string key = "\"Message\" : \"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "?";
    const size_t end = text.find('"', at + key.size());
    return text.substr(at + key.size(), end - at - key.size());
}

// Keeps the order of sending, so comparing with an expected list checks both which messages were
// sent and their order.
std::vector<std::string> Names(const std::vector<std::string>& sent) {
    std::vector<std::string> names;
    for (const std::string& s : sent) names.push_back(NameOf(s));
    return names;
}

// Compares whole lines for equality, not substrings, so an expected log text must match the logged
// line exactly.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// Joins the captured lines with line feeds, so a failed HasLine check prints the whole log.
std::string Dump(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Each test starts with the station loaded and theClients installed in the engine. Changes to the
// model therefore reach the clients at once. TearDown detaches the list before it resets the
// model.
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override { Load(); }
    void TearDown() override {
        engine::SetClients(nullptr);
        testsupport::ResetModel();
    }
    // Tests that reload inside a loop call this between cases, so every case starts from a freshly
    // loaded station.
    void Load() {
        const testsupport::LoadResult r = testsupport::LoadConfigText(kStation, CLog::kError);
        ASSERT_EQ(0, r.errors) << r.Dump();
        engine::SetClients(&theClients);
    }
    // One call is one chunk of input, as one network read would deliver it. Tests split a stream
    // over several calls to check that messages are put back together.
    static void Feed(CClient& client, const std::string& bytes) {
        client.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Only used with configured radios, whose result the tests dereference.
    static CRadio* R(int station, int radio) { return theRadios.Find(station, radio); }
    // Returns -1 when the radio has no transmit antenna, so "nothing selected" compares as a plain
    // int.
    static int TXOf(int station, int radio) {
        const CAntenna* a = R(station, radio)->GetTXAntenna();
        return a ? a->GetID() : -1;
    }
};

// 1/1 is on the Yagi; the dipole has no fast transition to it, so it transmits only when it
// receives too. A selector's plain click says so with "PlainClick".
TEST_F(ClientTest, APlainClickMayMoveBothSides) {
    // tx and rx are the antenna IDs each case expects on radio 1/1 afterwards.
    const struct {
        const char* name;
        const char* mark;
        int tx, rx;
    } cases[] = {
        {"a transmit select alone leaves the radio as it is", "", 1, 1},
        {"marked as a plain click, both sides move", ", \"PlainClick\" : true", 2, 2},
        {"a mark that is false changes nothing", ", \"PlainClick\" : false", 1, 1},
    };
    // Each case resets and reloads, so a selection made by one case cannot carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetModel();
        Load();
        // Without an output, replies go nowhere. The Hello is not bidirectional, so only the model
        // changes are checked.
        CClient client(nullptr);
        // The Radio at 14025 puts 1/1 on the Yagi, as the first case's expectation of 1 and 1
        // shows. The Antenna message then asks for the dipole on TX only.
        Feed(client, Hello(1, kRadio11, false) + Radio(2, 1, 1, "14025") +
                         Envelope("Antenna", 3,
                                  std::string(R"({ "Station" : 1, "Radio" : 1, "Antennas" : [ { "TX" : 1, "Antenna" : 2 } ])") +
                                      c.mark + " }"));
        EXPECT_EQ(TXOf(1, 1), c.tx);
        const CAntenna* rx = R(1, 1)->GetRXAntenna();
        EXPECT_EQ(rx ? rx->GetID() : -1, c.rx);
    }
}

TEST_F(ClientTest, BidirectionalHelloGetsTheOpeningMessagesByteExact) {
    RecordingOutput out;
    CClient client(&out);
    // Sequence 1 here is not counted: the refused message leaves the Hello free to use Sequence 7
    // later.
    Feed(client, Radio(1, 1, 1, "14025"));   // before Hello: refused, nothing sent
    EXPECT_TRUE(out.sent.empty());
    {
        // A separate one-way session sets 1/1's frequency, so that when the recorded client says
        // Hello the radio already has a grid. The setter ends with the block.
        CClient setter(nullptr);
        Feed(setter, Hello(1, "[]", false) + Radio(2, 1, 1, "14025"));
    }
    ASSERT_EQ(14025, R(1, 1)->GetFrequency());

    Feed(client, Hello(7, kRadio11 + ", \"_comment\" : 1", true, true));
    // The order is Server, Rotators, Configuration, State and then TR. TR comes only because this
    // Hello sets IndicateTR.
    ASSERT_EQ((std::vector<std::string>{"Server", "Rotators", "Configuration", "State", "TR"}), Names(out.sent));
    // Checked byte for byte, including the four-space indentation. Rows and Columns echo the
    // Hello.
    EXPECT_EQ(
        "{\n    \"Message\" : \"Server\",\n    \"Sequence\" : 1,\n    \"Version\" : 1,\n    \"Parameters\" : {\n"
        "        \"Name\" : \"ZEVO test server\",\n        \"Rows\" : 2,\n        \"Columns\" : 3,\n"
        "        \"TXRX\" : true\n    }\n}",
        out.sent[0]);
    EXPECT_EQ(
        "{\n    \"Message\" : \"Rotators\",\n    \"Sequence\" : 2,\n    \"Version\" : 1,\n    \"Parameters\" : {\n"
        "        \"Rotators\" : []\n    }\n}",
        out.sent[1]);
    // Compared in compact form. Its Sequence of 4 follows Configuration's 3, although the two are
    // checked in the other order.
    EXPECT_EQ(
        R"({"Message":"State","Sequence":4,"Version":1,"Parameters":{"Station":1,"Radio":1,)"
        R"("TXShortName":"YAGI","TXLongName":"20m Yagi","TXId":1,"RXShortName":"YAGI","RXLongName":"20m Yagi",)"
        R"("RXId":1,"Antennas":[{"Antenna":1,"TX":2,"RX":2},{"Antenna":2,"TX":1,"RX":0}],)"
        R"("Functions":[{"Function":5,"State":1}]}})",
        testsupport::CompactJson(out.sent[3]));
    // At 14025 only the 20 m matrix applies, so antenna 3 of the 40 m matrix is absent. The
    // function comes from the matrix without a frequency range.
    EXPECT_EQ(
        R"({"Message":"Configuration","Sequence":3,"Version":1,"Parameters":{"Station":1,"Radio":1,)"
        R"("LowerFrequency":14000,"UpperFrequency":14350,"Antennas":[)"
        R"({"Antenna":1,"ShortName":"YAGI","LongName":"20m Yagi","Description":[{"Direction":0}],"Row":0,"Column":0},)"
        R"({"Antenna":2,"ShortName":"DIP","Description":[{"Direction":0}],"Row":0,"Column":1}],)"
        R"("Functions":[{"Function":5,"ShortName":"ST","Momentary":true,"Alternate":false,"Row":1,"Column":2}]}})",
        testsupport::CompactJson(out.sent[2]));
    // The setter's session left the list when its block ended, so only the recorded client is
    // counted.
    EXPECT_EQ(1, theClients.GetCount());
}

TEST_F(ClientTest, HelloVariantsAndWhatTheyGet) {
    struct Case {
        const char* name;
        std::string hello;
        std::vector<std::string> names;   // what the client gets
        const char* line;                 // a line the server logs, or ""
        bool helloDone;
    };
    // helloDone is false only for an unusable Protocol value. An unknown key is logged, yet the
    // Hello still completes; with Bidirectional absent, nothing is sent.
    const Case cases[] = {
        {"not bidirectional: nothing at all", Hello(1, kRadio11, false, true), {}, "", true},
        {"bidirectional without TR", Hello(1, kRadio11, true, false), {"Server", "Rotators", "Configuration", "State"},
         "", true},
        {"radio without frequency gets no grid", Hello(1, R"([ { "Station" : 1, "Radio" : 2 } ])"),
         {"Server", "Rotators"}, "", true},
        {"unconfigured radio left out", Hello(1, R"([ { "Station" : 9, "Radio" : 1 } ])"), {"Server", "Rotators"},
         "Station 9 Radio 1 is not configured on server", true},
        {"station carried over to the next element", Hello(1, R"([ { "Station" : 1, "Radio" : 2 }, { "Radio" : 1 } ])"),
         {"Server", "Rotators", "Configuration", "State"}, "", true},
        {"protocol in other letter case", Envelope("Hello", 1, R"({ "Protocol" : "plix", "Bidirectional" : true })"),
         {}, "Unknown protocol plix", false},
        {"protocol a number", Envelope("Hello", 1, R"({ "Protocol" : 5, "Bidirectional" : true })"), {},
         "Unknown protocol 5", false},
        {"protocol an object", Envelope("Hello", 1, R"({ "Protocol" : { "x" : 1 }, "Bidirectional" : true })"), {},
         "Unknown protocol Object", false},
        {"protocol null", Envelope("Hello", 1, R"({ "Protocol" : null, "Bidirectional" : true })"), {},
         "Unknown protocol Null value", false},
        {"no protocol is accepted", Envelope("Hello", 1, R"({ "Bidirectional" : true })"), {"Server", "Rotators"}, "",
         true},
        {"unknown key", Envelope("Hello", 1, R"({ "Colour" : 1 })"), {}, "Hello message contains unknown item Colour",
         true},
    };
    // Each case reloads and sets 1/1 to 14025 through a throwaway session, so "gets no grid" is
    // about the radio the Hello names, not about a missing frequency on 1/1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        {
            CClient setter(nullptr);
            Feed(setter, Hello(1, "[]", false) + Radio(2, 1, 1, "14025"));
        }
        // Capture starts after the setter, so only lines logged for the Hello under test are
        // checked.
        testsupport::LogCapture log(CLog::kInfo);
        RecordingOutput out;
        CClient client(&out);
        Feed(client, c.hello);
        EXPECT_EQ(c.names, Names(out.sent));
        // An empty expected line means the case only checks messages and Hello state.
        if (*c.line) { EXPECT_TRUE(HasLine(log.Lines(), c.line)) << Dump(log.Lines()); }
        EXPECT_EQ(c.helloDone, client.IsHelloDone());
    }
    // Every client in the loop is destroyed at the end of its iteration, and the count shows each
    // one removed itself.
    EXPECT_EQ(0, theClients.GetCount());   // every session left the list when it went
}

TEST_F(ClientTest, EnvelopeFaultsAreLoggedAndTheSessionGoesOn) {
    struct Case {
        const char* name;
        std::string message;   // sent after a Hello with Sequence 7 (radio 1/1, not bidirectional)
        const char* line;
    };
    const Case cases[] = {
        {"empty object", "{}", "Message is empty or unreadable"},
        {"no parameters", R"({ "Message" : "Radio", "Sequence" : 8, "Version" : 1 })",
         "Partial message received - header fields are missing"},
        {"version 0", R"({ "Message" : "Radio", "Sequence" : 8, "Version" : 0, "Parameters" : {} })",
         "Partial message received - header fields are missing"},
        {"negative sequence", Envelope("Radio", -1, "{}"), "Partial message received - header fields are missing"},
        {"name is true", R"({ "Message" : true, "Sequence" : 8, "Version" : 1, "Parameters" : {} })",
         "Partial message received - header fields are missing"},
        {"sequence gap", Radio(10, 1, 1, "14025"), "Got sequence number 10, expected 8"},
        {"sequence past 32 bits saturates",
         R"({ "Message" : "Layout", "Sequence" : 99999999999999999999, "Version" : 1, "Parameters" : {} })",
         "Got sequence number 2147483647, expected 8"},
        {"unknown name", Envelope("Frequency", 8, "{}"), "Unknown message Frequency received from client"},
        {"unknown header item", R"({ "Message" : "Layout", "Colour" : 1, "Sequence" : 8, "Version" : 1, "Parameters" : {} })",
         "Received message had unknown header item Colour"},
        {"antenna without station", Envelope("Antenna", 8, R"({ "Radio" : 1, "Antennas" : [] })"),
         "Antenna message did not contain station or radio"},
        {"antennas not an array", Envelope("Antenna", 8, R"({ "Antennas" : { } })"), "Antennas is not an array"},
        {"antenna for unknown radio", Envelope("Antenna", 8, R"({ "Station" : 99999999999, "Radio" : 1, "Antennas" : [] })"),
         "Antenna message for nonexistent station 2147483647 radio 1"},
        {"antenna for a radio not in the Hello", SelectBoth(8, 1, 2, 2),
         "Antenna message for station 1 radio 2 - client not configured"},
        {"unknown key in an antenna element",
         Envelope("Antenna", 8, R"({ "Station" : 1, "Radio" : 1, "Antennas" : [ { "TX" : 1, "Ant" : 2 } ] })"),
         "Unexpected string Ant in Antennas message"},
        {"radio without station", Envelope("Radio", 8, R"({ "Radio" : 1, "Frequency" : 14025 })"),
         "Radio message specified no station or radio"},
        {"radio unknown", Radio(8, 3, 1, "14025"), "Radio message for unknown station 3 radio 1"},
        {"function unknown", Envelope("Function", 8, R"({ "Function" : 77 })"), "Function message with unknown function 77"},
        {"direction with two targets",
         Envelope("Direction", 8, R"({ "Rotator" : 1, "Antenna" : 1, "Direction" : 90 })"),
         "Direction command specified more than one method"},
        {"direction without direction or stop", Envelope("Direction", 8, R"({ "Rotator" : 1 })"),
         "Direction command had no direction or stop"},
        {"wrong type counts as 0", Radio(8, 1, 1, "\"fast\""), "Expected Number but found String value around line 1"},
    };
    // Every case uses a fresh session whose Hello has Sequence 7, so 8 is the next number
    // expected. The cases that use 8 therefore test other faults than a gap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOutput out;
        CClient client(&out);
        // A one-way Hello sends nothing, so the only message recorded in each case is the Layouts
        // reply.
        Feed(client, Hello(7, kRadio11, false));
        testsupport::LogCapture log(CLog::kInfo);
        Feed(client, c.message);
        EXPECT_TRUE(HasLine(log.Lines(), c.line)) << Dump(log.Lines());
        // The session goes on: a Layout request is still answered.
        Feed(client, Envelope("Layout", 20, "{}"));
        ASSERT_FALSE(out.sent.empty());
        EXPECT_EQ("Layouts", NameOf(out.sent.back()));
    }
}

TEST_F(ClientTest, MessagesBeforeHelloAreRefusedExceptLayoutAndLogger) {
    struct Case {
        std::string message;
        const char* line;
    };
    const Case cases[] = {
        {SelectBoth(1, 1, 1, 2), "Client sent Antenna message before Hello"},
        {Envelope("Function", 1, R"({ "Function" : 5 })"), "Client sent Function message before Hello"},
        {Radio(1, 1, 1, "7050"), "Client sent Radio message before Hello"},
        {Envelope("Direction", 1, R"({ "Rotator" : 1, "Stop" : true })"), "Client sent Direction message before Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Capture at error level; each refused message must log exactly its one line.
        testsupport::LogCapture log(CLog::kError);
        RecordingOutput out;
        CClient client(&out);
        Feed(client, c.message);
        EXPECT_EQ((std::vector<std::string>{c.line}), log.Lines());
        EXPECT_TRUE(out.sent.empty());
    }
    // The refused Radio message left 1/1 without a frequency.
    EXPECT_EQ(0, R(1, 1)->GetFrequency());

    RecordingOutput out;
    CClient client(&out);
    // Both Layout requests come in one chunk and without a Hello. Without Station and Radio the
    // reply carries -1 and -1 and only the 2 x 3 layout. For 2/1 the reply also lists the 1 x 4
    // layout that names station 2.
    Feed(client, Envelope("Layout", 1, "{}") + Envelope("Layout", 2, R"({ "Station" : 2, "Radio" : 1 })"));
    ASSERT_EQ(2u, out.sent.size());
    EXPECT_EQ(R"({"Message":"Layouts","Sequence":1,"Version":1,"Parameters":{"Station":-1,"Radio":-1,)"
              R"("Layouts":[{"Rows":2,"Columns":3}]}})",
              testsupport::CompactJson(out.sent[0]));
    EXPECT_EQ(R"({"Message":"Layouts","Sequence":2,"Version":1,"Parameters":{"Station":2,"Radio":1,)"
              R"("Layouts":[{"Rows":2,"Columns":3},{"Rows":1,"Columns":4}]}})",
              testsupport::CompactJson(out.sent[1]));
}

TEST_F(ClientTest, FrequenciesOfZeroOrBelowLeaveTheRadioAlone) {
    RecordingOutput out;
    CClient client(&out);
    Feed(client, Hello(1, kRadio11, false) + Radio(2, 1, 1, "14025"));
    ASSERT_EQ(14025, R(1, 1)->GetFrequency());
    ASSERT_EQ(1, TXOf(1, 1));
    // The quoted value counts as 0, the same as a wrong type in the envelope-fault cases, so all
    // four are rejected as "no frequency".
    const char* const frequencies[] = {"0", "-7050", "-99999999999999", "\"7050\""};
    // Hello and the first Radio used 1 and 2. Counting up per message keeps sequence-gap lines out
    // of the log.
    int sequence = 3;
    for (const char* f : frequencies) {
        SCOPED_TRACE(f);
        testsupport::LogCapture log(CLog::kInfo);
        Feed(client, Radio(sequence++, 1, 1, f));
        EXPECT_EQ(14025, R(1, 1)->GetFrequency());
        EXPECT_EQ(1, TXOf(1, 1));
        EXPECT_TRUE(HasLine(log.Lines(), "Radio message for station 1 radio 1 has no frequency - ignored"))
            << Dump(log.Lines());
    }
    // A message without the key is the same as 0.
    Feed(client, Envelope("Radio", sequence++, R"({ "Station" : 1, "Radio" : 1 })"));
    EXPECT_EQ(14025, R(1, 1)->GetFrequency());
    // A valid move to the 40 m band switches the transmit antenna to 3, the only antenna of that
    // matrix.
    Feed(client, Radio(sequence++, 1, 1, "7050"));
    EXPECT_EQ(7050, R(1, 1)->GetFrequency());
    EXPECT_EQ(3, TXOf(1, 1));
}

// The whole conversation of one client, fed in two pieces cut at every offset: the server must
// send exactly what it sends for the stream in one piece, and apply every message once.
TEST_F(ClientTest, StreamSplitAtEveryOffsetGivesTheSameResult) {
    // The line break after the Hello and the spaces before the Layout show that whitespace between
    // messages is skipped.
    const std::string stream = Hello(1, kRadio11, true, true) + "\r\n" + Radio(2, 1, 1, "14025") +
                               SelectBoth(3, 1, 1, 2) + "  " + Envelope("Layout", 4, "{}") + Radio(5, 1, 1, "7050");
    std::vector<std::string> whole;
    {
        Load();
        RecordingOutput out;
        CClient client(&out);
        Feed(client, stream);
        whole = out.sent;
        // TR follows each State because IndicateTR is set. The select sends State and TR without
        // Configuration, and the move to 7050 brings a new Configuration for the 40 m grid.
        ASSERT_EQ((std::vector<std::string>{"Server", "Rotators", "Configuration", "State", "TR", "State", "TR",
                                            "Layouts", "Configuration", "State", "TR"}),
                  Names(whole));
        EXPECT_EQ(3, TXOf(1, 1));
    }
    // Cuts run from 1 to size - 1, so both pieces are never empty and every offset inside the
    // stream is tried once.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        Load();
        RecordingOutput out;
        CClient client(&out);
        Feed(client, stream.substr(0, cut));
        Feed(client, stream.substr(cut));
        // Equal output for every cut shows that no message is lost, doubled or delayed by where a
        // read ends.
        ASSERT_EQ(whole, out.sent);
        ASSERT_EQ(3, TXOf(1, 1));
    }
    // And one byte at a time.
    Load();
    RecordingOutput out;
    CClient client(&out);
    // The worst case for buffering: every message is assembled from single bytes.
    for (char c : stream) Feed(client, std::string(1, c));
    EXPECT_EQ(whole, out.sent);
}

TEST_F(ClientTest, AfterASyntaxErrorTheNextMessageIsReadClean) {
    struct Case {
        const char* name;
        std::string garbage;
    };
    // The brace case hides "}{" inside a string, so string contents must not count toward nesting.
    // The last case is bare text with no braces at all.
    const Case cases[] = {
        {"bad literal", R"({ "Message" : Radio, "Sequence" : 2 })"},
        {"broken inside parameters", R"({ "Message" : "Radio", "Parameters" : { "Station" : 1 ] })"},
        {"stray closing brace", "}"},
        {"number with letters", R"({ "Sequence" : 12ab })"},
        {"missing colon in the parameters", R"({ "Message" : "Radio", "Parameters" : { "Station" 1, "x" : { } } })"},
        {"brace inside a string", R"({ "Message" : "Logger", "Parameters" : { "Message" : "}{" , ] } })"},
        {"text between messages", "Radio 14025\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        RecordingOutput out;
        CClient client(&out);
        // The Radio and Antenna messages after the garbage use Sequence 2 and 3, as if the garbage
        // had not been there.
        Feed(client, Hello(1, kRadio11, false));
        Feed(client, c.garbage);
        Feed(client, Radio(2, 1, 1, "7050"));
        Feed(client, SelectBoth(3, 1, 1, 3));
        // Both later messages took effect, so the reader resynchronised at the next message after
        // each kind of garbage.
        EXPECT_EQ(7050, R(1, 1)->GetFrequency());
        EXPECT_EQ(3, TXOf(1, 1));
    }
}

TEST_F(ClientTest, NothingOfABrokenMessageIsCarriedOut) {
    // A message with a syntax error whose parameters hold a whole "Antenna" message: the inner
    // one is part of the broken message, not a message of its own.
    Load();
    RecordingOutput out;
    CClient client(&out);
    Feed(client, Hello(1, kRadio11, false));
    Feed(client, Radio(2, 1, 1, "14100"));
    ASSERT_EQ(TXOf(1, 1), 1);
    // "x" is a bad literal, so the whole outer message is broken. The select nested in its
    // parameters must not run: the Yagi stays.
    Feed(client, R"({ "Message" : x, "Parameters" : )" + SelectBoth(3, 1, 1, 2) + " }");
    EXPECT_EQ(TXOf(1, 1), 1);
    Feed(client, SelectBoth(4, 1, 1, 2));   // the next message is read as ever
    EXPECT_EQ(TXOf(1, 1), 2);
}

// The bound is 65536 bytes per message, as the logged line at 645 states.
TEST_F(ClientTest, AnOverlongMessageClosesTheConnection) {
    RecordingOutput out;
    CClient client(&out);
    Feed(client, Hello(1, kRadio11, true));
    ASSERT_EQ(1, theClients.GetCount());
    // Just under the bound: a long comment is read like any message.
    const std::string fits = Envelope("Layout", 2, "{ \"_comment\" : \"" + std::string(60000, 'c') + "\" }");
    // Fed in 1000-byte chunks, so the reader must hold a partial message across many calls without
    // hitting the bound.
    for (size_t i = 0; i < fits.size(); i += 1000) Feed(client, fits.substr(i, 1000));
    ASSERT_EQ("Layouts", NameOf(out.sent.back()));
    EXPECT_EQ(0, out.closes);

    testsupport::LogCapture log(CLog::kError);
    // Never closed, so it passes 65536 bytes while still incomplete. It is fed in 1024-byte
    // chunks.
    const std::string tooLong = "{ \"Message\" : \"Layout\", \"Parameters\" : { \"a\" : [" + std::string(70000, '1');
    for (size_t i = 0; i < tooLong.size(); i += 1024) Feed(client, tooLong.substr(i, 1024));
    EXPECT_EQ(1, out.closes);
    EXPECT_TRUE(client.IsClosed());
    EXPECT_TRUE(HasLine(log.Lines(), "Client message longer than 65536 bytes - connection closed")) << Dump(log.Lines());
    // A closed session leaves the client list.
    EXPECT_EQ(0, theClients.GetCount());
    // Whatever still arrives is dropped, and nothing more is sent.
    const size_t before = out.sent.size();
    // The bytes that would have completed the long message, and a whole Layout after them, are
    // both dropped. The following UpdateAll sends nothing either.
    Feed(client, "]}}" + Envelope("Layout", 3, "{}"));
    theClients.UpdateAll();
    EXPECT_EQ(before, out.sent.size());
    EXPECT_EQ(1, out.closes);
}

TEST_F(ClientTest, AClientThatDoesNotReadIsClosedOthersGoOn) {
    RecordingOutput slow;
    RecordingOutput fine;
    CClient a(&slow);
    CClient b(&fine);
    CClient control(nullptr);
    Feed(a, Hello(1, kRadio11, true));
    Feed(b, Hello(1, kRadio11, true));
    // A one-way session without radios sets the model. The count of 2 shows it does not add to the
    // list, unlike a and b.
    Feed(control, Hello(1, "[]", false) + Radio(2, 1, 1, "14025"));
    ASSERT_EQ(2, theClients.GetCount());
    // With only 100 bytes left before kMaxQueuedBytes, the next grid message for a pushes its
    // backlog past the bound, which the log shows as 1048576.
    slow.queued = CClient::kMaxQueuedBytes - 100;   // the next message does not fit any more
    const size_t fineBefore = fine.sent.size();

    testsupport::LogCapture log(CLog::kError);
    // control's Hello names no radios, so this select is refused and changes nothing. The
    // frequency change on the next line is what updates both clients.
    Feed(control, SelectBoth(3, 1, 1, 2));   // not in control's Hello: refused
    Feed(control, Radio(3, 1, 1, "7050"));
    EXPECT_EQ(1, slow.closes);
    EXPECT_TRUE(HasLine(log.Lines(), "Client is not reading: more than 1048576 bytes queued - connection closed"))
        << Dump(log.Lines());
    // b's Hello has IndicateTR false, so the change to 7050 gives it Configuration and State
    // without TR.
    EXPECT_EQ((std::vector<std::string>{"Configuration", "State"}),
              Names(std::vector<std::string>(fine.sent.begin() + long(fineBefore), fine.sent.end())));
    // Only b is left: a was closed and removed.
    EXPECT_EQ(1, theClients.GetCount());
}

TEST_F(ClientTest, LoggerLinesGoToBidirectionalClientsOfThatRadioOnlyAndOnlyWellFormed) {
    RecordingOutput both, other, oneWay;
    CClient a(&both);
    CClient b(&other);
    CClient c(&oneWay);
    // Logger messages are accepted before Hello, so a session that never says Hello can still
    // relay lines.
    CClient sender(nullptr);   // never says Hello
    Feed(a, Hello(1, R"([ { "Station" : 1, "Radio" : 1 }, { "Station" : 1, "Radio" : 1 } ])"));
    Feed(b, Hello(1, R"([ { "Station" : 1, "Radio" : 2 } ])"));
    Feed(c, Hello(1, kRadio11, false));
    // Clears the opening messages, so only relayed Logger messages are counted.
    for (RecordingOutput* o : {&both, &other, &oneWay}) o->sent.clear();

    struct Case {
        const char* name;
        std::string text;   // between the quotes, as sent
        bool relayed;
    };
    // In the last case the text ends in three backslashes: two make an escaped backslash, and the
    // third escapes the closing quote, so the string never ends and nothing is relayed.
    const Case cases[] = {
        {"plain", "CQ TEST DL1ABC", true},
        {"valid escapes", R"(a \"quoted\" \\ \/ \n \u00e9)", true},
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F""e", true},
        {"bad escape", R"(tab \x41)", false},
        {"short unicode escape", R"(\u12)", false},
        {"raw control character", "line\x01" "end", false},
        {"raw line feed", "two\nlines", false},
        {"invalid UTF-8", "bad \xC3(", false},
        {"overlong UTF-8", "\xC0\xAF", false},
        {"trailing backslash then quote", "end\\\\\\", false},
    };
    int sequence = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        both.sent.clear();
        const std::string message =
            Envelope("Logger", sequence++, "{ \"Station\" : 1, \"Radio\" : 1, \"Message\" : \"" + k.text + "\" }");
        Feed(sender, message);
        if (k.relayed) {
            ASSERT_EQ(1u, both.sent.size());   // once, although the Hello names the radio twice
            // The text appears exactly as sent, so a relayed line is passed on without being
            // re-escaped.
            EXPECT_NE(std::string::npos, both.sent[0].find("\"Message\" : \"" + k.text + "\""));
            EXPECT_EQ("Logger", NameOf(both.sent[0]));
        } else {
            EXPECT_TRUE(both.sent.empty());
        }
    }
    // b works 1/2 and c is one-way, so neither gets lines for 1/1.
    EXPECT_TRUE(other.sent.empty());
    EXPECT_TRUE(oneWay.sent.empty());
    // Without a text nothing is relayed.
    Feed(sender, Envelope("Logger", sequence++, R"({ "Station" : 1, "Radio" : 1, "Message" : 5 })"));
    EXPECT_TRUE(both.sent.empty());
}

TEST_F(ClientTest, UpdatesSendOnlyWhatChanged) {
    RecordingOutput out;
    CClient client(&out);
    CClient control(nullptr);
    // Without radios, control only drives the model; every update is read from client.
    Feed(control, Hello(1, "[]", false));
    Feed(client, Hello(1, R"([ { "Station" : 1, "Radio" : 1 }, { "Station" : 1, "Radio" : 2 } ])", true, true));
    // Neither radio has a frequency yet, so no grid messages are sent.
    ASSERT_EQ((std::vector<std::string>{"Server", "Rotators"}), Names(out.sent));
    out.sent.clear();

    struct Step {
        const char* name;
        std::string message;   // from the control client
        std::vector<std::string> names;
    };
    // The repeat of 14025 sends nothing: updates carry only differences from what the client last
    // got. A band change or a first frequency sends a full grid.
    const Step steps[] = {
        {"first frequency of 1/2: its grid", Radio(2, 1, 2, "14025"), {"Configuration", "State", "TR"}},
        {"same frequency again: nothing", Radio(3, 1, 2, "14025"), {}},
        {"other band: new grid", Radio(4, 1, 2, "7050"), {"Configuration", "State", "TR"}},
        {"radio 1/1 on 20 m", Radio(5, 1, 1, "14100"), {"Configuration", "State", "TR"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Feed(control, s.message);
        EXPECT_EQ(s.names, Names(out.sent));
        out.sent.clear();
    }
    // Everything that changed was already sent by the steps, so an explicit update finds nothing
    // new.
    theClients.UpdateAll();
    EXPECT_TRUE(out.sent.empty());

    // Held back between Defer and Release: three updates become one.
    theClients.Defer();
    CRadio* r = R(1, 1);
    CAntenna* dipole = theAntennas.FindByID(2);
    // The switch to the dipole on both sides happens while updates are deferred, so it is only
    // sent at Release.
    ASSERT_TRUE(theAntennas.Select(r, dipole, dipole, false, false, false, true, 0));
    theClients.UpdateAll();
    theClients.UpdateAll();
    // Two UpdateAll calls while deferred send nothing but leave an update pending.
    EXPECT_TRUE(out.sent.empty());
    EXPECT_TRUE(theClients.IsPending());
    theClients.Release();
    // One State and one TR for all three requests. There is no Configuration, because 1/1 stays in
    // the same matrix.
    EXPECT_EQ((std::vector<std::string>{"State", "TR"}), Names(out.sent));
    out.sent.clear();

    testsupport::LogCapture log(CLog::kError);
    // A Release without a matching Defer is logged and sends nothing.
    theClients.Release();
    EXPECT_EQ((std::vector<std::string>{"Update release without defer"}), log.Lines());
    EXPECT_TRUE(out.sent.empty());

    // Every TR so far carried the radios' state: nothing to clear.
    theClients.ClearTRAll();
    EXPECT_TRUE(out.sent.empty());

    // A second Hello replaces the grids: full messages again.
    Feed(client, Hello(2, R"([ { "Station" : 1, "Radio" : 2 } ])", true, false));
    EXPECT_EQ((std::vector<std::string>{"Server", "Rotators", "Configuration", "State"}), Names(out.sent));
    EXPECT_EQ(1, theClients.GetCount());
}

TEST_F(ClientTest, ASwitchThatStopsClearsTheTRsNotYetCleared) {
    RecordingOutput out, noTR;
    CClient client(&out);
    CClient other(&noTR);
    // Radio 1/1 has no frequency yet: no update, and its last TR is still the initial 1.
    Feed(client, Hello(1, R"([ { "Station" : 1, "Radio" : 1 }, { "Station" : 1, "Radio" : 2 } ])", true, true));
    Feed(other, Hello(1, kRadio11, true, false));
    out.sent.clear();
    noTR.sent.clear();
    // Only client asked for TR, so it alone gets a TR of 0 for each of its radios. The Sequence
    // values 3 and 4 follow Server and Rotators at 1 and 2.
    theClients.ClearTRAll();
    ASSERT_EQ(2u, out.sent.size());
    EXPECT_EQ(R"({"Message":"TR","Sequence":3,"Version":1,"Parameters":{"Station":1,"Radio":1,"TR":0}})",
              testsupport::CompactJson(out.sent[0]));
    EXPECT_EQ(R"({"Message":"TR","Sequence":4,"Version":1,"Parameters":{"Station":1,"Radio":2,"TR":0}})",
              testsupport::CompactJson(out.sent[1]));
    EXPECT_TRUE(noTR.sent.empty());
    out.sent.clear();
    // Both TRs are already cleared, so a second call sends nothing.
    theClients.ClearTRAll();
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(ClientTest, ALayoutOfAbsurdSizeIsLeftOut) {
    const testsupport::LoadResult r = testsupport::LoadConfigText(R"({"StartZEVORotator": false,
      "Antennas": [{"ID": 1, "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
                    "Stations": [{"Station": 1, "Radio": 1}]}]}],
      "Radios": [{"Station": 1, "Radio": 1}],
      "Layout": [{"Rows": 2000000000, "Columns": 2000000000, "Matrix": [{"LowerFrequency": 14000,
                  "UpperFrequency": 14350, "Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}]}]}]})",
                                                                  CLog::kError);
    ASSERT_EQ(0, r.errors) << r.Dump();
    // This test loads its own station in place of Load, so it installs the client list itself.
    engine::SetClients(&theClients);
    RecordingOutput out;
    CClient client(&out);
    testsupport::LogCapture log(CLog::kError);
    Feed(client, Hello(1, kRadio11) + Radio(2, 1, 1, "14025"));
    EXPECT_TRUE(HasLine(log.Lines(), "Layout of 2000000000 rows and 2000000000 columns is too large for station 1 radio 1"))
        << Dump(log.Lines());
    // The layout is left out, so the radio gets no Configuration or State, only the opening
    // messages.
    EXPECT_EQ((std::vector<std::string>{"Server", "Rotators"}), Names(out.sent));
}

TEST_F(ClientTest, SequenceNumbersOfTheServerNeverRestart) {
    RecordingOutput out;
    CClient client(&out);
    // The Layout before Hello is answered with Sequence 1. Each Hello with no radios adds Server
    // and Rotators, and the last Layout brings the total to 6.
    Feed(client, Envelope("Layout", 1, "{}") + Hello(5, "[]") + Hello(6, "[]") + Envelope("Layout", 7, "{}"));
    ASSERT_EQ(6u, out.sent.size());
    for (size_t i = 0; i < out.sent.size(); ++i)
        EXPECT_NE(std::string::npos, out.sent[i].find("\"Sequence\" : " + std::to_string(i + 1) + ",")) << i;
}

}  // namespace
