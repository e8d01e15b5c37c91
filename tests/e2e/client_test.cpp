// ZEVO Client against a fake server on 127.0.0.1: connecting while the server is away, the
// Hello, delivery of messages however the stream is cut (and before the connection is seen),
// losing the server and reconnecting, unreadable input, and text that is not UTF-8. The client runs with --verbose so that its log names every message it
// hands to its windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"
#include "tests/e2e/harness/TextFile.h"

namespace {

using testkit::Process;
using testkit::TcpConn;
using testkit::TcpListener;

constexpr int kWaitMs = 10000;

// A settings file with one antenna selector (4 x 6, station 1 radio 2, with TR indication).
std::string SettingsFile(int port, const std::string& address = "127.0.0.1") {
    return "[configurable]\n"
           "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=" + address +
           "\nport=" +
           std::to_string(port) +
           "\n"
           "[configurable/1]\nid=2\ntype=6\nname=Selector\nstation=1\nradio=2\nrows=4\n"
           "columns=6\nshowtxrxstate=1\n";
}

// The Sequence of the Hello received on a connection; -1 when none arrives.
int HelloSequence(TcpConn& conn) {
    if (!conn.ReadUntil("    }}", kWaitMs)) return -1;
    const std::string text = conn.Take();
    const std::string key = "\"Sequence\" : ";
    const auto at = text.find(key);
    if (text.find("\"Message\" : \"Hello\"") == std::string::npos || at == std::string::npos) {
        return -1;
    }
    return std::atoi(text.c_str() + at + key.size());
}

class ClientE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        port = testkit::FreeTcpPort();
        dir.Write("cfg/tolv_zc.ini", SettingsFile(port));
    }
    void StartClient() {
        client = Process::Start("zevo-client", {"--verbose"},
                                {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg")});
        ASSERT_NE(client, nullptr);
    }
    // Listens, accepts the client's connection and reads its Hello.
    std::unique_ptr<TcpConn> AcceptWithHello(int expectedSequence) {
        auto conn = listener.Accept(kWaitMs);
        EXPECT_NE(conn, nullptr);
        if (!conn) return nullptr;
        EXPECT_EQ(HelloSequence(*conn), expectedSequence);
        return conn;
    }

    testkit::TempDir dir;
    int port = 0;
    TcpListener listener;
    std::unique_ptr<Process> client;
};

TEST_F(ClientE2E, ConnectsWhenTheServerComesAndSaysHello) {
    // The server is not there yet.
    StartClient();
    const std::string connecting = "Connecting to 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(client->WaitForOutput(connecting, kWaitMs)) << client->Output();
    ASSERT_TRUE(listener.Listen(port));
    auto conn = listener.Accept(kWaitMs);
    ASSERT_NE(conn, nullptr) << client->Output();
    ASSERT_TRUE(conn->ReadUntil("    }}", kWaitMs)) << client->Output();
    const std::string hello = conn->Take();
    EXPECT_NE(hello.find("\"Sequence\" : 1,"), std::string::npos) << hello;
    EXPECT_NE(hello.find("\"IndicateTR\" : true"), std::string::npos) << hello;
    EXPECT_NE(hello.find("{\"Station\" : 1, \"Radio\" : 2}"), std::string::npos) << hello;
    EXPECT_NE(hello.find("\"Rows\" : 4,        \"Columns\" : 6"), std::string::npos) << hello;
    EXPECT_TRUE(client->WaitForOutput("Connected to 127.0.0.1", kWaitMs));
    // Only the first of the attempts while the server was away is logged.
    EXPECT_EQ(client->CountOutput("Connecting to"), 1) << client->Output();
}

TEST_F(ClientE2E, MessagesArriveOnceEachInOrderHoweverTheStreamIsCut) {
    ASSERT_TRUE(listener.Listen(port));
    StartClient();
    auto conn = AcceptWithHello(1);
    ASSERT_NE(conn, nullptr);
    const std::string tr = R"({"Message":"TR","Sequence":1,"Version":1,"Parameters":{"Station":1,"Radio":2,"TR":2}})";
    const std::string logger = R"({"Message":"Logger","Sequence":2,"Version":1,"Parameters":{"Station":1,"Radio":2,"Message":"x"}})";
    const std::string state = R"({"Message":"State","Sequence":3,"Version":1,"Parameters":{"Station":1,"Radio":2}})";
    const std::string rotators = R"({"Message":"Rotators","Sequence":4,"Version":1,"Parameters":{"Rotators":[]}})";
    ASSERT_TRUE(conn->Send(tr + "\n" + logger + state));
    ASSERT_TRUE(client->WaitForOutput("Server message State", kWaitMs)) << client->Output();
    ASSERT_TRUE(conn->Send(rotators.substr(0, 20)));
    ASSERT_FALSE(client->WaitForOutput("Server message Rotators", 300));
    ASSERT_TRUE(conn->Send(rotators.substr(20)));
    ASSERT_TRUE(client->WaitForOutput("Server message Rotators", kWaitMs)) << client->Output();

    const std::string out = client->Output();
    const auto a = out.find("Server message TR");
    const auto b = out.find("Server message Logger");
    const auto c = out.find("Server message State");
    const auto d = out.find("Server message Rotators");
    EXPECT_TRUE(a < b && b < c && c < d) << out;
    for (const char* name : {"TR", "Logger", "State", "Rotators"}) {
        EXPECT_EQ(client->CountOutput(std::string("Server message ") + name + " "), 1) << name;
    }
}

TEST_F(ClientE2E, ServerClosingIsReportedOnceAndTheClientReconnects) {
    ASSERT_TRUE(listener.Listen(port));
    StartClient();
    auto conn = AcceptWithHello(1);
    ASSERT_NE(conn, nullptr);
    ASSERT_TRUE(client->WaitForOutput("Connected to 127.0.0.1", kWaitMs));
    conn->Close();
    ASSERT_TRUE(client->WaitForOutput("Lost connection to 127.0.0.1", kWaitMs)) << client->Output();
    EXPECT_TRUE(client->WaitForOutput("Telling 1 subscribers that the connection was lost", kWaitMs));
    auto again = AcceptWithHello(2);
    ASSERT_NE(again, nullptr) << client->Output();
    EXPECT_EQ(client->CountOutput("Lost connection to"), 1);
    EXPECT_TRUE(client->WaitForOutput("Connecting to", kWaitMs));
    // The log line comes before the Hello, but travels on another pipe.
    EXPECT_TRUE(testkit::WaitUntil(
        [&] { return client->CountOutput("Connected to 127.0.0.1") == 2; }, kWaitMs))
        << client->Output();
}

TEST_F(ClientE2E, GarbledAndUnreadableInput) {
    ASSERT_TRUE(listener.Listen(port));
    StartClient();
    auto conn = AcceptWithHello(1);
    ASSERT_NE(conn, nullptr);

    // An empty object is a message without content: logged, the connection stays.
    ASSERT_TRUE(conn->Send("{}"));
    ASSERT_TRUE(client->WaitForOutput("Got garbled message from server", kWaitMs))
        << client->Output();
    ASSERT_TRUE(conn->Send(R"({"Message":"TR","Parameters":{"TR":1}})"));
    ASSERT_TRUE(client->WaitForOutput("Server message TR", kWaitMs)) << client->Output();

    // A byte that is no JSON, then a good message in the same write: the message still arrives,
    // and the client starts a fresh connection.
    ASSERT_TRUE(conn->Send(std::string("\x01") + R"({"Message":"Logger","Parameters":{"Message":"after"}})"));
    ASSERT_TRUE(client->WaitForOutput("Server message Logger", kWaitMs)) << client->Output();
    auto again = AcceptWithHello(2);
    ASSERT_NE(again, nullptr) << client->Output();
    ASSERT_TRUE(again->Send(R"({"Message":"State","Parameters":{}})"));
    EXPECT_TRUE(client->WaitForOutput("Server message State", kWaitMs)) << client->Output();
    EXPECT_TRUE(client->Running());
}

// A server that speaks as soon as it has accepted: its bytes may reach the client before the
// client has seen its connection complete. They are handled, in order, after the Hello.
TEST_F(ClientE2E, BytesBeforeTheConnectionIsSeenAreHandledInOrder) {
    ASSERT_TRUE(listener.Listen(port));
    StartClient();
    auto conn = listener.Accept(kWaitMs);
    ASSERT_NE(conn, nullptr) << client->Output();
    ASSERT_TRUE(conn->Send(R"({"Message":"TR","Sequence":1,"Version":1,"Parameters":{"TR":1}})"
                           R"({"Message":"Logger","Sequence":2,"Version":1,"Parameters":{"Message":"x"}})"));
    ASSERT_TRUE(client->WaitForOutput("Server message Logger", kWaitMs)) << client->Output();
    const std::string out = client->Output();
    EXPECT_LT(out.find("Server message TR"), out.find("Server message Logger")) << out;
    EXPECT_EQ(HelloSequence(*conn), 1);
    EXPECT_EQ(client->CountOutput("Connected to 127.0.0.1"), 1) << out;
}

// Bytes that are no JSON, before the client has seen its connection complete: it starts a new
// connection, as it does for such bytes later on.
TEST_F(ClientE2E, UnreadableBytesBeforeTheConnectionIsSeenReconnect) {
    ASSERT_TRUE(listener.Listen(port));
    StartClient();
    auto conn = listener.Accept(kWaitMs);
    ASSERT_NE(conn, nullptr) << client->Output();
    ASSERT_TRUE(conn->Send("\x01\x02"));
    ASSERT_TRUE(client->WaitForOutput("Unreadable data from 127.0.0.1, reconnecting", kWaitMs))
        << client->Output();
    auto again = listener.Accept(kWaitMs);
    ASSERT_NE(again, nullptr) << client->Output();
    EXPECT_EQ(HelloSequence(*again), 2);
    ASSERT_TRUE(again->Send(R"({"Message":"State","Parameters":{}})"));
    EXPECT_TRUE(client->WaitForOutput("Server message State", kWaitMs)) << client->Output();
}

TEST_F(ClientE2E, AMessageThatIsNotUtf8IsSkippedWithOneLineAndTheConnectionStays) {
    ASSERT_TRUE(listener.Listen(port));
    StartClient();
    auto conn = AcceptWithHello(1);
    ASSERT_NE(conn, nullptr);
    const std::string skipped = "Invalid UTF-8 (byte 0xfc) in string, message skipped";

    // A Configuration with a Windows-1252 antenna name (0xFC is a u with umlaut there) in a
    // nested object, then a good message in the same write.
    ASSERT_TRUE(conn->Send("{\"Message\":\"Configuration\",\"Sequence\":1,\"Version\":1,"
                           "\"Parameters\":{\"Station\":1,\"Radio\":2,\"Antennas\":["
                           "{\"Antenna\":7,\"ShortName\":\"Dip\",\"LongName\":\"Dipol f\xfcr NO\"},"
                           "{\"Antenna\":8,\"ShortName\":\"Yagi\"}]}}"
                           R"({"Message":"TR","Sequence":2,"Version":1,"Parameters":{"TR":1}})"));
    ASSERT_TRUE(client->WaitForOutput("Server message TR", kWaitMs)) << client->Output();
    EXPECT_EQ(client->CountOutput(skipped), 1) << client->Output();
    EXPECT_EQ(client->CountOutput("Server message Configuration"), 0) << client->Output();

    // The connection stays: no reconnect, and the next message on it arrives.
    EXPECT_EQ(listener.Accept(1500), nullptr) << client->Output();
    ASSERT_TRUE(conn->Send(R"({"Message":"State","Sequence":3,"Version":1,"Parameters":{}})"));
    EXPECT_TRUE(client->WaitForOutput("Server message State", kWaitMs)) << client->Output();
    for (const char* line : {"Lost connection", "Unreadable data", "control character"}) {
        EXPECT_EQ(client->CountOutput(line), 0) << line << "\n" << client->Output();
    }
    EXPECT_EQ(client->CountOutput("Connected to 127.0.0.1"), 1) << client->Output();
    EXPECT_TRUE(client->Running());
}

TEST_F(ClientE2E, TheMainWindowKeepsItsPlaceAndSizeFromStartToStart) {
    // Each start is a fresh program, which learns the size of the window manager's frame only
    // when its first window is shown; with an operator window, that one is shown first.
    const std::string geometry = "[main]\nx=40\ny=50\nw=500\nh=380\n";
    const std::string network = "[configurable/0]\nid=1\ntype=1\nname=Server Connection\n"
                                "addr=127.0.0.1\nport=" + std::to_string(port) + "\n";
    for (const std::string& objects : {network, SettingsFile(port)}) {
        const bool mainOnly = objects == network;
        SCOPED_TRACE(mainOnly ? "main window only" : "with a selector");
        dir.Write("cfg/tolv_zc.ini", objects + geometry);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            StartClient();
            ASSERT_FALSE(testkit::WaitForWindow(client->Pid(), kWaitMs, "ZEVO Client").empty())
                << client->Output();
            testkit::WaitUntil([] { return false; }, 500);   // the window manager frames it
            // A service manager's stop closes the program as the Exit command does.
            EXPECT_EQ(client->Stop(5000), 0) << client->Output();
            const std::string settings = testkit::ReadFile(dir.File("cfg/tolv_zc.ini"));
            EXPECT_NE(settings.find(geometry), std::string::npos) << settings;
            EXPECT_NE(settings.find("[configurable/0]"), std::string::npos) << settings;
            // The toolkit had nothing to complain about while the main window was laid out.
            if (mainOnly) {
                EXPECT_EQ(client->CountOutput("Gtk-"), 0) << client->Output();
            }
        }
    }
}

TEST_F(ClientE2E, OperatorWindowsComeBackWhereTheyWereWithTheirSizeAndQuietly) {
    // A selector, an antenna display and a rotator display, each with a stored place and size
    // (each above the window's smallest: a display without sections keeps an inside of 200 x 60,
    // which with the frame's border is more than 200 wide).
    struct Stored {
        const char* title;
        int x, y, w, h;
    };
    const Stored windows[] = {{"Selector", 300, 200, 400, 150},
                              {"Display", 800, 300, 240, 220},
                              {"Rotator", 100, 600, 300, 350}};
    auto geometry = [](const Stored& s) {
        return "x=" + std::to_string(s.x) + "\ny=" + std::to_string(s.y) + "\nw=" +
               std::to_string(s.w) + "\nh=" + std::to_string(s.h) + "\n";
    };
    const std::string settings =
        "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
        std::to_string(port) + "\n[configurable/1]\nid=2\ntype=6\nname=Selector\nrows=2\n"
        "columns=3\n" + geometry(windows[0]) + "[configurable/2]\nid=3\ntype=5\nname=Display\n" +
        geometry(windows[1]) + "[configurable/3]\nid=4\ntype=7\nname=Rotator\n"
        "showifnorotator=1\n" + geometry(windows[2]);
    dir.Write("cfg/tolv_zc.ini", settings);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        StartClient();
        for (const Stored& s : windows) {
            SCOPED_TRACE(s.title);
            const std::string window = testkit::WaitForWindow(client->Pid(), kWaitMs, s.title);
            ASSERT_FALSE(window.empty()) << client->Output();
            // The window's inside lies at the stored place, below and right of the frame's
            // border (openbox: a few pixels beside, a title bar above).
            std::string at;
            const bool placed = testkit::WaitUntil([&] {
                at = testkit::ScreenPosition(window);
                const int x = std::atoi(at.c_str());
                const int y = std::atoi(at.c_str() + at.find(',') + 1);
                return at.find(',') != std::string::npos && x >= s.x && x <= s.x + 10 &&
                       y >= s.y && y <= s.y + 60;
            }, 3000);
            EXPECT_TRUE(placed) << at;
        }
        EXPECT_EQ(client->Stop(5000), 0) << client->Output();
        // Nor had the toolkit anything to complain about while it showed them.
        EXPECT_EQ(client->CountOutput("Gtk-"), 0) << client->Output();
        const std::string file = testkit::ReadFile(dir.File("cfg/tolv_zc.ini"));
        for (const Stored& s : windows) {
            EXPECT_NE(file.find(geometry(s)), std::string::npos) << s.title << "\n" << file;
        }
    }
}

TEST_F(ClientE2E, AMaximisedMainWindowIsKeptMaximisedOverItsNormalRectangle) {
    const std::string network = "[configurable/0]\nid=1\ntype=1\nname=Server Connection\n"
                                "addr=127.0.0.1\nport=" + std::to_string(port) + "\n";
    const std::string geometry = "[main]\nx=40\ny=50\nw=500\nh=380\niconized=0\nmaximized=1\n";
    dir.Write("cfg/tolv_zc.ini", network + geometry);
    StartClient();
    ASSERT_FALSE(testkit::WaitForWindow(client->Pid(), kWaitMs, "ZEVO Client").empty()) << client->Output();
    testkit::WaitUntil([] { return false; }, 1000);   // the window manager maximises it
    EXPECT_EQ(client->Stop(5000), 0) << client->Output();
    const std::string settings = testkit::ReadFile(dir.File("cfg/tolv_zc.ini"));
    EXPECT_NE(settings.find(geometry), std::string::npos) << settings;
}

TEST_F(ClientE2E, AHostNameIsLookedUpAndAnEmptyAddressIsRetriedQuietly) {
    // "localhost" comes from the hosts file; no name server is asked.
    dir.Write("cfg/tolv_zc.ini", SettingsFile(port, "localhost"));
    ASSERT_TRUE(listener.Listen(port));
    StartClient();
    auto conn = AcceptWithHello(1);
    ASSERT_NE(conn, nullptr) << client->Output();
    EXPECT_TRUE(client->WaitForOutput("Connected to localhost", kWaitMs));
    client.reset();

    dir.Write("cfg/tolv_zc.ini", SettingsFile(port, ""));
    StartClient();
    ASSERT_TRUE(client->WaitForOutput("Connecting to :" + std::to_string(port), kWaitMs));
    // Attempts go on every second without more lines, and the program keeps running.
    testkit::WaitUntil([] { return false; }, 2500);
    EXPECT_EQ(client->CountOutput("Connecting to"), 1) << client->Output();
    EXPECT_TRUE(client->Running());
}

}  // namespace
