// ZEVO Client following logging programs on loopback: N1MM Logger's and Win-Test's datagrams
// reach a fake server as "Radio" and "Logger" messages, and the client's windows follow a
// Win-Test-like window that is minimised and restored, and an N1MM Logger under Wine (whose
// entry window handle names no X11 window) is found in the window activated after the client's
// own. The client runs an antenna selector that
// follows the logger, so that the logger's radios are announced to the server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::TcpConn;

constexpr int kWaitMs = 10000;

// The Win-Test datagram of a text: the text, its checksum byte (top bit set) and a NUL.
std::string WinTest(const std::string& text) { return text + "\xC7" + std::string(1, '\0'); }

class ClientLoggers : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(listener.Listen());
        ASSERT_TRUE(peer.Bind());
    }
    // Starts the client with the server connection, the interface's group and a selector that
    // follows the logger; accepts its connection and reads the Hello.
    void Start(const std::string& interfaceGroup) {
        dir.Write("cfg/tolv_zc.ini",
                  "[configurable]\n[configurable/0]\nid=1\ntype=1\nname=Server Connection\n"
                  "addr=127.0.0.1\nport=" + std::to_string(listener.Port()) + "\n" +
                      "[configurable/1]\nid=2\n" + interfaceGroup +
                      "[configurable/2]\nid=3\ntype=6\nname=Selector\nshowfocus=1\nrows=4\n"
                      "columns=6\n");
        // No session bus: nothing is started on the display's behalf that outlives the test.
        client = Process::Start("zevo-client", {},
                                {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg"),
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.File("no-bus"),
                                 "NO_AT_BRIDGE=1"});
        ASSERT_NE(client, nullptr);
        server = listener.Accept(kWaitMs);
        ASSERT_NE(server, nullptr) << client->Output();
        ASSERT_TRUE(server->ReadUntil("\"Hello\"", kWaitMs)) << client->Output();
        ASSERT_TRUE(server->ReadUntil("    }}", kWaitMs));
        server->Take();
    }
    // Sends a datagram to the client and waits until the server has read text.
    bool SendAndExpect(int port, const std::string& datagram, const std::string& text) {
        return peer.SendTo(port, datagram) && server->ReadUntil(text, kWaitMs);
    }

    // A visible window whose title matches the pattern, waited for (xmessage names no process
    // on its window); "" when none came.
    static std::string WindowNamed(const std::string& pattern) {
        std::string id;
        testkit::WaitUntil([&] {
            id = testkit::Shell("xdotool search --onlyvisible --name '" + pattern + "' | tail -1");
            return !id.empty();
        }, kWaitMs);
        return id;
    }
    static bool Hidden(const std::string& window) {
        return testkit::Shell("xprop -id " + window + " _NET_WM_STATE").find("HIDDEN") !=
               std::string::npos;
    }
    // The logger's window minimised hides the client's selector; restored, both show.
    void ExpectTheSelectorFollows(const std::string& logger, const std::string& selector) {
        testkit::Shell("xdotool windowminimize " + logger);
        EXPECT_TRUE(testkit::WaitUntil([&] { return Hidden(selector); }, kWaitMs)) << client->Output();
        testkit::Shell("xdotool windowactivate " + logger);
        EXPECT_TRUE(testkit::WaitUntil([&] { return !Hidden(logger) && !Hidden(selector); }, kWaitMs));
    }

    testkit::TempDir dir;
    testkit::TcpListener listener;
    testkit::UdpSocket peer;
    std::unique_ptr<Process> client;
    std::unique_ptr<TcpConn> server;
};

TEST_F(ClientLoggers, N1mmRadioInfoBecomesRadioAndLoggerMessages) {
    const int status = testkit::FreeUdpPort();
    const int rotator = testkit::FreeUdpPort();
    Start("type=2\nname=N1MM\nuse_2=1\nstatusaddress=127.0.0.1\nstatusport=" +
          std::to_string(status) + "\nrotatorport=" + std::to_string(rotator) +
          "\nsendFKeyStatus=1\n");
    ASSERT_NE(server, nullptr);
    // The radio's fields come after 1024 bytes and after a byte above 0x7F: the datagram is
    // read whole, one byte one character.
    const std::string longInfo =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RadioInfo>\r\n<StationName>OH2-\xE9" +
        std::string(1200, 'X') +
        "</StationName>\r\n<RadioNr>2</RadioNr>\r\n<Freq>1402510</Freq>\r\n"
        "<TXFreq>1402510</TXFreq>\r\n<FunctionKeyCaption>CQ TEST</FunctionKeyCaption>\r\n"
        "</RadioInfo>";
    ASSERT_TRUE(SendAndExpect(status, longInfo,
                              "\"Station\" : 1, \"Radio\" : 2, \"Frequency\" : 14025 }"))
        << client->Output();
    ASSERT_TRUE(server->ReadUntil("\"Message\" : \"CQ TEST\"", kWaitMs)) << server->Received();
    server->Take();
    // The same transmit frequency and caption again: nothing; then a new frequency.
    const std::string again =
        "<RadioInfo><RadioNr>2</RadioNr><Freq>1402590</Freq><TXFreq>1402599</TXFreq>"
        "<FunctionKeyCaption>CQ TEST</FunctionKeyCaption></RadioInfo>";
    const std::string moved =
        "<RadioInfo><RadioNr>2</RadioNr><Freq>2101000</Freq><TXFreq>2101000</TXFreq>"
        "<FunctionKeyCaption>CQ TEST</FunctionKeyCaption></RadioInfo>";
    ASSERT_TRUE(peer.SendTo(status, again));
    ASSERT_TRUE(SendAndExpect(status, moved, "\"Frequency\" : 21010 }")) << client->Output();
    const std::string seen = server->Take();
    EXPECT_EQ(seen.find("14025"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("\"Logger\""), std::string::npos) << seen;
    EXPECT_TRUE(client->Running());
}

TEST_F(ClientLoggers, ClientWindowsFollowTheWinTestWindow) {
    const int port = testkit::FreeUdpPort();
    Start("type=3\nname=WT\nstation=RUN\naddress=*\nport=" + std::to_string(port) + "\n");
    ASSERT_NE(server, nullptr);
    // Listening on every address: a datagram to the loopback address arrives.
    ASSERT_TRUE(SendAndExpect(port, WinTest("STATUS: \"RUN\" 0 0 0 0 0 281250 0 0"),
                              "\"Station\" : 1, \"Radio\" : 1, \"Frequency\" : 28125 }"))
        << client->Output();

    // Windows are found by their titles (xmessage names no process on its window).
    const std::string selector = WindowNamed("^Selector$");
    ASSERT_FALSE(selector.empty()) << client->Output();
    auto winTest = Process::Start("/usr/bin/xmessage", {"-title", "WT - CQWW.wtb [RUN]", "Win-Test"});
    ASSERT_NE(winTest, nullptr);
    const std::string logger = WindowNamed("CQWW.wtb");
    ASSERT_FALSE(logger.empty());
    testkit::KeyboardTurn turn;
    ExpectTheSelectorFollows(logger, selector);
}

TEST_F(ClientLoggers, TheClientsOwnWindowNeverStandsForAWineLoggerWindow) {
    const int status = testkit::FreeUdpPort();
    const int rotator = testkit::FreeUdpPort();
    Start("type=2\nname=N1MM\nstatusaddress=127.0.0.1\nstatusport=" + std::to_string(status) +
          "\nrotatorport=" + std::to_string(rotator) + "\nminimize=1\n");
    ASSERT_NE(server, nullptr);
    const std::string selector = testkit::WaitForWindow(client->Pid(), kWaitMs, "Selector");
    ASSERT_FALSE(selector.empty()) << client->Output();
    testkit::KeyboardTurn turn;
    // The client's window is the active one when the logger names its entry window: a Windows
    // handle (7), no X11 window.
    testkit::Shell("xdotool windowactivate --sync " + selector);
    ASSERT_TRUE(testkit::WaitUntil(
        [&] { return testkit::Shell("xdotool getactivewindow") == selector; }, kWaitMs));
    ASSERT_TRUE(SendAndExpect(status,
                              "<RadioInfo><RadioNr>1</RadioNr><Freq>1402510</Freq><TXFreq>1402510"
                              "</TXFreq><FocusEntry>7</FocusEntry></RadioInfo>",
                              "\"Station\" : 1, \"Radio\" : 1, \"Frequency\" : 14025 }"))
        << client->Output();
    server->Take();
    // The operator goes into the logger's entry window.
    auto entry = Process::Start("/usr/bin/xmessage", {"-title", "14025.10 Entry Window", "N1MM"});
    ASSERT_NE(entry, nullptr);
    const std::string logger = WindowNamed("^14025.10 Entry Window$");
    ASSERT_FALSE(logger.empty());
    testkit::Shell("xdotool windowactivate --sync " + logger);
    // A rotator request goes to the radio the entry window's title names.
    EXPECT_TRUE(SendAndExpect(rotator,
                              "<N1MMRotor><rotor>Tower</rotor><goazi>270</goazi></N1MMRotor>",
                              "\"Station\" : 1, \"Radio\" : 1, \"Direction\" : 270"))
        << server->Received() << client->Output();
    // The client's windows follow the entry window, not themselves.
    ExpectTheSelectorFollows(logger, selector);
    EXPECT_TRUE(client->Running());
}

}  // namespace
