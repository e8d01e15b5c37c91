// ZEVO Client's antenna selector as other programs see it: the real client against a fake
// server on 127.0.0.1 and a private session bus, and on the whole road (the real server and the
// real Emulator, with the test on the wire between them). Window messages go in with gdbus (SendMessage
// answered at once, PostMessage handled afterwards) and come out as "Antenna" and "Function"
// messages on the wire; clicks on the window with xdotool send exactly what a press means. The
// clicks use the shared display's mouse, so the test runs alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/SwitchTap.h"
#include "tests/e2e/harness/SessionBus.h"
#include "tests/e2e/harness/TextFile.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::Shell;
using testkit::TcpConn;
using testkit::TcpListener;

constexpr int kWaitMs = 15000;
// GTK's accessibility bridge would start a bus of its own (and leave it behind) for a program
// without a session bus.
const char kNoAccessibilityBus[] = "NO_AT_BRIDGE=1";

using PrivateBus = testkit::SessionBus;

// A window moved to x, y (a free part of the screen): its id and size there (an empty id and
// no size while there is no window).
struct Placed {
    std::string id;
    int width = 0;
    int height = 0;
};
Placed Place(const std::string& id, int x, int y) {
    Placed p;
    p.id = id;
    if (id.empty()) return p;
    Shell("xdotool windowmove --sync " + id + " " + std::to_string(x) + " " + std::to_string(y));
    const std::string size = Shell("xdotool getwindowgeometry " + id +
                                   " | sed -n 's/.*Geometry: \\([0-9]*\\)x\\([0-9]*\\).*/\\1 \\2/p'");
    std::sscanf(size.c_str(), "%d %d", &p.width, &p.height);
    return p;
}

// A visible window of the process with that title, moved to 900, 700.
Placed FindAndPlace(int pid, const std::string& title) {
    return Place(testkit::WindowOf(pid, title), 900, 700);
}

std::string Message(const std::string& name, const std::string& parameters) {
    return "{\"Message\":\"" + name + "\",\"Sequence\":1,\"Version\":1,\"Parameters\":{" +
           parameters + "}}";
}

// Station 1 radio 2, 2 x 4: an additive antenna at row 0 column 0, a plain one at row 1
// column 3, a momentary function at row 0 column 3.
const std::string kConfiguration = Message(
    "Configuration",
    "\"Station\":1,\"Radio\":2,\"LowerFrequency\":14000,\"UpperFrequency\":14350,"
    "\"Antennas\":[{\"Antenna\":7,\"ShortName\":\"Yagi\",\"LongName\":\"Big Yagi\",\"Row\":0,"
    "\"Column\":0,\"Additive\":true},{\"Antenna\":8,\"ShortName\":\"Dipole\",\"LongName\":"
    "\"Low Dipole\",\"Row\":1,\"Column\":3}],"
    "\"Functions\":[{\"Function\":30,\"ShortName\":\"Tune\",\"Row\":0,\"Column\":3,"
    "\"Momentary\":true}]");

std::string State(int yagiTx, int yagiRx) {
    return Message("State",
                   "\"Station\":1,\"Radio\":2,\"TXId\":7,\"RXId\":8,\"TXLongName\":\"Big Yagi\","
                   "\"RXLongName\":\"Low Dipole\",\"Antennas\":[{\"Antenna\":7,\"TX\":" +
                       std::to_string(yagiTx) + ",\"RX\":" + std::to_string(yagiRx) +
                       "},{\"Antenna\":8,\"TX\":1,\"RX\":2}],\"Functions\":[{\"Function\":30,"
                       "\"State\":1}]");
}

// The client's settings: a selector without header or logger line (so its grid starts at the
// window's corner), another with the TX and RX buttons, and a third whose id repeats.
std::string Settings(int port) {
    const std::string selector = "type=6\nstation=1\nradio=2\nrows=2\ncolumns=4\nshowantenna=0\n"
                                 "showfrequencyintitle=1\n";
    return "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
           std::to_string(port) + "\n[configurable/1]\nid=2\nname=Grid\nshowtrbuttons=0\n" +
           selector + "x=40\ny=40\n[configurable/2]\nid=3\nname=Toggles\nshowtrbuttons=1\n" + selector +
           "x=500\ny=40\n[configurable/3]\nid=3\nname=Twin\n" + selector + "x=40\ny=400\n";
}

class SelectorE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon cannot start";
        ASSERT_TRUE(listener.Listen());
        dir.Write("cfg/tolv_zc.ini", Settings(listener.Port()));
        client = Process::Start("zevo-client", {},
                                {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg"),
                                 "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), kNoAccessibilityBus});
        ASSERT_NE(client, nullptr);
        conn = listener.Accept(kWaitMs);
        ASSERT_NE(conn, nullptr) << client->Output();
        ASSERT_TRUE(conn->ReadUntil("\"Hello\"", kWaitMs));
        ASSERT_TRUE(conn->Send(kConfiguration + State(2, 1)));
        ASSERT_TRUE(testkit::WaitUntil([&] { return Call("2", 32770, 3, 3) == "(30,)"; }, kWaitMs))
            << client->Output() << Call("2", 32770, 3, 3);
        conn->Take();
    }
    // gdbus call on a window; its printed answer ("(404,)", "()" or an error).
    std::string Call(const std::string& window, unsigned message, unsigned wParam, int lParam,
                     const std::string& method = "SendMessage") {
        return Shell("env DBUS_SESSION_BUS_ADDRESS='" + bus.Address() +
                     "' gdbus call --session --dest org.zevo.Client --object-path "
                     "/org/zevo/Client/window/" + window + " --method org.zevo.Window." + method +
                     " -- " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                     std::to_string(lParam) + " 2>&1");
    }
    // What the client sends within a short while.
    std::string Sent(const std::string& until) {
        conn->ReadUntil(until, kWaitMs);
        return conn->Take();
    }
    // The client's window with that title (both criteria must hold).
    std::string Window(const std::string& title) {
        std::string id;
        testkit::WaitUntil([&] {
            id = Shell("xdotool search --all --onlyvisible --pid " + std::to_string(client->Pid()) +
                       " --name '^" + title + "$' | tail -1");
            return !id.empty();
        }, kWaitMs);
        return id;
    }
    // Moves a window to a free part of the screen; returns its width.
    int MoveAside(const std::string& window, int x, int y) { return Place(window, x, y).width; }
    // Clicks at a point of a window: "1" left, "3" right, "--repeat 2 1" a double click.
    void Click(const std::string& window, int x, int y, const std::string& buttons = "1") {
        testkit::Click(window, x, y, buttons);
    }

    PrivateBus bus;
    testkit::TempDir dir;
    TcpListener listener;
    std::unique_ptr<Process> client;
    std::unique_ptr<TcpConn> conn;
};

TEST_F(SelectorE2E, QueriesAnswerFromTheWindowAndCommandsReachTheServer) {
    struct Query {
        unsigned message, wParam;
        int lParam;
        const char* answer;
    };
    const Query queries[] = {
        {32769, 0, 0, "(204,)"},    {32769, 1, 0, "(1,)"},      {32769, 2, 0, "(2,)"},
        {32769, 3, 0, "(14000,)"},  {32769, 4, 0, "(14350,)"},  {32769, 9, 0, "(-1,)"},
        {32770, 0, 0, "(0,)"},      {32770, 1, 0, "(1,)"},      {32770, 2, 0, "(21,)"},
        {32770, 3, 103, "(8,)"},    {32770, 2, 10103, "(12,)"}, {32770, 0, 3, "(1,)"},
        {32770, 0, 1, "(-2,)"},     {32770, 0, -1, "(-1,)"},    {32770, 0, 204, "(-1,)"},
        {32768, 0, 0, "(0,)"},      {32771, 0, 0, "(0,)"},      {40000, 1, 2, "(0,)"},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(std::to_string(q.message) + " " + std::to_string(q.wParam) + " " +
                     std::to_string(q.lParam));
        EXPECT_EQ(Call("2", q.message, q.wParam, q.lParam), q.answer);
    }
    EXPECT_TRUE(client->WaitForOutput(
        "Invalid operation in SendMessage to 2 x 4 selector \"Grid 14000 - 14350\"", kWaitMs));
    EXPECT_TRUE(client->WaitForOutput(
        "Invalid rows or columns in SendMessage to 2 x 4 selector \"Grid 14000 - 14350\"", kWaitMs));
    // The SendMessage of WM_APP+3 above sent the exclusive select of antenna 7.
    EXPECT_NE(Sent("] } }").find("[ {\"TX\" : 2, \"Antenna\" : 7 },  {\"RX\" : 2, \"Antenna\" : 7 } ]"),
              std::string::npos);

    struct Command {
        unsigned wParam;
        int lParam;
        const char* sent;
    };
    const Command commands[] = {
        {10000, 10000, "\"Antennas\" : [ {\"TX\" : 3, \"Antenna\" : 7 },  {\"RX\" : 3, \"Antenna\" : 7 } ]"},
        {40103, 103, "\"Antennas\" : [ {\"RX\" : 2, \"Antenna\" : 8 } ]"},
        {30103, 40000, "\"Antennas\" : [ {\"TX\" : 1, \"Antenna\" : 8 } ]"},
        {3, 103, "\"Function\" : 30, \"State\" : 1"},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(Call("2", 32771, c.wParam, c.lParam, "PostMessage"), "()");
        EXPECT_NE(Sent(c.sent).find(c.sent), std::string::npos);
    }
    // An invalid command sends nothing and is logged.
    EXPECT_EQ(Call("2", 32771, 305, -305, "PostMessage"), "()");
    EXPECT_TRUE(client->WaitForOutput(
        "Invalid argument in PostMessage to 2 x 4 selector \"Grid 14000 - 14350\"", kWaitMs));
    EXPECT_EQ(conn->ReadSome(300), "");

    // The windows are listed with their titles; the repeated id is exported by its place.
    const std::string objects = Shell(
        "env DBUS_SESSION_BUS_ADDRESS='" + bus.Address() +
        "' gdbus call --session --dest org.zevo.Client --object-path /org/zevo/Client "
        "--method org.freedesktop.DBus.ObjectManager.GetManagedObjects");
    EXPECT_NE(objects.find("'/org/zevo/Client/window/2': {'org.zevo.Window': {'Title': "
                           "<'Grid 14000 - 14350'>}}"),
              std::string::npos)
        << objects;
    EXPECT_NE(objects.find("'/org/zevo/Client/window/i3'"), std::string::npos) << objects;
    EXPECT_TRUE(client->WaitForOutput(
        "Window id 3 is negative or repeated: its window messages go to /org/zevo/Client/window/i3",
        kWaitMs));
}

TEST_F(SelectorE2E, ClicksSendWhatAPressMeans) {
    const std::string grid = Window("Grid 14000 - 14350");
    ASSERT_FALSE(grid.empty()) << client->Output();
    const int gridWidth = MoveAside(grid, 900, 100);
    ASSERT_GT(gridWidth, 0);
    // Cells are 75 x 23 with 10 pixels between them, 5 pixels from the window's top; the grid
    // (4 x 75 + 3 x 10 wide) is centred.
    const int left = (gridWidth - 340) / 2;
    auto cell = [&](int row, int column) {
        return std::pair{left + column * 85 + 37, 5 + row * 33 + 11};
    };
    auto [yagiX, yagiY] = cell(0, 0);
    Click(grid, yagiX, yagiY);   // additive, TX selected, RX available: remove both
    EXPECT_NE(Sent("] } }").find("[ {\"TX\" : 4, \"Antenna\" : 7 },  {\"RX\" : 4, \"Antenna\" : 7 } ]"),
              std::string::npos);
    auto [dipoleX, dipoleY] = cell(1, 3);
    Click(grid, dipoleX, dipoleY, "3");   // right press: exclusive
    EXPECT_NE(Sent("] } }").find("[ {\"TX\" : 2, \"Antenna\" : 8 },  {\"RX\" : 2, \"Antenna\" : 8 } ]"),
              std::string::npos);
    auto [tuneX, tuneY] = cell(0, 3);
    Click(grid, tuneX, tuneY);   // a momentary function that is available: on
    EXPECT_NE(Sent("} }").find("\"Function\" : 30, \"State\" : 1"), std::string::npos);

    // The server's next state recolours the buttons.
    ASSERT_TRUE(conn->Send(State(1, 0)));
    EXPECT_TRUE(testkit::WaitUntil([&] { return Call("2", 32770, 2, 0) == "(10,)"; }, kWaitMs));

    // The RX toggle restricts the next press to receive, then goes off again.
    const std::string toggles = Window("Toggles 14000 - 14350");
    ASSERT_FALSE(toggles.empty());
    const int width = MoveAside(toggles, 900, 400);
    ASSERT_EQ(width, gridWidth);
    Click(toggles, width - 5 - 37, 5 + 11);   // RX, the header's last button
    Click(toggles, dipoleX, 33 + dipoleY);    // the grid starts below the header
    EXPECT_NE(Sent("] } }").find("[ {\"RX\" : 1, \"Antenna\" : 8 } ]"), std::string::npos);
    Click(toggles, width - 5 - 85 - 37, 5 + 11);   // TX
    Click(toggles, dipoleX, 33 + dipoleY);
    EXPECT_NE(Sent("] } }").find("[ {\"TX\" : 1, \"Antenna\" : 8 } ]"), std::string::npos);
}

TEST_F(SelectorE2E, AHeldMousePressIsOnePress) {
    const std::string grid = Window("Grid 14000 - 14350");
    ASSERT_FALSE(grid.empty()) << client->Output();
    const int gridWidth = MoveAside(grid, 900, 100);
    ASSERT_GT(gridWidth, 0);
    // The additive Yagi (TX selected, RX available), held down for over a second: the press
    // removes it for both, and holding it sends nothing more (a touch-and-hold would send an
    // exclusive selection, as a right press does).
    const int x = (gridWidth - 340) / 2 + 37, y = 5 + 11;
    testkit::AtPoint(grid, x, y, "mousedown 1 sleep 1.5 mouseup 1");
    conn->ReadUntil("\"Antenna\" : 7 } ]", kWaitMs);
    testkit::WaitUntil([] { return false; }, 1000);   // anything more the hold would send
    conn->ReadSome(100);
    const std::string sent = conn->Take();
    EXPECT_NE(sent.find("[ {\"TX\" : 4, \"Antenna\" : 7 },  {\"RX\" : 4, \"Antenna\" : 7 } ]"),
              std::string::npos) << sent;
    int messages = 0;
    for (size_t at = sent.find("\"Message\""); at != std::string::npos;
         at = sent.find("\"Message\"", at + 1)) {
        ++messages;
    }
    EXPECT_EQ(messages, 1) << sent;
}

TEST_F(SelectorE2E, FreezeWindowsAndNoMouseFocusKeepWindowsAndTheServerConnection) {
    const std::string main = testkit::WaitForWindow(client->Pid(), kWaitMs, "ZEVO Client");
    const std::string toggles = Window("Toggles 14000 - 14350");
    const std::string twin = Window("Twin 14000 - 14350");
    ASSERT_FALSE(main.empty() || toggles.empty() || twin.empty()) << client->Output();
    // The operator moves one window and closes another since the settings were written.
    MoveAside(toggles, 700, 500);
    const std::string moved = testkit::ScreenPosition(toggles);
    ASSERT_FALSE(moved.empty());
    {
        testkit::KeyboardTurn turn;
        testkit::Keys(twin, "alt+F4");
        EXPECT_TRUE(testkit::WaitUntil([&] { return testkit::WindowOf(client->Pid(), "Twin 14000 - 14350").empty(); },
                                       kWaitMs));
    }
    auto unchanged = [&](const char* step) {
        SCOPED_TRACE(step);
        // No new connection, the old one still open, the closed window still closed, the
        // moved one where the operator put it.
        EXPECT_EQ(listener.Accept(1500), nullptr) << client->Output();
        conn->ReadSome(100);
        EXPECT_FALSE(conn->PeerClosed()) << client->Output();
        EXPECT_TRUE(testkit::WindowOf(client->Pid(), "Twin 14000 - 14350").empty());
        EXPECT_EQ(testkit::ScreenPosition(toggles), moved);
        EXPECT_EQ(client->CountOutput("Connected to"), 1) << client->Output();
    };
    {
        testkit::KeyboardTurn turn;
        testkit::Keys(main, "alt+s w");   // Set > Freeze Windows
        testkit::WaitUntil([] { return false; }, 300);
    }
    unchanged("Freeze Windows");
    // Frozen where it was when the setting went on: a move is undone.
    Shell("xdotool windowmove --sync " + toggles + " 200 300");
    EXPECT_TRUE(testkit::WaitUntil([&] { return testkit::ScreenPosition(toggles) == moved; }, kWaitMs))
        << testkit::ScreenPosition(toggles) << " " << moved;
    {
        testkit::KeyboardTurn turn;
        testkit::Keys(main, "alt+s n");   // Set > No Mouse Focus
        testkit::WaitUntil([] { return false; }, 300);
    }
    unchanged("No Mouse Focus");
    EXPECT_NE(Shell("xprop -id " + toggles + " WM_HINTS").find("accepts input or input focus: False"),
              std::string::npos) << Shell("xprop -id " + toggles + " WM_HINTS");
}

TEST(SelectorBus, ASecondClientServesUnderItsUniqueNameTakesTheNameOverAndNoBusIsOneLine) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    PrivateBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon cannot start";
    testkit::TempDir one, two, none;
    for (auto* dir : {&one, &two, &none}) {
        dir->Write("cfg/tolv_zc.ini", "[configurable/0]\nid=1\ntype=1\nname=Net\naddr=127.0.0.1\n"
                                      "port=1\n[configurable/1]\nid=2\ntype=6\nname=Sel\n");
    }
    auto env = [&](testkit::TempDir& dir, const std::string& address) {
        return std::vector<std::string>{"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg"),
                                        "XDG_RUNTIME_DIR=" + dir.Path(),
                                        "DBUS_SESSION_BUS_ADDRESS=" + address, kNoAccessibilityBus};
    };
    // The selector's window answers message WM_APP + 1 with 404.
    const auto answers = [&] {
        return bus.Call("/org/zevo/Client/window/2", "org.zevo.Window.SendMessage", "32769 0 0") ==
               "(404,)";
    };
    auto first = Process::Start("zevo-client", {}, env(one, bus.Address()));
    ASSERT_TRUE(testkit::WaitUntil(answers, kWaitMs)) << first->Output();
    auto second = Process::Start("zevo-client", {}, env(two, bus.Address()));
    EXPECT_TRUE(second->WaitForOutput("Another client owns org.zevo.Client on the session bus", kWaitMs))
        << second->Output();
    // The first client ends: the second takes the name over, and scripts reach its windows.
    first->Stop();
    EXPECT_TRUE(second->WaitForOutput("This client now owns org.zevo.Client on the session bus",
                                      kWaitMs))
        << second->Output();
    EXPECT_TRUE(testkit::WaitUntil(answers, kWaitMs)) << second->Output();
    auto alone = Process::Start("zevo-client", {}, env(none, ""));
    EXPECT_TRUE(alone->WaitForOutput("No session bus: window messages are not available", kWaitMs))
        << alone->Output();
    EXPECT_TRUE(testkit::WaitForWindow(alone->Pid(), kWaitMs, "Sel").size() > 0);
}

// The whole road: a click on the selector makes the server switch the Emulator's relays, and
// the selector shows the new selection from the server's "State".
TEST(SelectorRoad, AClickSwitchesTheBoxAndComesBackAsState) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    PrivateBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon cannot start";
    testkit::TempDir home;
    testkit::SwitchTap tap;
    ASSERT_TRUE(tap.Listen());
    const int emulatorPort = testkit::FreeTcpPort(), serverPort = testkit::FreeTcpPort();
    const int udpPort = testkit::FreeUdpPort();
    const std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("cfg"),
                                          "XDG_RUNTIME_DIR=" + home.Path(),
                                          "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(),
                                          kNoAccessibilityBus};
    auto emulator = Process::Start("zevo-emulator", {"--start", "tcp:" + std::to_string(emulatorPort)}, env);
    // Two 20 m antennas for station 1 radio 1: the Yagi on relays 1 and 2, the dipole on 5.
    const std::string station = home.Write("station.zevo", R"({
  "TCPPort": )" + std::to_string(serverPort) + R"(,
  "UDPPort": )" + std::to_string(udpPort) + R"(,
  "UseN1MMLogger": true,
  "StartZEVORotator": false,
  "Antennas": [
    {"ID": 1, "ShortName": "Yagi", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
      "Stations": [{"Station": 1, "Radio": 1, "Relays": [1, 2]}]}]},
    {"ID": 2, "ShortName": "Dipole", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
      "Stations": [{"Station": 1, "Radio": 1, "Relays": [5]}]}]}
  ],
  "Layout": [{"Rows": 1, "Columns": 2, "Matrix": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
    "Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1},
                {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2}]}]}],
  "Radios": [{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}]}],
  "Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" +
                                                         std::to_string(tap.Port()) + R"(}],
  "N1MMLogger": [{"Address": "127.0.0.1", "Station": 1}]
}
)");
    auto server = Process::Start("zevo-server", {station}, env, home.Path());
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(tap.Attach(emulatorPort, kWaitMs)) << server->Output();
    // Forwards the wire until the condition holds, for up to kWaitMs.
    auto pumpUntil = [&](const std::function<bool()>& cond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < end) {
            if (cond()) return true;
            if (!tap.Pump(20)) return false;
        }
        return cond();
    };
    ASSERT_TRUE(pumpUntil([&] { return server->CountOutput("is operational") > 0; })) << server->Output();

    home.Write("cfg/tolv_zc.ini",
               "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
                   std::to_string(serverPort) +
                   "\n[configurable/1]\nid=2\ntype=6\nname=Road\nstation=1\nradio=1\nrows=1\n"
                   "columns=2\nshowantenna=1\nshowfrequencyintitle=1\n");
    auto client = Process::Start("zevo-client", {}, env);
    ASSERT_NE(client, nullptr);
    // N1MM Logger puts the radio on 20 m; the server lays out its two antennas for the client.
    testkit::UdpSocket logger;
    ASSERT_TRUE(logger.Bind());
    auto query = [&](unsigned wParam, int lParam) {
        return Shell("env DBUS_SESSION_BUS_ADDRESS='" + bus.Address() +
                     "' gdbus call --session --dest org.zevo.Client --object-path "
                     "/org/zevo/Client/window/2 --method org.zevo.Window.SendMessage -- 32770 " +
                     std::to_string(wParam) + " " + std::to_string(lParam));
    };
    ASSERT_TRUE(pumpUntil([&] {
        logger.SendTo(udpPort, "<RadioInfo><RadioNr>1</RadioNr><Freq>1402500</Freq></RadioInfo>");
        return query(3, 0) == "(1,)" || query(3, 0) == "(2,)";
    })) << client->Output() << server->Output();
    // The cell of the antenna that is not selected yet, and its relays.
    constexpr uint64_t kYagi = (uint64_t(1) << 1) | (uint64_t(1) << 2), kDipole = uint64_t(1) << 5;
    ASSERT_TRUE(pumpUntil([&] { return query(2, 0) == "(22,)" || query(2, 1) == "(22,)"; }));
    const int other = query(2, 0) == "(22,)" ? 1 : 0;
    const bool toDipole = query(3, other) == "(2,)";
    EXPECT_EQ(tap.RelaysOnceSettled(toDipole ? kYagi : kDipole, kWaitMs), toDipole ? kYagi : kDipole);

    Placed window;
    ASSERT_TRUE(pumpUntil([&] {
        window = FindAndPlace(client->Pid(), "Road 14000 - 14350");
        return !window.id.empty();
    }));
    ASSERT_GT(window.width, 0);
    // One row of two buttons, centred, 5 pixels above the window's bottom edge; a right press
    // selects exclusively, for receive too, which is what the box switches while receiving.
    const int x = (window.width - 160) / 2 + other * 85 + 37;
    testkit::Click(window.id, x, window.height - 5 - 11, "3");
    EXPECT_TRUE(pumpUntil([&] { return query(2, other) == "(22,)"; })) << server->Output();
    EXPECT_EQ(tap.RelaysOnceSettled(toDipole ? kDipole : kYagi, kWaitMs), toDipole ? kDipole : kYagi)
        << tap.Commands();
}

// The example station: station 1 radio 1 on 14025 shows every 20 m antenna it is not on as
// available for transmitting only (none of them has a fast transition to another). A plain
// click on one moves the radio onto it, both ways, and the buttons show it.
TEST(SelectorRoad, APlainClickOnTheExampleStationSelectsTheClickedAntenna) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    PrivateBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon cannot start";
    testkit::TempDir home;
    const int serverPort = testkit::FreeTcpPort();
    std::string text = testkit::ReadFile(testkit::SourcePath("examples/station.zevo"));
    ASSERT_TRUE(testkit::ReplaceOnce(text, "\"TCPPort\": 12059", "\"TCPPort\": " + std::to_string(serverPort)));
    ASSERT_TRUE(testkit::ReplaceOnce(text, "\"UDPPort\": 12060",
                                     "\"UDPPort\": " + std::to_string(testkit::FreeUdpPort())));
    // Demo mode: no switch box.
    const auto switches = text.find(",\n  \"Switches\"");
    ASSERT_NE(switches, std::string::npos);
    text.erase(switches, text.find('\n', switches + 2) - switches);
    const std::string station = home.Write("station.zevo", text);
    const std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("cfg"),
                                          "XDG_RUNTIME_DIR=" + home.Path(),
                                          "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), kNoAccessibilityBus};
    auto server = Process::Start("zevo-server", {station}, env, home.Path());
    ASSERT_NE(server, nullptr);

    // The logging program's part: radio 1 of station 1 goes to 14025.
    TcpConn logger;
    ASSERT_TRUE(logger.Connect(serverPort, kWaitMs)) << server->Output();
    ASSERT_TRUE(logger.Send(Message("Hello", "\"Protocol\":\"PLIX\",\"Name\":\"log\","
                                             "\"Radios\":[{\"Station\":1,\"Radio\":1}]")));
    ASSERT_TRUE(logger.Send(
        "{\"Message\":\"Radio\",\"Sequence\":2,\"Version\":1,\"Parameters\":{\"Station\":1,\"Radio\":1,"
        "\"Frequency\":14025}}"));
    ASSERT_TRUE(server->WaitForOutput("Station 1 Radio 1 - TX ", kWaitMs)) << server->Output();

    home.Write("cfg/tolv_zc.ini", "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
                                      std::to_string(serverPort) +
                                      "\n[configurable/1]\nid=2\ntype=6\nname=Example\nstation=1\nradio=1\nrows=3\n"
                                      "showtrbuttons=0\n"
                                      "columns=5\nshowantenna=0\nshowfrequencyintitle=1\n");
    auto client = Process::Start("zevo-client", {}, env);
    ASSERT_NE(client, nullptr);
    auto query = [&](unsigned operation, int position) {
        return bus.Call("/org/zevo/Client/window/2", "org.zevo.Window.SendMessage",
                        "32770 " + std::to_string(operation) + " " + std::to_string(position));
    };
    // The 20 m row: Stack, Upper, Lower, TH6, Dipole; the radio is on one of them.
    int selected = -1;
    ASSERT_TRUE(testkit::WaitUntil([&] {
        for (int column = 0; column < 5; ++column)
            if (query(2, column) == "(22,)") selected = column;
        return selected >= 0;
    }, kWaitMs)) << client->Output() << server->Output();
    // An antenna shown available for transmitting, not for receiving.
    int target = -1;
    for (int column = 0; column < 5 && target < 0; ++column)
        if (query(2, column) == "(10,)") target = column;
    ASSERT_GE(target, 0) << client->Output() << server->Output();
    const std::string id = query(3, target);

    Placed window;
    ASSERT_TRUE(testkit::WaitUntil([&] {
        window = FindAndPlace(client->Pid(), "Example 14000 - 14350");
        return !window.id.empty();
    }, kWaitMs));
    ASSERT_GT(window.width, 0);
    // Cells are 75 x 23 with 10 pixels between them, the grid centred and 5 pixels above the
    // window's bottom edge: a plain left click on the target's cell in the first of three rows.
    const int x = (window.width - 415) / 2 + target * 85 + 37;
    testkit::Click(window.id, x, window.height - 5 - 2 * 33 - 11, "1");
    EXPECT_TRUE(testkit::WaitUntil([&] { return query(2, target) == "(22,)"; }, kWaitMs))
        << query(2, target) << "\n" << server->Output();
    // The server moved both sides onto it.
    const std::string number = id.substr(1, id.find(',') - 1);   // "(10,)"
    EXPECT_TRUE(server->WaitForOutput("Station 1 Radio 1 - TX " + number + " RX " + number, kWaitMs))
        << server->Output();
}

}  // namespace
