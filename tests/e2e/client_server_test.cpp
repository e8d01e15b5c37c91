// ZEVO Client against ZEVO Server on the example station: the client connects and says Hello,
// the server answers with its opening messages, and a frequency that the operator enters in
// the client's Manual Entry dialog reaches the server, which then sends the radio's buttons
// ("Configuration", "State") back. The station runs without its switch box (demo mode). Both
// programs run under the suite's X display; the server's View menu and the client's dialog are
// worked with xdotool, the client runs with --verbose so that its log names every message it
// hands to its windows, and the server is put on debug level so that it names every message
// it receives.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/TextFile.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Keys;
using testkit::KeyboardTurn;
using testkit::Process;
using testkit::ReadFile;
using testkit::RemoveArrayMember;
using testkit::ReplaceOnce;
using testkit::TcpConn;
using testkit::TempDir;

constexpr int kWaitMs = 20000;

// An antenna selector window of the client: its station/radio and grid size. Selectors of one
// size share a connection and its Hello; each size has a connection of its own.
struct Selector {
    int station;
    int radio;
    int rows;
    int columns;
};

// The client's settings: the server connection and the selectors. The Manual Entry dialog opens
// on station 1 radio 2.
std::string ClientSettings(int port, const std::vector<Selector>& selectors) {
    std::string text =
        "[main]\nmanualstation=1\nmanualradio=2\nmanualfrequency=0\n"
        "[configurable]\n"
        "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
        std::to_string(port) + "\n";
    int index = 1;
    for (const Selector& s : selectors) {
        text += "[configurable/" + std::to_string(index) + "]\nid=" + std::to_string(index + 1) +
                "\ntype=6\nname=Selector\nstation=" + std::to_string(s.station) +
                "\nradio=" + std::to_string(s.radio) + "\nrows=" + std::to_string(s.rows) +
                "\ncolumns=" + std::to_string(s.columns) + "\nshowtxrxstate=1\n";
        ++index;
    }
    return text;
}

// Where a text first occurs in a process's output; npos when it does not.
size_t Where(const Process& p, const std::string& text) { return p.Output().find(text); }

class ClientServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
        m_port = testkit::FreeTcpPort();
        // The example station with free ports and without its switch box.
        std::string text = ReadFile(testkit::SourcePath("examples/station.zevo"));
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(ReplaceOnce(text, "\"TCPPort\": 12059", "\"TCPPort\": " + std::to_string(m_port)));
        ASSERT_TRUE(ReplaceOnce(text, "\"UDPPort\": 12060",
                                "\"UDPPort\": " + std::to_string(testkit::FreeUdpPort())));
        ASSERT_NE(text.find("\"StartZEVORotator\": false"), std::string::npos);
        ASSERT_TRUE(RemoveArrayMember(text, "Switches"));
        m_config = m_dir.Write("station.zevo", text);
        mkdir(m_dir.File("run").c_str(), 0700);
    }

    std::vector<std::string> Env() const {
        return {"HOME=" + m_dir.Path(), "XDG_CONFIG_HOME=" + m_dir.File("cfg"),
                "XDG_RUNTIME_DIR=" + m_dir.File("run")};
    }

    // Starts the server on the station; returns once it has read the file and runs its network.
    void StartServer() {
        m_server = Process::Start("zevo-server", {m_config}, Env(), m_dir.Path());
        ASSERT_NE(m_server, nullptr);
        ASSERT_TRUE(m_server->WaitForOutput("lines from configuration file", kWaitMs))
            << m_server->Output();
        ASSERT_TRUE(m_server->WaitForOutput("D E M O   M O D E", kWaitMs)) << m_server->Output();
        m_serverWindow = testkit::WaitForWindow(m_server->Pid(), kWaitMs, "station.zevo - ZEVO Server");
        ASSERT_FALSE(m_serverWindow.empty()) << m_server->Output();
    }

    // View, Log Debug. The level is in force once a connection is logged in its debug form;
    // short-lived probe connections show that before the client comes.
    void ChooseServerDebugLevel() {
        KeyboardTurn turn;
        Keys(m_serverWindow, "alt+v Down Down Down Return");
        bool debug = false;
        for (int attempt = 0; attempt < 10 && !debug; ++attempt) {
            TcpConn probe;
            ASSERT_TRUE(probe.Connect(m_port, kWaitMs)) << m_server->Output();
            debug = m_server->WaitForOutput(": Connection from node 127.0.0.1", 1000);
        }
        ASSERT_TRUE(debug) << "the server did not take the debug level\n" << m_server->Output();
    }

    void StartClient(const std::vector<Selector>& selectors) {
        m_dir.Write("cfg/tolv_zc.ini", ClientSettings(m_port, selectors));
        m_client = Process::Start("zevo-client", {"--verbose"}, Env(), m_dir.Path());
        ASSERT_NE(m_client, nullptr);
    }

    // Connected, and the Hello answered: the opening "Rotators" reached the client's windows.
    void WaitForSession(int windows) {
        ASSERT_TRUE(m_client->WaitForOutput("Connected to 127.0.0.1", kWaitMs)) << m_client->Output();
        const std::string rotators =
            "Server message Rotators to " + std::to_string(windows) + " subscribers";
        ASSERT_TRUE(m_client->WaitForOutput(rotators, kWaitMs))
            << m_client->Output() << "\n--- server ---\n" << m_server->Output();
    }

    // Set, Frequency at the client: the Manual Entry dialog, the frequency typed in, Return.
    // Returns once the server has logged what the effect shows (the keyboard is ours till then).
    void EnterFrequency(const std::string& kHz, const std::string& effect) {
        const std::string mainWindow = testkit::WaitForWindow(m_client->Pid(), kWaitMs, "ZEVO Client");
        ASSERT_FALSE(mainWindow.empty()) << m_client->Output();
        KeyboardTurn turn;
        Keys(mainWindow, "alt+s f");
        const std::string dialog = testkit::WaitForWindow(m_client->Pid(), kWaitMs, "Manual Entry");
        ASSERT_FALSE(dialog.empty()) << m_client->Output();
        std::string keys = "ctrl+a BackSpace";
        for (char digit : kHz) keys += std::string(" ") + digit;
        // A freshly mapped dialog may not have put the focus into its field yet on a busy
        // machine: give it a moment, and type again while the dialog is still open.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            Keys(dialog, keys + " Return");
            if (m_server->WaitForOutput(effect, 5000)) break;
            if (testkit::WaitForWindow(m_client->Pid(), 500, "Manual Entry").empty()) break;
        }
        ASSERT_TRUE(m_server->WaitForOutput(effect, kWaitMs))
            << m_server->Output() << "\n--- client ---\n" << m_client->Output();
    }

    TempDir m_dir;
    int m_port = 0;
    std::string m_config;
    std::unique_ptr<Process> m_server;
    std::string m_serverWindow;
    std::unique_ptr<Process> m_client;
};

TEST_F(ClientServer, FrequencyEnteredAtTheClientBringsTheRadiosButtonsFromTheServer) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(ChooseServerDebugLevel());
    ASSERT_NO_FATAL_FAILURE(StartClient({{1, 2, 4, 6}}));
    ASSERT_NO_FATAL_FAILURE(WaitForSession(1));

    // The server logged the client and read its Hello as the first message of the session.
    EXPECT_TRUE(m_server->WaitForOutput("Found Message Hello", kWaitMs)) << m_server->Output();
    EXPECT_GE(m_server->CountOutput("Connection from node 127.0.0.1"), 2);
    // Station 1 radio 2 has no frequency yet: no buttons for it.
    EXPECT_EQ(m_client->CountOutput("Server message Configuration"), 0) << m_client->Output();
    EXPECT_EQ(m_client->CountOutput("Server message State"), 0) << m_client->Output();

    // 14025 kHz for station 1 radio 2.
    ASSERT_NO_FATAL_FAILURE(EnterFrequency("14025", "Found Message Radio"));

    // The server read it as the next message of the session and selected antennas for the radio.
    const size_t radio = Where(*m_server, "Found Message Radio");
    const std::string serverLog = m_server->Output();
    const size_t sequence = serverLog.find("Sequence ", radio);
    ASSERT_NE(sequence, std::string::npos) << serverLog;
    EXPECT_EQ(serverLog.substr(sequence, 11), "Sequence 2\n") << serverLog;
    EXPECT_TRUE(m_server->WaitForOutput("Station 1 Radio 2 - TX ", kWaitMs)) << m_server->Output();
    EXPECT_GT(Where(*m_server, "Station 1 Radio 2 - TX "), radio) << m_server->Output();

    // The client's selector got the radio's buttons, then their state, then its TR.
    ASSERT_TRUE(m_client->WaitForOutput("Server message Configuration to 1 subscribers", kWaitMs))
        << m_client->Output() << "\n--- server ---\n" << m_server->Output();
    ASSERT_TRUE(m_client->WaitForOutput("Server message State to 1 subscribers", kWaitMs))
        << m_client->Output();
    EXPECT_TRUE(m_client->WaitForOutput("Server message TR to 1 subscribers", kWaitMs))
        << m_client->Output();
    EXPECT_LT(Where(*m_client, "Server message Rotators"), Where(*m_client, "Server message Configuration"));
    EXPECT_LT(Where(*m_client, "Server message Configuration"), Where(*m_client, "Server message State"));

    // Neither side found anything it could not read, and the session stayed up.
    for (const char* line : {"Got sequence number", "Partial message received", "Unknown message",
                             "outside a message", "Message is empty or unreadable",
                             "is not configured on server", "No layout found"}) {
        EXPECT_EQ(m_server->CountOutput(line), 0) << line << "\n" << m_server->Output();
    }
    for (const char* line : {"Got garbled message", "Unreadable data", "Lost connection",
                             "write failed", "out of range"}) {
        EXPECT_EQ(m_client->CountOutput(line), 0) << line << "\n" << m_client->Output();
    }
    EXPECT_TRUE(m_client->Running());
    EXPECT_TRUE(m_server->Running());
}

TEST_F(ClientServer, AHelloNamingARadioTheServerLacksIsServedForTheOthers) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient({{1, 2, 4, 6}, {7, 1, 4, 6}}));
    // Both selectors get the server's messages.
    ASSERT_NO_FATAL_FAILURE(WaitForSession(2));
    EXPECT_TRUE(m_server->WaitForOutput("Station 7 Radio 1 is not configured on server", kWaitMs))
        << m_server->Output();
    EXPECT_EQ(m_server->CountOutput("Station 1 Radio 2 is not configured"), 0) << m_server->Output();
    EXPECT_EQ(m_server->CountOutput("No layout found"), 0) << m_server->Output();
    // One Hello for both selectors, on one connection.
    EXPECT_EQ(m_server->CountOutput("Connection from node 127.0.0.1"), 1) << m_server->Output();
    EXPECT_TRUE(m_client->Running());
    EXPECT_TRUE(m_server->Running());
}

TEST_F(ClientServer, EachGridSizeIsASessionAndBothGetTheButtonsOfAFrequency) {
    // 4 x 6 and 3 x 5 both fit the station's 3 x 5 layout.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient({{1, 2, 4, 6}, {1, 2, 3, 5}}));
    ASSERT_NO_FATAL_FAILURE(WaitForSession(1));
    ASSERT_TRUE(testkit::WaitUntil(
        [&] { return m_client->CountOutput("Server message Rotators to 1 subscribers") == 2; },
        kWaitMs))
        << m_client->Output();
    EXPECT_EQ(m_server->CountOutput("Connection from node 127.0.0.1"), 2) << m_server->Output();

    // The frequency goes out on one connection; the server brings both sessions up to date.
    ASSERT_NO_FATAL_FAILURE(EnterFrequency("21200", "Station 1 Radio 2 - TX "));
    ASSERT_TRUE(testkit::WaitUntil(
        [&] { return m_client->CountOutput("Server message State to 1 subscribers") == 2; },
        kWaitMs))
        << m_client->Output() << "\n--- server ---\n" << m_server->Output();
    EXPECT_EQ(m_client->CountOutput("Server message Configuration to 1 subscribers"), 2)
        << m_client->Output();
    for (const char* line : {"Got sequence number", "No layout found", "Partial message received"}) {
        EXPECT_EQ(m_server->CountOutput(line), 0) << line << "\n" << m_server->Output();
    }
    EXPECT_EQ(m_client->CountOutput("Lost connection"), 0) << m_client->Output();
}

TEST_F(ClientServer, AnAntennaNameInWindows1252NeverCostsTheClientItsConnection) {
    // The 40 m dipole's long name as a Windows editor saves it (0xFC is a u with umlaut).
    std::string text = ReadFile(m_config);
    ASSERT_TRUE(ReplaceOnce(text, "\"40 m dipole, broadside north-east\"", "\"40 m Dipol f\xfcr NO\""));
    m_dir.Write("station.zevo", text);
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient({{1, 2, 4, 6}}));
    ASSERT_NO_FATAL_FAILURE(WaitForSession(1));

    // Another PLIX client (this test) tunes station 1 radio 2 to 40 m, where the dipole is one
    // of the buttons: the server sends the client that Configuration, in whatever encoding.
    TcpConn peer;
    ASSERT_TRUE(peer.Connect(m_port, kWaitMs));
    const std::string head = R"({ "Message" : "Radio", "Sequence" : )";
    const std::string params =
        R"(, "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 2, "Frequency" : )";
    ASSERT_TRUE(peer.Send(
        R"({"Message":"Hello","Sequence":1,"Version":1,"Parameters":{"Protocol":"PLIX",)"
        R"("Name":"test","Bidirectional":true,"Radios":[{"Station":1,"Radio":2}],"Rows":4,"Columns":6}})" +
        head + "2" + params + "7050 } }"));
    const std::string skipped = "in string, message skipped";
    const std::string configuration = "Server message Configuration to 1 subscribers";
    ASSERT_TRUE(testkit::WaitUntil(
        [&] { return m_client->CountOutput(configuration) + m_client->CountOutput(skipped) >= 1; },
        kWaitMs))
        << m_client->Output() << "\n--- server ---\n" << m_server->Output();
    const int before = m_client->CountOutput(configuration);

    // 20 m next: the buttons of that band still reach the client on the same connection.
    ASSERT_TRUE(peer.Send(head + "3" + params + "14025 } }"));
    ASSERT_TRUE(testkit::WaitUntil([&] { return m_client->CountOutput(configuration) > before; },
                                   kWaitMs))
        << m_client->Output() << "\n--- server ---\n" << m_server->Output();
    for (const char* line : {"Lost connection", "Unreadable data", "control character"}) {
        EXPECT_EQ(m_client->CountOutput(line), 0) << line << "\n" << m_client->Output();
    }
    EXPECT_EQ(m_client->CountOutput("Connected to 127.0.0.1"), 1) << m_client->Output();
    EXPECT_EQ(m_server->CountOutput("Configuration errors prevent startup"), 0) << m_server->Output();
    EXPECT_TRUE(m_client->Running());
    EXPECT_TRUE(m_server->Running());
}

TEST_F(ClientServer, AStopWhileADialogIsOpenClosesBothProgramsInOrder) {
    // A service manager's stop (SIGTERM) while the operator has left a dialog open: the dialog
    // is cancelled, the program ends as its Exit command does, and the client's settings of the
    // run reach its file.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient({{1, 2, 4, 6}}));
    ASSERT_NO_FATAL_FAILURE(WaitForSession(1));
    const std::string mainWindow = testkit::WaitForWindow(m_client->Pid(), kWaitMs, "ZEVO Client");
    ASSERT_FALSE(mainWindow.empty()) << m_client->Output();
    {
        KeyboardTurn turn;
        Keys(m_serverWindow, "alt+h Return");
        ASSERT_FALSE(testkit::WaitForWindow(m_server->Pid(), kWaitMs, "About ZEVO Server").empty())
            << m_server->Output();
        Keys(mainWindow, "alt+s f");
        ASSERT_FALSE(testkit::WaitForWindow(m_client->Pid(), kWaitMs, "Manual Entry").empty())
            << m_client->Output();
    }
    EXPECT_EQ(m_client->Stop(10000), 0) << m_client->Output();
    EXPECT_NE(ReadFile(m_dir.File("cfg/tolv_zc.ini")).find("[main]"), std::string::npos);
    EXPECT_EQ(m_server->Stop(10000), 0) << m_server->Output();
}

}  // namespace
