// The switch driver at run time: the link state machine against a scripted box on loopback
// (the cases the Emulator cannot show: malformed and short replies, a wrong unit ID, error
// replies, a box that goes away), and the commands it builds, captured without a link.
#include "server/comms/CSwitch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/CSwitchFirmware.h"
#include "server/comms/CClient.h"
#include "server/comms/CClientList.h"
#include "server/comms/CIOManager.h"
#include "server/comms/CSwitchList.h"
#include "server/comms/tests/OnWorker.h"
#include "server/comms/tests/WorkerLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

constexpr int kWaitMs = 8000;   // only guards against a hang

std::string Config(int tcpPort, int echo, const std::string& radios, bool indicateTR = false,
                   const std::string& more = "") {
    return R"({"StartZEVORotator": false,)" + more + R"(
      "Antennas": [
        {"ID": 1, "ShortName": "A", "Control": [{"LowerFrequency": 1800, "UpperFrequency": 30000,
          "Stations": [{"Station": 1, "Radio": 1, "Relays": [1, 2]}, {"Station": 1, "Radio": 2, "Relays": [3]}]}]},
        {"ID": 2, "ShortName": "B", "Control": [{"LowerFrequency": 1800, "UpperFrequency": 30000,
          "Stations": [{"Station": 1, "Radio": 1, "Relays": [4]}, {"Station": 1, "Radio": 2, "Relays": [5]}]}]}
      ],
      "Radios": )" + radios + R"(,
      "Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" +
           std::to_string(tcpPort) + R"(, "Echo": )" + std::to_string(echo) +
           R"(, "IndicateTR": )" + (indicateTR ? "true" : "false") + "}]}";
}

const char* kOneRadio =
    R"([{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}],
         "Relays": [{"LowerFrequency": 1800, "UpperFrequency": 30000, "Extra": [7, 8]}]}])";

// One switch on a scripted box that the test plays.
class ScriptedBox : public ::testing::Test {
protected:
    void Load(int echo = -1, const std::string& radios = kOneRadio) {
        ASSERT_TRUE(listener.Listen());
        const testsupport::LoadResult r = testsupport::LoadConfigText(Config(listener.Port(), echo, radios));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        theLog.SetWindow(&log);   // the load had its own log window
        theLog.SetLevel(CLog::kDebug);
        link = "127.0.0.1:" + std::to_string(listener.Port());
        theSwitches.OpenAll(&manager);
        ASSERT_TRUE(manager.StartWorker());
        box = listener.Accept(kWaitMs);
        ASSERT_TRUE(box);
    }
    void TearDown() override {
        manager.Shutdown();
        testsupport::ResetModel();
    }
    // Reads what the server sends up to and including the text; "" when it does not come.
    std::string ReadThrough(const std::string& text) {
        for (int i = 0; i < 100 && m_buffer.find(text) == std::string::npos; ++i) {
            box->ReadSome(100);
            m_buffer += box->Take();
        }
        const size_t at = m_buffer.find(text);
        if (at == std::string::npos) return "";
        std::string head = m_buffer.substr(0, at + text.size());
        m_buffer.erase(0, at + text.size());
        return head;
    }
    // Waits for the server's next command text and answers it.
    bool Expect(const std::string& command, const std::string& reply = "") {
        if (ReadThrough(command).empty()) return false;
        if (!reply.empty()) box->Send(reply);
        return true;
    }
    bool BringUp() {
        return Expect("$';", ".;") && Expect("$*0;", ".;") && Expect(":;", ":1010;") && Expect("*1;';", "';") &&
               log.WaitFor("Switch 1 port " + link + " is operational");
    }
    // A box whose identity is refused: logged once, asked for at every poll until an acceptable
    // one comes, then probed and configured.
    void IdentifiesAfterARefusedIdentity(const std::string& refused, const std::string& logged,
                                         const std::string& accepted) {
        ASSERT_TRUE(Expect("$';", ".;"));
        ASSERT_TRUE(Expect("$*0;", ".;"));
        ASSERT_TRUE(Expect(":;", refused + ";"));
        ASSERT_TRUE(log.WaitFor(logged));
        // The next poll time-out asks for the identity again; the same answer logs nothing more.
        ASSERT_TRUE(Expect(":;", refused + ";"));
        ASSERT_TRUE(Expect(":;", accepted + ";"));
        ASSERT_TRUE(Expect("';", "';"));
        ASSERT_TRUE(Expect("$*0;", ".;"));
        ASSERT_TRUE(Expect(":;", accepted + ";"));
        ASSERT_TRUE(Expect("*1;';", "';"));
        EXPECT_TRUE(log.WaitFor("Switch 1 port " + link + " is operational"));
        EXPECT_EQ(log.Count(logged), 1);
    }
    int Lines(const std::string& prefix) {
        int n = 0;
        for (const std::string& l : log.Lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    WorkerLog log;
    CIOManager manager;
    testkit::TcpListener listener;
    std::unique_ptr<testkit::TcpConn> box;
    std::string link;
    std::string m_buffer;
};

TEST_F(ScriptedBox, ReachesOperationWithConfigurationThenRelayState) {
    Load();
    ASSERT_TRUE(Expect("$';", ".;"));
    ASSERT_TRUE(Expect("$*0;", ".;"));
    ASSERT_TRUE(Expect(":;", ":1010;"));
    const std::string config = ReadThrough("*1;';");
    EXPECT_EQ(config.rfind("%0;", 0), 0u) << config;
    EXPECT_NE(config.find("(123456;*Atix;*1;';"), std::string::npos) << config;
    EXPECT_NE(config.find("\\10;"), std::string::npos);
    EXPECT_NE(config.find("[20;]0;"), std::string::npos);
    box->Send("';");
    ASSERT_TRUE(log.WaitFor("Switch 1 port " + link + " is operational"));
    // The full state of port 1: no frequency and no antenna yet, so the port stays inhibited.
    EXPECT_EQ(ReadThrough("*R;"), "@1;!1A};!1X0;!1S0;!1C0;*r;!1B};*R;");
}

struct BadReply {
    const char* name;
    std::string reply;        // sent once the box is operational
    std::string logged;       // a line that must appear ("" none)
};

const BadReply kBadReplies[] = {
    {"overflow error", "?F;", "Error From switch 1: Input buffer overflow"},
    {"unknown error letter", "?;", "Error From switch 1: Unknown error"},
    {"transmit report of a bad port", "<9;", "Invalid Transmitting message from switch 1: <9"},
    {"receive report without a port", ">;", "Invalid Receiving message from switch 1: >"},
    {"status report cut short", "!1;", "Status message from switch 1: !1"},
    {"grant with a non-digit antenna", "!1f~;", "Status message from switch 1: !1f~"},
    {"debug line cut short", "#1;", ""},
    {"empty line", ";", "Unexpected message from switch 1: "},
};

TEST_F(ScriptedBox, MalformedAndShortRepliesAreLoggedAndTheSwitchStaysOperational) {
    Load();
    ASSERT_TRUE(BringUp());
    for (const BadReply& c : kBadReplies) {
        SCOPED_TRACE(c.name);
        box->Send(c.reply);
        if (!c.logged.empty()) { EXPECT_TRUE(log.WaitFor(c.logged)) << log.Dump(); }
    }
    // Still operational: a poll answer changes nothing, a lost configuration resets the box.
    box->Send(".;");
    EXPECT_TRUE(Expect("$*0;"));
    EXPECT_EQ(Lines("Switch 1 port " + link + " is not connected"), 0);
}

TEST_F(ScriptedBox, BoxThatNeverEndsAReplyIsLoggedOncePerRun) {
    Load();
    ASSERT_TRUE(BringUp());
    const std::string overflow = "Switch 1 port " + link + " buffer overflow";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(box->Send(std::string(1024, 'x')));   // 16 lines' worth
        ASSERT_TRUE(log.WaitFor(overflow)) << log.Dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the rest arrives
        EXPECT_EQ(Lines(overflow), run) << log.Dump();
        ASSERT_TRUE(box->Send("';"));   // a reply that ends: the next run is named again
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST_F(ScriptedBox, ShortIdentityIsNoIdentity) {
    Load();
    ASSERT_TRUE(Expect("$';", ".;"));
    ASSERT_TRUE(Expect("$*0;", ".;"));
    ASSERT_TRUE(Expect(":;", ":10;"));
    EXPECT_TRUE(log.WaitFor("Switch 1 port " + link + " sent an invalid identity \":10\""));
    // Probed afresh, then identified properly.
    ASSERT_TRUE(Expect("$';", ".;"));
    ASSERT_TRUE(Expect("$*0;", ".;"));
    ASSERT_TRUE(Expect(":;", ":1010;"));
    ASSERT_TRUE(Expect("*1;';", "';"));
    EXPECT_TRUE(log.WaitFor("Switch 1 port " + link + " is operational"));
}

TEST_F(ScriptedBox, WrongUnitIDIsLoggedOnceAndPolledWithIdentityRequests) {
    Load(7);
    IdentifiesAfterARefusedIdentity(":1015", "ZEVO 1 on port " + link + " should have ID 7 but has ID 5",
                                    ":1017");
}

TEST_F(ScriptedBox, MalformedIdentityIsLoggedOnceAndAskedForAgain) {
    Load();
    IdentifiesAfterARefusedIdentity(":101123",
                                    "Switch 1 port " + link + " sent an invalid identity \":101123\"", ":1010");
}

TEST_F(ScriptedBox, LostBoxIsReportedOnceAndGetsItsCommonRelaysAgain) {
    Load();
    ASSERT_TRUE(BringUp());
    OnWorker worker(&manager, kWaitMs);
    worker.Run([] { theSwitches.SetCommonRelay(12, true); });
    ASSERT_TRUE(Expect("!0X0C;"));
    box->Close();
    box = listener.Accept(kWaitMs);
    ASSERT_TRUE(box);
    m_buffer.clear();
    ASSERT_TRUE(BringUp());
    EXPECT_TRUE(Expect("!0X0C;")) << m_buffer;
    EXPECT_EQ(Lines("Switch 1 port " + link + " is not connected"), 1);
}

TEST_F(ScriptedBox, OperatorCommandsReachTheWorker) {
    Load();
    ASSERT_TRUE(BringUp());
    theSwitches.ResetAll();
    ASSERT_TRUE(Expect("$*0;"));
    EXPECT_TRUE(log.WaitFor("Resetting switch 1 port " + link));
    theSwitches.SetActive(false);
    ASSERT_TRUE(Expect("$';", "';"));
    ASSERT_TRUE(Expect("$*0;", ".;"));   // a deactivated box is kept reset
    EXPECT_TRUE(log.WaitFor("Switch 1 port " + link + " is deactivated"));
    // Started again once that answer is in: the box is still reset, so it is identified and
    // configured.
    const std::string dot = "Switch 1 port " + link + " received \".\"";
    ASSERT_TRUE(testkit::WaitUntil([&] { return log.Count(dot) == 3; }, kWaitMs)) << log.Dump();
    theSwitches.SetActive(true);
    ASSERT_TRUE(Expect("$';", ".;"));
    ASSERT_TRUE(Expect(":;", ":1010;")) << m_buffer;
    ASSERT_TRUE(Expect("*1;';", "';"));
    EXPECT_TRUE(log.WaitFor("Switch 1 port " + link + " is operational"));
}

TEST_F(ScriptedBox, DataSaveOfANotOperationalSwitchFinishes) {
    testkit::TempDir dir;
    Load();
    ASSERT_TRUE(Expect("$';"));   // never answered
    std::FILE* f = std::fopen(dir.File("dump.txt").c_str(), "w");
    ASSERT_TRUE(f);
    EXPECT_TRUE(theSwitches.StartDataSave(f));
    ASSERT_TRUE(log.WaitFor("Switch dump completed"));
    EXPECT_EQ(log.Count("Unable to collect data for switch 1"), 1);
}

// --- commands built without a link ---

class CapturedSwitch : public ::testing::Test {
protected:
    void Load(const std::string& radios, bool indicateTR = false, const std::string& more = "") {
        const testsupport::LoadResult r =
            testsupport::LoadConfigText(Config(28999, -1, radios, indicateTR, more));
        ASSERT_EQ(r.errors, 0) << r.Dump();
        theLog.SetWindow(&log);   // the load had its own log window
        theLog.SetLevel(CLog::kDebug);
        sw = theSwitches.GetAt(0);
        sw->CaptureOutput(&sent);
    }
    void TearDown() override { testsupport::ResetModel(); }
    void Reply(const std::string& line) { sw->OnReply(line); }

    testsupport::LogCapture log;
    CSwitch* sw = nullptr;
    std::string sent;
};

TEST_F(CapturedSwitch, ExtraRelaysInTwoListsAreNamedOnce) {
    Load(kOneRadio);
    CRadio* radio = theRadios.GetAt(0);
    radio->UpdateRelaysForFrequency(14000);
    radio->AddExtraRelay(8);
    radio->AddExtraRelay(9);
    sent.clear();
    sw->SendExtraRelays(*radio);
    EXPECT_EQ(sent, "!1X0789;");
}

TEST_F(CapturedSwitch, SubReceiverWithoutMainReceiveAntennaIsSentAlone) {
    Load(R"([{"Station": 1, "Radio": 1, "SubReceiver": 2, "Ports": [{"Switch": 1, "Port": 1}]},
             {"Station": 1, "Radio": 2}])");
    CRadio* sub = theRadios.GetAt(1);
    sub->SetRXAntenna(theAntennas.GetAt(1));
    sw->SetStateForTest(SS_OPERATIONAL);
    sw->SendRelayState(true, false);
    // No main antenna to pair it with: the port receives on the sub-receiver's antenna B
    // with its relay 5, and transmits on none.
    const std::string b(1, CSwitch::EncodeDigit(sw->GetSlot(theAntennas.GetAt(1)->GetIndex())));
    EXPECT_NE(sent.find("*r;!1T};!1R" + b + "5;*R;"), std::string::npos) << sent;
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("not in switch table"), std::string::npos);
}

TEST_F(CapturedSwitch, MemoryIsReadInTwoRangesAndWrittenAsHexAndText) {
    Load(kOneRadio);
    sw->SetStateForTest(SS_OPERATIONAL);
    testkit::TempDir dir;
    const std::string path = dir.File("dump.txt");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    sw->BeginDataDump(f);
    int requests = 0;
    std::string expected = "#0;";
    for (int a = 0; a <= 0x7FF && requests < 3000; ++requests) {
        ASSERT_EQ(sent, expected) << "address " << a;
        sent.clear();
        char byte[8];
        std::snprintf(byte, sizeof byte, "#0-%02X", a == 1 ? 0x41 : (a == 2 ? 0xC8 : 0x7F));
        Reply(byte);
        if (a == 0x7FF) break;
        a = a == 0x1F ? 0x100 : a + 1;
        char next[16];
        std::snprintf(next, sizeof next, "#%x;", a);
        expected = next;
    }
    EXPECT_EQ(requests, 0x20 + 0x700 - 1);
    EXPECT_FALSE(sw->IsDumping());
    std::fclose(f);
    std::FILE* in = std::fopen(path.c_str(), "r");
    ASSERT_TRUE(in);
    char line[256];
    std::vector<std::string> lines;
    while (std::fgets(line, sizeof line, in) && lines.size() < 200) lines.push_back(line);
    std::fclose(in);
    ASSERT_EQ(lines.size(), 2u + 2u + 112u);
    EXPECT_EQ(lines[0], "Data for switch 1:\n");
    EXPECT_EQ(lines[2], "0000: 7f 41 c8 7f 7f 7f 7f 7f 7f 7f 7f 7f 7f 7f 7f 7f     .A..............\n");
    EXPECT_EQ(lines[4].substr(0, 6), "0100: ");
    EXPECT_EQ(lines.back().substr(0, 6), "07f0: ");
}

TEST_F(CapturedSwitch, ErrorReplyEndsADataSave) {
    Load(kOneRadio);
    sw->SetStateForTest(SS_OPERATIONAL);
    testkit::TempDir dir;
    std::FILE* f = std::fopen(dir.File("dump.txt").c_str(), "w");
    ASSERT_TRUE(f);
    sw->BeginDataDump(f);
    Reply("#0-00");
    Reply("?U");
    EXPECT_FALSE(sw->IsDumping());
    std::fclose(f);
}

TEST_F(CapturedSwitch, CommandsWithoutLinksDoNothing) {
    // A configuration with errors opens no link: the menu's commands must neither crash nor
    // start a save that never ends.
    Load(kOneRadio);
    ASSERT_FALSE(theSwitches.AreLinksOpen());
    theSwitches.ResetAll();
    theSwitches.SetActive(false);
    testkit::TempDir dir;
    std::FILE* f = std::fopen(dir.File("dump.txt").c_str(), "w");
    ASSERT_TRUE(f);
    EXPECT_FALSE(theSwitches.StartDataSave(f));   // the file is closed
    EXPECT_TRUE(sent.empty());
}

struct TRStep {
    const char* reply;
    int32_t tr1, tr2;   // TR of the radios on ports 1 and 2 afterwards
    int status;         // the status icon index afterwards
};

TEST_F(CapturedSwitch, ReportsSetTheTransmitStateOfRadiosThatInhibitEachOther) {
    Load(R"([{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}], "Always": [{"Station": 1, "Radio": 2}]},
             {"Station": 1, "Radio": 2, "Ports": [{"Switch": 1, "Port": 2}], "Always": [{"Station": 1, "Radio": 1}]}])",
         true);
    CRadio* r1 = theRadios.GetAt(0);
    CRadio* r2 = theRadios.GetAt(1);
    sw->SetStateForTest(SS_IDENTIFYING);
    const TRStep steps[] = {
        {":1010", TR_INHIBITED, TR_INHIBITED, -1},   // configured: every port starts inhibited
        {"'", TR_INHIBITED, TR_INHIBITED, 0},         // operational
        {"<1", TR_TRANSMIT, TR_INHIBITED, 0},
        {"<1", TR_TRANSMIT, TR_INHIBITED, 0},         // a repeated report changes nothing
        {">1", TR_RECEIVE, TR_INHIBITED, 0},          // port 2 has no antenna: stays inhibited
        {"<7", TR_RECEIVE, TR_INHIBITED, 0},          // no such port: logged only
        {"<3", TR_RECEIVE, TR_INHIBITED, 0},          // nobody on port 3
        {".", TR_NONE, TR_NONE, 1},                   // the box lost its configuration
    };
    for (const TRStep& step : steps) {
        SCOPED_TRACE(step.reply);
        Reply(step.reply);
        EXPECT_EQ(r1->GetTRState(), step.tr1);
        EXPECT_EQ(r2->GetTRState(), step.tr2);
        if (step.status >= 0) { EXPECT_EQ(theSwitches.GetStatus(), step.status); }
    }
    EXPECT_NE(sent.find("~12;~21;"), std::string::npos) << sent;
}

TEST_F(CapturedSwitch, DeactivatedBoxIsKeptResetAndShownAsStopped) {
    Load(kOneRadio);
    sw->SetStateForTest(SS_OPERATIONAL);
    sw->SetActive(false);
    sent.clear();
    Reply("'");
    EXPECT_EQ(sent, "$*0;");
    EXPECT_EQ(sw->GetState(), SS_RESETTING);
    EXPECT_EQ(theSwitches.GetStatus(), 2);
    sent.clear();
    Reply(".");   // reset, as it should be: left alone
    EXPECT_EQ(sent, "");
}

// The TR messages a client gets, as "station/radio=TR".
class TROutput : public IClientOutput {
public:
    void Send(const std::string& text) override {
        const std::string json = testsupport::CompactJson(text);
        if (json.find(R"("Message":"TR")") == std::string::npos) return;
        const auto number = [&](const char* key) {
            const size_t at = json.find(std::string("\"") + key + "\":");
            return at == std::string::npos ? std::string("?") : json.substr(at + std::strlen(key) + 3, 1);
        };
        trs.push_back(number("Station") + "/" + number("Radio") + "=" + number("TR"));
    }
    size_t Queued() const override { return 0; }
    void Close() override {}
    std::vector<std::string> trs;
};

struct LeaveCase {
    const char* name;
    std::function<void(CSwitch&)> leave;
    int status;
};

TEST_F(CapturedSwitch, ClientsSeeNoTransmitThroughABoxThatLeftOperation) {
    const LeaveCase cases[] = {
        {"link lost", [](CSwitch& s) { s.OnTransportEvent(TE_DISCONNECTED, nullptr, 0); }, 1},
        // A second loss before the link held is not logged again, but is a loss all the same.
        {"link lost again at once", [](CSwitch& s) { s.OnTransportEvent(TE_DISCONNECTED, nullptr, 2); }, 1},
        {"box silent", [](CSwitch& s) { for (int i = 0; i < 5; ++i) s.OnTransportEvent(TE_POLL_TIMEOUT, nullptr, 0); }, 1},
        {"operator reset", [](CSwitch& s) { s.OnTransportEvent(TE_RESET, nullptr, 0); }, 1},
        {"configuration lost", [](CSwitch& s) { s.OnReply("."); }, 1},
        {"operator stop", [](CSwitch& s) { s.SetActive(false); s.OnReply("'"); }, 2},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(kOneRadio, true, R"("Layout": [{"Rows": 1, "Columns": 2, "Matrix": [{"Buttons": [
               {"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}, {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2}]}]}],)");
        engine::SetClients(&theClients);
        theSwitches.SetClients(&theClients);
        CRadio* radio = theRadios.GetAt(0);
        theAntennas.OnFrequencyChange(radio, 14100);
        TROutput out;
        CClient client(&out);
        const std::string hello = R"({ "Message" : "Hello", "Sequence" : 1, "Version" : 1, "Parameters" : {
            "Protocol" : "PLIX", "Bidirectional" : true, "IndicateTR" : true,
            "Radios" : [ { "Station" : 1, "Radio" : 1 } ], "Rows" : 1, "Columns" : 2 } })";
        client.Receive(reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
        sw->SetStateForTest(SS_IDENTIFYING);
        Reply(":1010");
        Reply("'");
        Reply("<1");
        ASSERT_EQ(radio->GetTRState(), TR_TRANSMIT);
        ASSERT_FALSE(out.trs.empty());
        ASSERT_EQ(out.trs.back(), "1/1=3");
        out.trs.clear();

        c.leave(*sw);
        EXPECT_EQ(theSwitches.GetStatus(), c.status);
        EXPECT_EQ(radio->GetTRState(), TR_NONE);
        EXPECT_EQ(out.trs, std::vector<std::string>{"1/1=0"});
        // Nor does an inhibit change meanwhile show anybody receiving through it.
        sw->UpdateTRIndication();
        EXPECT_EQ(out.trs, std::vector<std::string>{"1/1=0"});
        // The next update of the clients does not bring the transmit back.
        out.trs.clear();
        ASSERT_TRUE(theAntennas.SelectDirect(radio, theAntennas.FindByID(2), theAntennas.FindByID(2)));
        theClients.UpdateAll();
        for (const std::string& tr : out.trs) EXPECT_EQ(tr, "1/1=0");

        theSwitches.SetClients(nullptr);
        engine::SetClients(nullptr);
        testsupport::ResetModel();
    }
}

}  // namespace

namespace {

TEST_F(CapturedSwitch, ABoxConfiguredAgainShowsEveryRadioInhibitedUntilItOperates) {
    // The radios inhibit each other; port 1 was released before the box lost its
    // configuration. Configured again, the box holds both stations inhibited: no client may
    // see either receiving before the box says so.
    Load(R"([{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}], "Always": [{"Station": 1, "Radio": 2}]},
             {"Station": 1, "Radio": 2, "Ports": [{"Switch": 1, "Port": 2}], "Always": [{"Station": 1, "Radio": 1}]}])",
         true);
    engine::SetClients(&theClients);
    theSwitches.SetClients(&theClients);
    TROutput out;
    CClient client(&out);
    const std::string hello = R"({ "Message" : "Hello", "Sequence" : 1, "Version" : 1, "Parameters" : {
        "Protocol" : "PLIX", "Bidirectional" : true, "IndicateTR" : true,
        "Radios" : [ { "Station" : 1, "Radio" : 1 }, { "Station" : 1, "Radio" : 2 } ], "Rows" : 1, "Columns" : 1 } })";
    client.Receive(reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
    theAntennas.OnFrequencyChange(theRadios.GetAt(0), 14100);   // port 1 gets antenna 1
    sw->SetStateForTest(SS_IDENTIFYING);
    for (const char* reply : {":1010", "'", ">1"}) Reply(reply);
    ASSERT_NE(sent.find(")1;"), std::string::npos) << sent;
    ASSERT_EQ(theRadios.GetAt(0)->GetTRState(), TR_RECEIVE);
    Reply(".");   // configuration lost: reset
    Reply(".");   // reset done: identify
    out.trs.clear();
    Reply(":1010");
    for (const std::string& tr : out.trs) EXPECT_EQ(tr.back(), '1') << tr;
    EXPECT_EQ(theRadios.GetAt(0)->GetTRState(), TR_INHIBITED);
    EXPECT_EQ(theRadios.GetAt(1)->GetTRState(), TR_INHIBITED);
    theSwitches.SetClients(nullptr);
    engine::SetClients(nullptr);
}

}  // namespace

namespace {

// --- the antenna commands of a relay state pass ---

// Antenna `id` with relay `id` for radios 1/1 to 1/3, the conflicts given (itself among them,
// so that no two antennas share a slot) and the fast transitions given; with persistent,
// persistent relay 20 + id too.
std::string Antenna(int id, const std::vector<int>& conflicts, bool persistent = false,
                    const std::vector<int>& fast = {}, bool sharedTX = false) {
    std::string list = std::to_string(id);
    for (int c : conflicts) list += ", " + std::to_string(c);
    std::string fastList;
    for (int f : fast) fastList += (fastList.empty() ? "" : ", ") + std::to_string(f);
    std::string stations;
    for (int radio = 1; radio <= 3; ++radio) {
        if (radio > 1) stations += ", ";
        stations += R"({"Station": 1, "Radio": )" + std::to_string(radio) + R"(, "Relays": [)" +
                    std::to_string(id) + "]";
        if (persistent) stations += R"(, "PersistentRelays": [)" + std::to_string(20 + id) + "]";
        stations += "}";
    }
    return R"({"ID": )" + std::to_string(id) + (sharedTX ? R"(, "SharedTX": true)" : "") +
           R"(, "Conflicts": [)" + list + R"(], "Fast": [)" + fastList +
           R"(], "Control": [{"LowerFrequency": 1800, "UpperFrequency": 30000, "Stations": [)" + stations + "]}]}";
}

// One selection: radio 1/n transmits on antenna tx and receives on rx (0: none).
struct Pick {
    int radio, tx, rx;
};

struct PassCase {
    const char* name;
    std::vector<Pick> before;   // sent in full to a box that was reset
    std::vector<Pick> after;    // the change
    // What the change writes; <n> stands for the slot digit of antenna n, <n+m> for that of the
    // pair of main antenna n and sub-receiver antenna m.
    const char* written;
    std::vector<const char*> logged;   // lines among the change's error lines
};

class RelayPass : public CapturedSwitch {
protected:
    // Antennas 1 to 8; conflicts and fast transitions as given in pairs; those in persistent
    // with persistent relays.
    void LoadStation(const std::string& radios, const std::vector<std::pair<int, int>>& conflicts,
                     const std::vector<int>& persistent = {}, const std::vector<std::pair<int, int>>& fast = {},
                     const std::vector<int>& sharedTX = {}) {
        auto partners = [](const std::vector<std::pair<int, int>>& pairs, int id) {
            std::vector<int> with;
            for (const auto& [a, b] : pairs) {
                if (a == id) with.push_back(b);
                if (b == id) with.push_back(a);
            }
            return with;
        };
        std::string antennas;
        for (int id = 1; id <= 8; ++id) {
            const bool own = std::find(persistent.begin(), persistent.end(), id) != persistent.end();
            const bool shared = std::find(sharedTX.begin(), sharedTX.end(), id) != sharedTX.end();
            antennas += (id > 1 ? ", " : "") + Antenna(id, partners(conflicts, id), own, partners(fast, id), shared);
        }
        const testsupport::LoadResult r = testsupport::LoadConfigText(
            R"({"StartZEVORotator": false, "Antennas": [)" + antennas + R"(], "Radios": )" + radios +
            R"(, "Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": 28999}]})");
        ASSERT_EQ(r.errors, 0) << r.Dump();
        theLog.SetWindow(&log);
        theLog.SetLevel(CLog::kDebug);
        sw = theSwitches.GetAt(0);
        sw->CaptureOutput(&sent);
        sw->SetStateForTest(SS_OPERATIONAL);
    }
    CAntenna* Ant(int id) { return id ? theAntennas.FindByID(id) : nullptr; }
    // Applies the selections and sends what changed (everything when full), as the switch
    // list does after a committed change.
    std::string Pass(const std::vector<Pick>& picks, bool full) {
        for (const Pick& p : picks) theRadios.Find(1, p.radio)->SetSelection(Ant(p.tx), Ant(p.rx));
        sent.clear();
        log.Clear();
        sw->SendRelayState(full, false);
        for (int i = 0; i < theRadios.GetCount(); ++i) theRadios.GetAt(i)->ClearSelectionChanged();
        return sent;
    }
    std::string Expand(const std::string& text) {
        std::string out;
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] != '<') {
                out += text[at];
                continue;
            }
            const size_t end = text.find('>', at);
            const std::string inside = text.substr(at + 1, end - at - 1);
            const size_t plus = inside.find('+');
            int32_t entry = Ant(std::stoi(inside))->GetIndex();
            if (plus != std::string::npos)
                entry = theAntennas.GetPairNumber(entry, Ant(std::stoi(inside.substr(plus + 1)))->GetIndex());
            out += CSwitch::EncodeDigit(sw->GetSlot(entry));
            at = end;
        }
        return out;
    }
    void Check(const PassCase& c) {
        SCOPED_TRACE(c.name);
        Pass(c.before, true);
        EXPECT_EQ(Pass(c.after, false), Expand(c.written));
        for (const char* line : c.logged)
            EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), line), log.Lines().end())
                << line << "\n" << sent;
    }
};

// Radio 1/1 on port 1 with its sub-receiver 1/3; 1/2 on port 2. Antennas 3 and 5 conflict
// with the sub-receiver's antenna 2, so that (3, 2) and (5, 2) are no pairs.
const char* kMainWithSub =
    R"([{"Station": 1, "Radio": 1, "SubReceiver": 3, "Ports": [{"Switch": 1, "Port": 1}]},
        {"Station": 1, "Radio": 2, "Ports": [{"Switch": 1, "Port": 2}]},
        {"Station": 1, "Radio": 3}])";

const PassCase kSubReceiverCases[] = {
    {"the main radio without a receive antenna: its sub-receiver's antenna is the receive side",
     {{1, 1, 1}, {3, 0, 4}}, {{1, 1, 0}, {3, 0, 2}}, "!1R<2>2;", {}},
    {"no transmit and no receive antenna, the sub-receiver's antenna alone",
     {{1, 1, 1}, {3, 0, 4}}, {{1, 0, 0}, {3, 0, 2}}, "(1;!1T};!1R<2>2;", {}},
    {"a receive pair the switch table lacks: the receive side is released",
     {{1, 1, 1}, {3, 0, 2}}, {{1, 1, 3}}, "!1R};",
     {"Main RX ant 2 and sub ant 1 not in switch table",
      "Station 1 Radio 1 receive antennas released on switch 1 port 1"}},
    {"without a receive pair the new transmit antenna still goes",
     {{1, 1, 1}, {3, 0, 2}}, {{1, 5, 3}}, "!1T<5>5;!1R};", {}},
};

TEST_F(RelayPass, EveryPortWithASubReceiverGetsWhatItsRadiosAreOn) {
    for (const PassCase& c : kSubReceiverCases) {
        LoadStation(kMainWithSub, {{3, 2}, {5, 2}});
        Check(c);
    }
}

TEST_F(RelayPass, APortReleasedForALackingPairGetsItsAntennasAgain) {
    LoadStation(kMainWithSub, {{3, 2}, {5, 2}});
    Pass({{1, 1, 1}, {3, 0, 2}}, true);
    ASSERT_EQ(Pass({{1, 5, 3}}, false), Expand("!1T<5>5;!1R};"));
    // The sub-receiver moves to an antenna that pairs with 3: the port receives on the pair,
    // and its transmit antenna, sent with the release, stays.
    EXPECT_EQ(Pass({{3, 0, 4}}, false), Expand("!1R<3+4>34;"));
    EXPECT_EQ(Pass({{1, 6, 6}}, false), Expand("!1T<6>6;!1R<6+4>64;"));
}

// Radios 1/1, 1/2 and 1/3 on ports 1, 2 and 3.
const char* kThreePorts =
    R"([{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}]},
        {"Station": 1, "Radio": 2, "Ports": [{"Switch": 1, "Port": 2}]},
        {"Station": 1, "Radio": 3, "Ports": [{"Switch": 1, "Port": 3}]}])";

// A box fed everything the driver writes, command by command. One that decides each side once
// per pass judges a transmit request against another port's receive request as if granted and
// keeps it granted when the receive request is then refused, and that port goes on listening on
// its old receive antenna; the Emulator's decides the transmit side again then.
class JudgingBox : public emulator::ISwitchHost {
public:
    explicit JudgingBox(bool decideOnce) { m_box.DecideEachSideOnce(decideOnce); }
    void Send(const std::string&) override {}
    void ShowOutputs(const emulator::SwitchDisplay&) override {}

    // After each antenna command, the first two ports connected (the granted transmit antenna
    // and the one the port listens on; antenna n is relay n) to antennas that conflict, itself
    // or by the pairs; "" when none is.
    std::string Feed(const std::string& bytes, const std::vector<std::pair<int, int>>& conflicts) {
        auto conflict = [&](int a, int b) {
            for (const auto& [x, y] : conflicts)
                if ((x == a && y == b) || (x == b && y == a)) return true;
            return a == b;
        };
        for (size_t from = 0, end = bytes.find(';'); end != std::string::npos;
             from = end + 1, end = bytes.find(';', from)) {
            const std::string command = bytes.substr(from, end + 1 - from);
            m_box.Receive(command.data(), command.size());
            if (command.size() < 4 || command[0] != '!' || command[1] < '1' || command[1] > '6' ||
                !std::strchr("TRB", command[2]))
                continue;
            for (int p = 0; p < emulator::kStationCount; ++p)
                for (int q = p + 1; q < emulator::kStationCount; ++q)
                    for (int a : Antennas(p))
                        for (int b : Antennas(q))
                            if (conflict(a, b))
                                return "after " + command + " port " + std::to_string(p + 1) + " is on " +
                                       std::to_string(a) + " and port " + std::to_string(q + 1) + " on " +
                                       std::to_string(b);
        }
        return "";
    }

private:
    std::vector<int> Antennas(int station) const {
        const emulator::CSwitchFirmware::StationView v = m_box.View(station);
        std::vector<int> ids;
        for (int id = 1; id <= 8; ++id)
            if (((v.txRelays | v.listenRelays) >> id) & 1u) ids.push_back(id);
        return ids;
    }
    emulator::CSwitchFirmware m_box{*this};
};

struct OrderCase {
    PassCase pass;
    std::vector<std::pair<int, int>> conflicts;
    std::vector<std::pair<int, int>> fast;
    // The change without what the driver did about it (the ports' own commands in port order,
    // or the written ones without the release), "" where it did nothing: on a box that decides
    // each side once that connects two ports to antennas that conflict.
    const char* unsafe;
};

const OrderCase kOrderCases[] = {
    {{"nobody takes what another gives up: port order",
      {{1, 1, 1}, {2, 3, 3}}, {{1, 2, 2}, {2, 4, 4}}, "!1B<2>2;!2B<4>4;", {}},
     {}, {}, ""},
    {{"port 2 gives up what port 1 takes: port order, the box grants port 1 with port 2",
      {{1, 1, 1}, {2, 3, 3}}, {{1, 2, 2}, {2, 4, 4}}, "!1B<2>2;!2B<4>4;", {}},
     {{2, 3}}, {}, ""},
    {{"a chain: port order",
      {{1, 1, 1}, {2, 3, 3}, {3, 5, 5}}, {{1, 2, 2}, {2, 4, 4}, {3, 6, 6}}, "!1B<2>2;!2B<4>4;!3B<6>6;", {}},
     {{2, 3}, {4, 5}}, {}, ""},
    {{"a port that keeps the antenna another asks for is no reason to wait",
      {{1, 1, 1}, {2, 3, 3}}, {{1, 2, 2}, {2, 3, 4}}, "!1B<2>2;!2R<4>4;", {}},
     {{2, 4}}, {}, ""},
    {{"each takes what the other gives up: no release",
      {{1, 1, 5}, {2, 3, 3}}, {{1, 1, 6}, {2, 4, 4}}, "!1R<6>6;!2B<4>4;", {}},
     {{6, 3}, {4, 5}}, {}, ""},
    {{"a swap: each takes the other's only antenna, both granted in one pass",
      {{1, 1, 1}, {2, 3, 3}}, {{1, 2, 2}, {2, 4, 4}}, "!1B<2>2;!2B<4>4;", {}},
     {{2, 3}, {4, 1}}, {}, ""},
    {{"a cycle of three with a port beside it",
      {{1, 1, 1}, {2, 3, 3}, {3, 5, 5}}, {{1, 2, 2}, {2, 4, 4}, {3, 6, 6}}, "!1B<2>2;!2B<4>4;!3B<6>6;", {}},
     {{2, 3}, {4, 5}, {6, 1}}, {}, ""},
    {{"a transmit request beside a receive request the box refuses: the other port first",
      {{1, 1, 2}, {2, 4, 4}}, {{1, 1, 3}, {2, 5, 6}}, "!2T<5>5;!2R<6>6;!1R<3>3;", {}},
     {{3, 4}, {5, 2}}, {{1, 2}, {1, 3}}, "!1R<3>3;!2T<5>5;!2R<6>6;"},
    {{"every port takes what another gives up, in no order safe: a receive side released",
      {{1, 3, 2}, {2, 5, 4}, {3, 1, 7}}, {{1, 6, 6}, {2, 1, 3}, {3, 4, 5}}, "!2R};!1B<6>6;!2T<1>1;!2R<3>3;!3T<4>4;!3R<5>5;", {}},
     {{6, 7}}, {{1, 4}, {1, 7}, {4, 7}}, "!1B<6>6;!2T<1>1;!2R<3>3;!3T<4>4;!3R<5>5;"},
};

// The box grants no conflict on the way, whichever way it decides; a change is written in port
// order as the ports build their commands, another order only where a box that decides each
// side once would connect two ports to conflicting antennas on it, and a release only where
// every order would.
TEST_F(RelayPass, AntennaCommandsGoInPortOrderUnlessTheBoxWouldGrantAConflict) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.pass.name);
        LoadStation(kThreePorts, c.conflicts, {}, c.fast);
        sent.clear();
        sw->SendConfiguration();
        const std::string tables = sent + "*1;";
        const std::string full = Pass(c.pass.before, true);
        const std::string change = Pass(c.pass.after, false);
        EXPECT_EQ(change, Expand(c.pass.written));
        for (bool once : {true, false}) {
            JudgingBox box(once);
            EXPECT_EQ(box.Feed(tables + full + change, c.conflicts), "") << (once ? "deciding once" : "Emulator");
        }
        if (*c.unsafe) {
            JudgingBox box(true);
            EXPECT_NE(box.Feed(tables + full + Expand(c.unsafe), c.conflicts), "") << c.unsafe;
        }
        testsupport::ResetModel();
    }
}

// Two radios that inhibit each other transmit on shared antenna 1; the first hears its
// persisting sub-receiver on antenna 2 beside it. Both of its commands name the box's entry of
// that pair under the shared antenna, never "no antenna" with the pair's relays (which the box
// would grant beside anything).
TEST_F(RelayPass, ARadioSharingItsTransmitAntennaNamesThePairOfItsSubReceiver) {
    LoadStation(R"([{"Station": 1, "Radio": 1, "SubReceiver": 3, "Always": [{"Station": 1, "Radio": 2}],
                     "Ports": [{"Switch": 1, "Port": 1}]},
                    {"Station": 1, "Radio": 2, "Always": [{"Station": 1, "Radio": 1}],
                     "Ports": [{"Switch": 1, "Port": 2}]},
                    {"Station": 1, "Radio": 3, "PersistSubReceiver": true}])",
                {}, {}, {{1, 1}}, {1});
    for (const Pick& p : std::vector<Pick>{{1, 1, 1}, {2, 1, 1}, {3, 0, 2}})
        theRadios.Find(1, p.radio)->SetSelection(Ant(p.tx), Ant(p.rx));
    theAntennas.ComputeSharedConflicts();
    ASSERT_TRUE(theRadios.Find(1, 1)->GetTXConflictMark());
    const int32_t pair = theAntennas.GetPairNumber(Ant(1)->GetIndex(), Ant(2)->GetIndex());
    const int32_t slot = sw->GetSlot(theAntennas.GetSharedNumber(pair));
    ASSERT_GE(slot, 0);
    sent.clear();
    sw->SendRelayState(true, false);
    for (const char* head : {"!1T", "!1R"}) {
        const size_t at = sent.find(head);
        ASSERT_NE(at, std::string::npos) << head << " in " << sent;
        EXPECT_EQ(sent[at + 3], CSwitch::EncodeDigit(slot)) << sent;
    }
}

// --- persistent relays, sent once the box has granted the antenna ---

// A box report and what the driver writes on it.
struct Report {
    const char* reply;   // "!" port, "F"/"f" (transmit/receive grant), antenna as in PassCase
    const char* written;
};

struct GrantCase {
    const char* name;
    const char* radios;
    std::vector<Pick> before;
    std::vector<Report> settle;   // the box's grants of the full state
    std::vector<Pick> after;
    const char* pass;             // what the change writes
    std::vector<Report> reports;
};

// Antennas 4 and 6 have persistent relays 24 ("O") and 26 ("Q"); no antenna is in a system, so
// a radio's transmit and receive antennas are always apart.
const char* kMainWithPersistingSub =
    R"([{"Station": 1, "Radio": 1, "SubReceiver": 3, "Ports": [{"Switch": 1, "Port": 1}]},
        {"Station": 1, "Radio": 2, "Ports": [{"Switch": 1, "Port": 2}]},
        {"Station": 1, "Radio": 3, "PersistSubReceiver": true}])";

const GrantCase kGrantCases[] = {
    {"without a sub-receiver", kMainWithSub, {{2, 1, 1}}, {}, {{2, 4, 6}}, "!2T<4>4;!2R<6>6;",
     {{"!2F<4>", "!2R<6>6O;"}, {"!2f<6>", "!2T<4>4Q;"}}},
    {"a sub-receiver: the receive command keeps the pair and the sub-receiver's relays",
     kMainWithSub, {{1, 1, 1}, {3, 0, 2}}, {}, {{1, 4, 6}}, "!1T<4>4;!1R<6+2>62;",
     {{"!1F<4>", "!1R<6+2>62O;"}, {"!1f<6+2>", "!1T<4>4Q;"}}},
    {"a sub-receiver on the pair: the transmit grant is the pair's", kMainWithPersistingSub,
     {{1, 1, 1}, {3, 0, 2}}, {}, {{1, 4, 6}}, "!1T<4+2>42;!1R<6+2>62;",
     {{"!1F<4+2>", "!1R<6+2>62O;"}, {"!1f<6+2>", "!1T<4+2>42Q;"}}},
    {"the main radio without a receive antenna: the sub-receiver's antenna stays", kMainWithSub,
     {{1, 1, 1}, {3, 0, 2}}, {}, {{1, 4, 0}}, "!1T<4>4;!1R<2>2;", {{"!1F<4>", "!1R<2>2O;"}}},
    {"a grant of another antenna completes nothing", kMainWithSub, {{1, 1, 1}, {3, 0, 2}}, {}, {{1, 4, 6}},
     "!1T<4>4;!1R<6+2>62;", {{"!1f<6>", ""}, {"!1F<1>", ""}, {"!1F<4>", "!1R<6+2>62O;"}}},
    {"a new transmit antenna beside a receive command that stays", kMainWithSub, {{2, 1, 6}},
     {{"!2f<6>", "!2T<1>1Q;"}}, {{2, 4, 6}}, "!2T<4>4Q;", {{"!2F<4>", "!2R<6>6O;"}}},
    {"one command for both sides awaits no grant", kMainWithSub, {{2, 4, 6}}, {}, {{2, 1, 1}}, "!2B<1>1;",
     {{"!2F<1>", ""}, {"!2f<1>", ""}}},
};

// Once the box grants an antenna with persistent relays, the command of the other side goes
// again as the port was sent it, with those relays added, and not before.
TEST_F(RelayPass, PersistentRelaysJoinTheOtherSideAsItWasSent) {
    for (const GrantCase& c : kGrantCases) {
        SCOPED_TRACE(c.name);
        LoadStation(c.radios, {{3, 2}, {5, 2}}, {4, 6});
        auto replay = [&](const std::vector<Report>& reports) {
            for (const Report& r : reports) {
                sent.clear();
                Reply(Expand(r.reply));
                EXPECT_EQ(sent, Expand(r.written)) << "on " << r.reply;
            }
        };
        Pass(c.before, true);
        replay(c.settle);
        EXPECT_EQ(Pass(c.after, false), Expand(c.pass));
        replay(c.reports);
    }
}

}  // namespace
