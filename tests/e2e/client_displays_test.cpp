// The client's antenna display and rotator display as other programs reach them: the real
// zevo-client on a private session bus against a fake server; window messages sent and posted
// with gdbus as another program would, answered from what the server sent, and the messages
// they make the client send to the server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;
using testkit::TcpConn;
using testkit::TcpListener;

constexpr int kWaitMs = 10000;
constexpr unsigned kWmApp = 0x8000;

std::string Settings(int port) {
    return "[configurable]\n"
           "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
           std::to_string(port) +
           "\n[configurable/1]\nid=2\ntype=5\nname=Antennas\nselectantennas=1\n"
           "[configurable/1/0]\nstation=1\nradio=1\nlabel=Run\nmaxantennas=5\n"
           "[configurable/1/1]\nstation=1\nradio=2\nlabel=Mult\nmaxantennas=1\n"
           "[configurable/2]\nid=3\ntype=7\nname=Beam\nrotatorselection=0\ncompassnumber=2\n"
           "buttons=0\nselectionbuttons=0\ndigital=1\n"
           "[configurable/3]\nid=4\ntype=7\nname=Entry\nrotatorselection=0\ncompass=0\n"
           "buttons=0\nselectionbuttons=0\ndigital=1\ndigitalallowinput=1\n";
}

std::string Envelope(const std::string& name, const std::string& parameters) {
    return "{\"Message\" : \"" + name + "\", \"Sequence\" : 1, \"Version\" : 1, \"Parameters\" : {" +
           parameters + "}}";
}

class DisplaysOverTheBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        bus = Process::Start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_NE(bus, nullptr);
        ASSERT_TRUE(bus->WaitForOutput("\n", kWaitMs)) << bus->Output();
        address = bus->Output().substr(0, bus->Output().find('\n'));
        ASSERT_TRUE(listener.Listen());
        dir.Write("cfg/tolv_zc.ini", Settings(listener.Port()));
        client = Process::Start("zevo-client", {"--verbose"},
                                {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg"),
                                 "DBUS_SESSION_BUS_ADDRESS=" + address});
        ASSERT_NE(client, nullptr);
        conn = listener.Accept(kWaitMs);
        ASSERT_NE(conn, nullptr) << client->Output();
        ASSERT_TRUE(conn->ReadUntil("\"Hello\"", kWaitMs)) << client->Output();
        ASSERT_TRUE(conn->ReadUntil("    }}", kWaitMs));
        conn->Take();
    }

    // gdbus on the private bus; its answer ("(2,)") or "" on failure.
    std::string Call(int window, const std::string& method, unsigned message, unsigned wParam,
                     int lParam) {
        return testkit::Shell("env DBUS_SESSION_BUS_ADDRESS='" + address +
                              "' gdbus call --session --dest org.zevo.Client --object-path "
                              "/org/zevo/Client/window/" + std::to_string(window) +
                              " --method org.zevo.Window." + method + " " +
                              std::to_string(message) + " " + std::to_string(wParam) + " " +
                              std::to_string(lParam));
    }
    std::string Send(int window, unsigned message, unsigned wParam, int lParam) {
        return Call(window, "SendMessage", message, wParam, lParam);
    }
    // Asks until the answer is the wanted one (the server's messages may still be on their way).
    bool Answers(int window, unsigned message, unsigned wParam, int lParam, const std::string& want) {
        return testkit::WaitUntil([&] { return Send(window, message, wParam, lParam) == want; },
                                  kWaitMs);
    }

    testkit::TempDir dir;
    std::unique_ptr<Process> bus;
    std::string address;
    TcpListener listener;
    std::unique_ptr<Process> client;
    std::unique_ptr<TcpConn> conn;
};

TEST_F(DisplaysOverTheBus, TheAntennaDisplayAnswersAndSelects) {
    ASSERT_TRUE(conn->Send(Envelope(
        "Configuration",
        "\"Station\" : 1, \"Radio\" : 1, \"LowerFrequency\" : 14000, \"UpperFrequency\" : 14350, "
        "\"Antennas\" : [{\"Antenna\" : 31, \"LongName\" : \"Yagi\", \"Row\" : 0, \"Column\" : 2},"
        " {\"Antenna\" : 12, \"LongName\" : \"Dipole\", \"Row\" : 0, \"Column\" : 0},"
        " {\"Antenna\" : 7, \"LongName\" : \"Vertical\", \"Row\" : 0, \"Column\" : 1}]")));
    ASSERT_TRUE(Answers(2, kWmApp + 1, 6, 0, "(3,)"))
        << Send(2, kWmApp + 1, 6, 0) << "\n" << client->Output();
    EXPECT_EQ(Send(2, kWmApp + 1, 0, 0), "(2,)");
    EXPECT_EQ(Send(2, kWmApp + 1, 3, 0), "(14000,)");
    EXPECT_EQ(Send(2, kWmApp + 1, 5, 1), "(1,)");
    EXPECT_EQ(Send(2, kWmApp + 1, 3, 1), "(0,)");   // no configuration for the second section
    EXPECT_EQ(Send(2, kWmApp + 2, 0, 1), "(7,)");   // sorted by column
    EXPECT_EQ(Send(2, kWmApp + 2, 0, 3), "(-2,)");
    EXPECT_EQ(Send(2, kWmApp + 1, 0, 2), "(-1,)");
    EXPECT_TRUE(client->WaitForOutput("Invalid section number in SendMessage to display \"Antennas\"",
                                      kWaitMs));
    EXPECT_EQ(testkit::Shell("env DBUS_SESSION_BUS_ADDRESS='" + address +
                             "' gdbus call --session --dest org.zevo.Client --object-path "
                             "/org/zevo/Client/window/2 --method org.freedesktop.DBus.Properties.Get "
                             "org.zevo.Window Title"),
              "(<'Antennas'>,)");

    EXPECT_EQ(Call(2, "PostMessage", kWmApp + 3, 0, 2), "()");
    ASSERT_TRUE(conn->ReadUntil("\"RX\" : 99", kWaitMs)) << client->Output();
    const std::string antenna = conn->Take();
    EXPECT_NE(antenna.find("{\"TX\" : 2, \"Antenna\" : 31 }"), std::string::npos) << antenna;
    EXPECT_EQ(Call(2, "PostMessage", kWmApp + 4, 0, 17), "()");
    ASSERT_TRUE(conn->ReadUntil("\"Function\" : 17, \"State\" : 1", kWaitMs)) << conn->Received();
}

TEST_F(DisplaysOverTheBus, TheRotatorDisplayAnswersAndTurns) {
    ASSERT_TRUE(conn->Send(Envelope(
        "Rotators", "\"Rotators\" : [{\"Rotator\" : 9, \"ShortName\" : \"B\", \"LongName\" : "
                    "\"Back\", \"HasStop\" : false}, {\"Rotator\" : 5, \"ShortName\" : \"T\", "
                    "\"LongName\" : \"Tower\", \"HasStop\" : true}]")));
    ASSERT_TRUE(conn->Send(Envelope(
        "Rotation", "\"Rotator\" : 5, \"CCWLimit\" : 180, \"Rotation\" : 360, \"Position\" : 303")));
    ASSERT_TRUE(Answers(3, kWmApp + 1, 1, 0, "(123,)")) << client->Output();
    EXPECT_EQ(Send(3, kWmApp + 1, 0, 0), "(2,)");
    EXPECT_EQ(Send(3, kWmApp + 1, 1, 1), "(-2,)");   // rotator 9 has not reported
    EXPECT_EQ(Send(3, kWmApp + 1, 1, 3), "(-2,)");   // nothing shown there
    EXPECT_EQ(Send(3, kWmApp + 1, 1, 4), "(-1,)");
    EXPECT_TRUE(client->WaitForOutput("Invalid rotator number in SendMessage to rotator \"Beam\"",
                                      kWaitMs));
    EXPECT_EQ(Send(3, kWmApp + 1, 7, 0), "(-1,)");

    // A stop reaches only the rotator that has one; a heading reaches both.
    EXPECT_EQ(Call(3, "PostMessage", kWmApp + 2, 2147483647u, 0), "()");
    ASSERT_TRUE(conn->ReadUntil("\"Stop\" : true", kWaitMs)) << client->Output();
    EXPECT_EQ(Call(3, "PostMessage", kWmApp + 2, 45, 0), "()");
    ASSERT_TRUE(conn->ReadUntil("\"Rotator\" : 9, \"Direction\" : 45", kWaitMs)) << conn->Received();
    const std::string sent = conn->Take();
    EXPECT_NE(sent.find("\"Rotator\" : 5, \"Stop\" : true"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("\"Rotator\" : 9, \"Stop\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"Rotator\" : 5, \"Direction\" : 45"), std::string::npos) << sent;

    // Losing the server: nothing is known any more.
    conn->Close();
    ASSERT_TRUE(Answers(3, kWmApp + 1, 1, 0, "(-2,)")) << client->Output();
}

TEST_F(DisplaysOverTheBus, AHeadingBeingTypedIsNotOverwrittenByPositionReports) {
    ASSERT_TRUE(conn->Send(Envelope(
        "Rotators", "\"Rotators\" : [{\"Rotator\" : 5, \"ShortName\" : \"T\", \"LongName\" : "
                    "\"Tower\", \"HasStop\" : true}]")));
    auto position = [&](int degrees) {
        return conn->Send(Envelope("Rotation", "\"Rotator\" : 5, \"CCWLimit\" : 0, \"Rotation\" : "
                                               "360, \"Position\" : " + std::to_string(degrees)));
    };
    ASSERT_TRUE(position(123));
    ASSERT_TRUE(Answers(4, kWmApp + 1, 1, 0, "(123,)")) << client->Output();
    const std::string window = testkit::WaitForWindow(client->Pid(), kWaitMs, "Entry");
    ASSERT_FALSE(window.empty()) << client->Output();
    conn->Take();
    testkit::KeyboardTurn turn;
    // What the entry holds, read back as the selection that Ctrl+A makes in it. The keyboard
    // goes to the window first: a window that came up meanwhile (another test's) may have
    // taken it, and then the keys went there.
    auto entry = [&] {
        testkit::Keys(window, "ctrl+a");
        return testkit::PrimarySelection();
    };
    // The operator types a heading into the entry (again, when the keys went elsewhere: on a
    // display where windows keep coming up that can take a few rounds)...
    std::string shown;
    ASSERT_TRUE(testkit::WaitUntil(
        [&] {
            testkit::Keys(window, "ctrl+a 4 5");
            return (shown = entry()) == "45";
        },
        3 * kWaitMs))
        << shown;
    // ...while the rotator turns: the reports leave the typed heading alone...
    for (int degrees : {130, 140, 150}) {
        ASSERT_TRUE(position(degrees));
        ASSERT_TRUE(Answers(4, kWmApp + 1, 1, 0, "(" + std::to_string(degrees) + ",)"));
    }
    EXPECT_TRUE(testkit::WaitUntil([&] { return (shown = entry()) == "45" || shown == "150"; },
                                   kWaitMs));
    EXPECT_EQ(shown, "45");
    // ...and Enter turns it to the typed heading.
    ASSERT_TRUE(testkit::WaitUntil(
        [&] {
            testkit::Keys(window, "Return");
            return conn->ReadUntil("\"Direction\"", 1000);
        },
        kWaitMs))
        << client->Output();
    conn->ReadUntil("}", 500);
    const std::string sent = conn->Take();
    EXPECT_NE(sent.find("\"Rotator\" : 5, \"Direction\" : 45 "), std::string::npos) << sent;
}

}  // namespace
