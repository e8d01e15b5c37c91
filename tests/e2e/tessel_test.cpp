// Tessel as a program: against a fake PLIX server (its Hello, the buttons drawn in the
// configured colours, clicks sending the Antenna codes, the rotator dialog's compass, a relayed
// "Logger", the Colors dialog writing tessel.ini, losing and finding the server again), and
// against the real server on the example station (a frequency typed into Tessel's Frequency
// dialog brings the radio's buttons, a click selects an antenna and the server's State comes
// back). Clicks and keys go in with xdotool; colours are read back from the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/TextFile.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::KeyboardTurn;
using testkit::Keys;
using testkit::Process;
using testkit::Shell;
using testkit::TcpConn;
using testkit::TempDir;

constexpr int kWaitMs = 20000;

// Where things are on the panel, in pixels of its client area.
struct Spot {
    int x, y;
};
constexpr int kColumnX[3] = {11, 116, 221};
constexpr int kRowY[5] = {63, 115, 167, 219, 271};
constexpr Spot kTxMode{460, 31};
constexpr Spot kRxMode{522, 31};
constexpr Spot kRotator0{394, 83};
constexpr Spot kBackground{590, 200};
constexpr int kCompassInDialog = 11;

Spot Button(int row, int column, int dx, int dy) { return {kColumnX[column] + dx, kRowY[row] + dy}; }
Spot Upper(int row, int column) { return Button(row, column, 4, 14); }
Spot Lower(int row, int column) { return Button(row, column, 4, 30); }
Spot TopBar(int row, int column) { return Button(row, column, 47, 7); }
Spot BottomBar(int row, int column) { return Button(row, column, 47, 33); }

// The panel's colours, as stored (red + 256 green + 65536 blue) and as the screen shows them.
constexpr const char* kUnavailable = "#0A141E";   // 10, 20, 30
constexpr const char* kAvailable = "#28C83C";     // 40, 200, 60
constexpr const char* kSelected = "#FA0000";      // 250, 0, 0
constexpr const char* kColorSection = "[Color]\nUnavailable=1971210\nAvailable=3983400\nSelected=250\n";

std::string Pixel(const std::string& window, Spot s) {
    const std::string out = Shell("import -window " + window + " -crop 1x1+" + std::to_string(s.x) +
                                  "+" + std::to_string(s.y) + " -depth 8 txt:-");
    const auto hash = out.rfind('#');
    return hash == std::string::npos ? out : out.substr(hash, 7);
}

bool PixelBecomes(const std::string& window, Spot s, const std::string& colour) {
    return testkit::WaitUntil([&] { return Pixel(window, s) == colour; }, kWaitMs);
}

void Click(const std::string& window, Spot s, int button = 1, int repeat = 1) {
    testkit::Click(window, s.x, s.y,
                   "--repeat " + std::to_string(repeat) + " --delay 80 " + std::to_string(button));
}

// The visible window of the process with exactly this title, "" when there is none.
std::string Named(pid_t pid, const std::string& title) {
    const std::string ids = Shell("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                  " --name '^" + title + "$'");
    const auto nl = ids.rfind('\n');
    return nl == std::string::npos ? ids : ids.substr(nl + 1);
}

std::string WaitForNamed(pid_t pid, const std::string& title) {
    std::string id;
    testkit::WaitUntil([&] { return !(id = Named(pid, title)).empty(); }, kWaitMs);
    return id;
}

bool NamedGoes(pid_t pid, const std::string& title) {
    return testkit::WaitUntil([&] { return Named(pid, title).empty(); }, kWaitMs);
}

std::string Caption(const std::string& window) { return Shell("xdotool getwindowname " + window); }

bool CaptionBecomes(const std::string& window, const std::string& caption) {
    return testkit::WaitUntil([&] { return Caption(window) == caption; }, kWaitMs);
}

// The next whole message that the panel sent (the panel writes no braces inside strings).
std::string NextMessage(TcpConn& peer, std::string& pending) {
    for (int round = 0; round < 200; ++round) {
        int depth = 0;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (pending[i] == '{') ++depth;
            if (pending[i] == '}' && --depth == 0) {
                const std::string message = pending.substr(0, i + 1);
                pending.erase(0, i + 1);
                return message;
            }
        }
        peer.ReadSome(100);
        pending += peer.Take();
        if (peer.PeerClosed()) break;
    }
    return "";
}

std::string ServerMessage(const std::string& name, int sequence, const std::string& parameters) {
    return "{\n    \"Message\" : \"" + name + "\",\n    \"Sequence\" : " + std::to_string(sequence) +
           ",\n    \"Version\" : 1,\n    \"Parameters\" : " + parameters + "\n}";
}

std::string Antenna(int sequence, const std::string& elements) {
    return "{ \"Message\" : \"Antenna\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\": 1, \"Parameters\" : { \"Station\" : 1, \"Radio\" : 1, \"Antennas\" : [" +
           elements + " ] } }";
}

std::string Hello(int sequence) {
    return "{    \"Message\" : \"Hello\",    \"Sequence\" : " + std::to_string(sequence) +
           ",    \"Version\": 1,    \"Parameters\" : {        \"Protocol\" : \"PLIX\",        "
           "\"Name\" : \"Windows Client\",        \"Bidirectional\" : true,        \"Radios\": [   "
           "         {\"Station\" : 1, \"Radio\" : 1}        ],        \"Rows\" : 5,        "
           "\"Columns\" : 3    }}";
}

class TesselProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    }
    std::vector<std::string> Env() const {
        return {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg")};
    }
    std::string IniPath() const { return dir.File("cfg/PLIX Client/tessel.ini"); }
    void WriteIni(int port) {
        dir.Write("cfg/PLIX Client/tessel.ini",
                  "[Server]\nAddress=127.0.0.1\nPort=" + std::to_string(port) +
                      "\nStation=1\nRadio=1\n" + kColorSection);
    }
    void StartTessel() {
        tessel = Process::Start("tessel", {}, Env(), dir.Path());
        ASSERT_NE(tessel, nullptr);
    }
    // The panel's window, once it is connected and shows the caption.
    void FindPanel(const std::string& caption) {
        ASSERT_TRUE(testkit::WaitUntil([&] {
            panel = testkit::WindowOf(tessel->Pid());
            return !panel.empty() && Caption(panel) == caption;
        }, kWaitMs)) << tessel->Output();
    }
    // Picks a command of the panel's context menu with the keyboard (the open menu holds it).
    void MenuCommand(const std::string& keys) {
        Click(panel, kBackground, 3);
        ASSERT_TRUE(testkit::WaitUntil([&] {
            return Shell("xdotool search --onlyvisible --pid " + std::to_string(tessel->Pid())).find('\n') !=
                   std::string::npos;
        }, kWaitMs));
        Shell("xdotool key --delay 150 " + keys);
    }
    // Closes Tessel's message box, which carries the program's name as its caption.
    void CloseMessageBox() {
        const std::string box = WaitForNamed(tessel->Pid(), "Tessel");
        ASSERT_FALSE(box.empty());
        Keys(box, "Return");
        ASSERT_TRUE(NamedGoes(tessel->Pid(), "Tessel"));
    }

    TempDir dir;
    std::unique_ptr<Process> tessel;
    std::string panel;
};

TEST_F(TesselProgram, AgainstAFakeServer) {
    testkit::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    WriteIni(listener.Port());
    StartTessel();
    auto peer = listener.Accept(kWaitMs);
    ASSERT_NE(peer, nullptr) << tessel->Output();
    std::string pending;
    EXPECT_EQ(NextMessage(*peer, pending), Hello(1));

    ASSERT_TRUE(peer->Send(
        ServerMessage("Server", 7, "{\"Name\" : \"ZEVO test server\"}") +
        ServerMessage("Rotators", 8, "{\"Rotators\" : [{\"Rotator\" : 1, \"ShortName\" : \"Tower\", \"HasStop\" : true}]}") +
        ServerMessage("Rotation", 9, "{\"Rotator\" : 1, \"CCWLimit\" : 0, \"Rotation\" : 360, \"Position\" : 45}") +
        ServerMessage("Configuration", 10,
                      "{\"Station\" : 1, \"Radio\" : 1, \"LowerFrequency\" : 14000, \"UpperFrequency\" : 14350,"
                      " \"Antennas\" : [{\"Antenna\" : 10, \"ShortName\" : \"4el\", \"Description\" : [{\"Rotator\" : 1}],"
                      " \"Row\" : 0, \"Column\" : 0}, {\"Antenna\" : 8, \"ShortName\" : \"Dipole\", \"Additive\" : true,"
                      " \"Row\" : 1, \"Column\" : 0}], \"Functions\" : [{\"Function\" : 5, \"ShortName\" : \"SCN\","
                      " \"Row\" : 0, \"Column\" : 2}]}") +
        ServerMessage("State", 11,
                      "{\"Station\" : 1, \"Radio\" : 1, \"TXLongName\" : \"Dipole\", \"Antennas\" : ["
                      "{\"Antenna\" : 10, \"TX\" : 1, \"RX\" : 1}, {\"Antenna\" : 8, \"TX\" : 1, \"RX\" : 2}],"
                      " \"Functions\" : [{\"Function\" : 5, \"State\" : 0}]}")));
    FindPanel("[14000-14350] Tessel - Station 1 Radio 1");

    // Drawn in the configured colours: available, receive selected (lower bar), unavailable.
    EXPECT_TRUE(PixelBecomes(panel, BottomBar(1, 0), kSelected));
    EXPECT_EQ(Pixel(panel, Upper(0, 0)), kAvailable);
    EXPECT_EQ(Pixel(panel, Lower(1, 0)), kAvailable);
    EXPECT_EQ(Pixel(panel, TopBar(1, 0)), kAvailable);
    EXPECT_EQ(Pixel(panel, Upper(0, 2)), kUnavailable);

    {
        KeyboardTurn turn;
        Click(panel, Upper(0, 0));   // a plain antenna: select both
        EXPECT_EQ(NextMessage(*peer, pending),
                  Antenna(2, " {\"TX\" : 1, \"Antenna\" : 10 },  {\"RX\" : 1, \"Antenna\" : 10 }"));
        Click(panel, Upper(1, 0));   // additive, transmit available: add both
        EXPECT_EQ(NextMessage(*peer, pending),
                  Antenna(3, " {\"TX\" : 3, \"Antenna\" : 8 },  {\"RX\" : 3, \"Antenna\" : 8 }"));
        Click(panel, kTxMode);
        Click(panel, Upper(1, 0));   // TX mode: transmit only
        EXPECT_EQ(NextMessage(*peer, pending), Antenna(4, " {\"TX\" : 3, \"Antenna\" : 8 }"));
        Click(panel, kRxMode);
        Click(panel, Upper(1, 0));   // RX mode, receive selected: remove it
        EXPECT_EQ(NextMessage(*peer, pending), Antenna(5, " {\"RX\" : 4, \"Antenna\" : 8 }"));
        Click(panel, Upper(0, 0), 1, 2);   // double click: the click, then exclusive
        EXPECT_EQ(NextMessage(*peer, pending),
                  Antenna(6, " {\"TX\" : 1, \"Antenna\" : 10 },  {\"RX\" : 1, \"Antenna\" : 10 }"));
        EXPECT_EQ(NextMessage(*peer, pending),
                  Antenna(7, " {\"TX\" : 2, \"Antenna\" : 10 },  {\"RX\" : 2, \"Antenna\" : 10 }"));

        // The rotator's dialog: a click right of the compass centre turns it to 90 degrees.
        Click(panel, kRotator0);
        const std::string rotator = WaitForNamed(tessel->Pid(), "Rotator - Tower");
        ASSERT_FALSE(rotator.empty()) << tessel->Output();
        Click(rotator, {kCompassInDialog + 300, kCompassInDialog + 180});
        EXPECT_EQ(NextMessage(*peer, pending),
                  "{ \"Message\" : \"Direction\", \"Sequence\" : 8, \"Version\": 1, \"Parameters\" : "
                  "{ \"Rotator\" : 1, \"Direction\" : 90} }");
        Keys(rotator, "Escape");
        ASSERT_TRUE(NamedGoes(tessel->Pid(), "Rotator - Tower"));
    }

    // A "Logger" that the server relays is not a panel's message.
    ASSERT_TRUE(peer->Send(ServerMessage("Logger", 12, "{\"Station\" : 1, \"Radio\" : 1, \"Message\" : \"CQ\"}")));
    ASSERT_TRUE(tessel->WaitForOutput("Unknown message Logger received from client", kWaitMs));
    {
        KeyboardTurn turn;
        CloseMessageBox();

        // Colors, OK: the four colours go to the settings file.
        MenuCommand("Down Down Down Down Return");
        const std::string colors = WaitForNamed(tessel->Pid(), "Colors");
        ASSERT_FALSE(colors.empty()) << tessel->Output();
        Keys(colors, "Return");
        EXPECT_TRUE(testkit::WaitUntil([&] {
            return testkit::ReadFile(IniPath()).find("Text=7929855") != std::string::npos;
        }, kWaitMs)) << testkit::ReadFile(IniPath());
        EXPECT_NE(testkit::ReadFile(IniPath()).find("Unavailable=1971210"), std::string::npos);
    }

    // The server goes away and is not there at once: the caption says so, the reason shows,
    // and the server dialog follows; with the server back, a new Hello counts on.
    const int port = listener.Port();
    listener.Close();
    peer->Close();
    ASSERT_TRUE(tessel->WaitForOutput("Unable to connect to server", kWaitMs)) << tessel->Output();
    EXPECT_EQ(Caption(panel), "Tessel - Station 1 Radio 1 (Disconnected)");
    EXPECT_EQ(Pixel(panel, Upper(0, 0)), Pixel(panel, kBackground));   // the buttons are gone
    ASSERT_TRUE(listener.Listen(port));
    {
        KeyboardTurn turn;
        CloseMessageBox();
        const std::string server = WaitForNamed(tessel->Pid(), "Server Information");
        ASSERT_FALSE(server.empty()) << tessel->Output();
        Keys(server, "Return");
    }
    peer = listener.Accept(kWaitMs);
    ASSERT_NE(peer, nullptr) << tessel->Output();
    pending.clear();
    EXPECT_EQ(NextMessage(*peer, pending), Hello(9));
    EXPECT_TRUE(CaptionBecomes(panel, "Tessel - Station 1 Radio 1"));
}

// The real server on the example station, without its switch box (demo mode), with a layout of
// Tessel's size: antennas 8 and 9 on the first two rows for 20 m.
TEST_F(TesselProgram, AgainstTheServer) {
    const int port = testkit::FreeTcpPort();
    std::string station = testkit::ReadFile(testkit::SourcePath("examples/station.zevo"));
    ASSERT_FALSE(station.empty());
    ASSERT_TRUE(testkit::ReplaceOnce(station, "\"TCPPort\": 12059", "\"TCPPort\": " + std::to_string(port)));
    ASSERT_TRUE(testkit::ReplaceOnce(station, "\"UDPPort\": 12060",
                                     "\"UDPPort\": " + std::to_string(testkit::FreeUdpPort())));
    ASSERT_TRUE(testkit::ReplaceOnce(
        station,
        ",\n  \"Switches\": [{\"ID\": 1, \"Type\": \"ZEVO\", \"Transport\": \"TCP\", \"Address\": "
        "\"127.0.0.1\", \"TCPPort\": 28050}]",
        ""));
    ASSERT_TRUE(testkit::ReplaceOnce(
        station, "\"Layout\": [",
        "\"Layout\": [{\"Rows\": 5, \"Columns\": 3, \"Matrix\": [{\"LowerFrequency\": 14000, "
        "\"UpperFrequency\": 14350, \"Buttons\": [{\"Row\": 0, \"Column\": 0, \"Type\": \"Antenna\", "
        "\"ID\": 8}, {\"Row\": 1, \"Column\": 0, \"Type\": \"Antenna\", \"ID\": 9}]}]},"));
    const std::string config = dir.Write("station.zevo", station);
    dir.Write("run/.keep", "");
    std::vector<std::string> env = Env();
    env.push_back("XDG_RUNTIME_DIR=" + dir.File("run"));
    auto server = Process::Start("zevo-server", {config}, env, dir.Path());
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->WaitForOutput("D E M O   M O D E", kWaitMs)) << server->Output();

    WriteIni(port);
    StartTessel();
    FindPanel("Tessel - Station 1 Radio 1");
    {
        // The radio's frequency, typed into Tessel's Frequency dialog.
        KeyboardTurn turn;
        MenuCommand("Down Down Return");
        const std::string frequency = WaitForNamed(tessel->Pid(), "Frequency");
        ASSERT_FALSE(frequency.empty()) << tessel->Output();
        Keys(frequency, "1 4 0 2 5 Return");
    }
    ASSERT_TRUE(CaptionBecomes(panel, "[14000-14350] Tessel - Station 1 Radio 1"))
        << Caption(panel) << "\n" << tessel->Output() << "\n--- server ---\n" << server->Output();
    // Antenna 9 is not selected yet; a click selects it, and the server's State marks it.
    ASSERT_TRUE(testkit::WaitUntil([&] { return Pixel(panel, Upper(1, 0)) == kAvailable; }, kWaitMs))
        << Pixel(panel, Upper(1, 0));
    EXPECT_NE(Pixel(panel, TopBar(1, 0)), kSelected);
    {
        KeyboardTurn turn;
        Click(panel, Upper(1, 0));
    }
    EXPECT_TRUE(PixelBecomes(panel, TopBar(1, 0), kSelected)) << server->Output();
    EXPECT_TRUE(PixelBecomes(panel, BottomBar(1, 0), kSelected));
    EXPECT_EQ(tessel->Output().find("Got sequence number"), std::string::npos) << tessel->Output();
}

}  // namespace
