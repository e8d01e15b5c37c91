// zevo-rotator as the server sees it: a TCP client on port 13020 configures rotators, turns
// and stops them, and reads the position reports; every controller is played by the test on
// a pty pair named as a COM port through ZEVO_PORTS.
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <chrono>
#include <string>
#include <thread>

using namespace testkit;

namespace {

constexpr int kPort = 13020;
constexpr int kWaitMs = 10000;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

class RotatorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under xvfb-run: zevo-rotator needs a display";
        ports = home.Path() + "/ports";
        program = Start();
        ASSERT_TRUE(program);
        ASSERT_TRUE(program->WaitForOutput("Starting ZEVO rotator", kWaitMs)) << program->Output();
    }

    std::unique_ptr<Process> Start() {
        return Process::Start(BinPath("zevo-rotator"), {},
                              {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config",
                               "XDG_RUNTIME_DIR=" + home.Path(), "ZEVO_PORTS=" + ports});
    }

    /// A controller on COMn.
    std::unique_ptr<PtyPair> Controller(const std::string& com) {
        auto pty = std::make_unique<PtyPair>();
        EXPECT_TRUE(pty->Ok());
        EXPECT_TRUE(pty->LinkAs(ports, com));
        return pty;
    }

    std::unique_ptr<TcpConn> Client() {
        const int connectedBefore = program->CountOutput("Connected to 127.0.0.1");
        auto c = std::make_unique<TcpConn>();
        EXPECT_TRUE(c->Connect(kPort, kWaitMs));
        EXPECT_TRUE(WaitUntil([&] {
            return program->CountOutput("Connected to 127.0.0.1") > connectedBefore;
        }, kWaitMs)) << program->Output();
        return c;
    }

    TempDir home;
    std::string ports;
    std::unique_ptr<Process> program;
};

TEST_F(RotatorProgram, YaesuSessionTurnsStopsAndReports) {
    auto yaesu = Controller("COM5");
    auto c = Client();
    ASSERT_TRUE(c->Send("VERSION\r"));
    ASSERT_TRUE(c->ReadUntil("VERSION 1.02\r", kWaitMs));
    EXPECT_EQ(c->Take(), "VERSION 1.02\r");

    ASSERT_TRUE(c->Send("CONFIGURE 0 COM5 4 200\r"));
    ASSERT_TRUE(yaesu->ReadUntil("C\r", kWaitMs)) << program->Output();   // polled
    ASSERT_TRUE(yaesu->Write("+0123\r"));
    ASSERT_TRUE(c->ReadUntil("0 123\r", kWaitMs));

    ASSERT_TRUE(c->Send("ROTATE 0 270\r"));
    ASSERT_TRUE(yaesu->ReadUntil("M270\r", kWaitMs));
    ASSERT_TRUE(yaesu->Write("AZ=200\r\nAZ=200\r\nAZ=270\r\n"));
    ASSERT_TRUE(c->ReadUntil("0 270\r", kWaitMs));
    EXPECT_EQ(c->Take(), "0 123\r0 200\r0 270\r");   // an unchanged reading is not repeated

    ASSERT_TRUE(c->Send("STOP 0\r"));
    ASSERT_TRUE(yaesu->ReadUntil("S\r", kWaitMs));
}

// Every make on its own port at once: the bytes each command puts on the line and the report
// each controller reply gives.
struct MakeCase {
    const char* com;
    int type;
    std::string startBytes;    // what the controller sees first (start-up or first poll)
    std::string pollBytes;     // the repeating poll at 100 ms, "" where there is none that fast
    int azimuth;
    std::string turnBytes;
    std::string stopBytes;     // "" where the make sends nothing for STOP
    std::string reply;         // "" where the make never reports
    std::string report;
};

const MakeCase kMakes[] = {
    {"COM1", 1, "", "", 45, "AP1045;", "", "", ""},
    {"COM2", 2, "AI1;", "AI1;", 45, "AP1045;AM1;", ";", ";045", "1 045\r"},
    {"COM4", 4, "C\r", "C\r", 45, "M045\r", "S\r", "+0045\r", "2 045\r"},
    {"COM6", 5, Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x20}),
     Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x20}), 45,
     Bytes({'W', '4', '0', '5', 0, 0, 0, 0, 0, 0, 0, 0x2F, 0x20}),
     Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0x20}), Bytes({'W', 4, 0, 5, 0x20}),
     "3 045\r"},
    {"COM8", 8, "U\r", "", 45, "045\r", "S\r", "A A=045 S=4 X\r", "4 045\r"},
    {"COM9", 9, "\r", "", 45, "A45\r", "S\r", "A=045 S=4\r", "5 045\r"},
    {"COM12", 12, Bytes({2, 'A', 'M', '\r', 2, 'A', '?', '\r'}), "", 45,
     Bytes({2, 'A', 'G', '0', '4', '5', '\r'}), Bytes({2, 'A', 'G', '9', '9', '7', '\r'}),
     Bytes({2, 'A', ',', '?', ',', '0', '4', '5', ',', 'R', '\r'}), "6 045\r"},
};

/// Waits until the controller has received expected, not counting its polls; the bytes
/// up to there are taken.
bool ControllerGets(PtyPair& pty, const std::string& expected, const std::string& poll) {
    return WaitUntil([&] {
        pty.ReadSome(20);
        std::string seen = pty.Received();
        if (!poll.empty()) {
            for (size_t p; (p = seen.find(poll)) != std::string::npos;) seen.erase(p, poll.size());
        }
        if (seen.find(expected) == std::string::npos) return false;
        pty.Take();
        return true;
    }, kWaitMs);
}

TEST_F(RotatorProgram, EveryMakeSpeaksItsControllersProtocol) {
    std::vector<std::unique_ptr<PtyPair>> ctl;
    for (const auto& m : kMakes) ctl.push_back(Controller(m.com));
    auto c = Client();
    for (size_t i = 0; i < std::size(kMakes); ++i) {
        const auto& m = kMakes[i];
        ASSERT_TRUE(c->Send("CONFIGURE " + std::to_string(i) + " " + m.com + " " +
                            std::to_string(m.type) + " 100\r"));
    }
    for (size_t i = 0; i < std::size(kMakes); ++i) {
        const auto& m = kMakes[i];
        SCOPED_TRACE(m.com);
        if (!m.startBytes.empty()) {
            EXPECT_TRUE(ControllerGets(*ctl[i], m.startBytes, ""));
        }
        ASSERT_TRUE(c->Send("ROTATE " + std::to_string(i) + " " + std::to_string(m.azimuth) + "\r"));
        EXPECT_TRUE(ControllerGets(*ctl[i], m.turnBytes, m.pollBytes)) << program->Output();
        if (!m.stopBytes.empty()) {
            ASSERT_TRUE(c->Send("STOP " + std::to_string(i) + "\r"));
            EXPECT_TRUE(ControllerGets(*ctl[i], m.stopBytes, m.pollBytes));
        }
        if (!m.reply.empty()) {
            ASSERT_TRUE(ctl[i]->Write(m.reply));
            EXPECT_TRUE(c->ReadUntil(m.report, kWaitMs)) << c->Received();
        }
    }
    // The DCU-1 starts the turn with AM1; a moment after the heading, and sends no stop.
    EXPECT_TRUE(ControllerGets(*ctl[0], "AM1;", ""));
    ASSERT_TRUE(c->Send("STOP 0\rVERSION\r"));
    ASSERT_TRUE(c->ReadUntil("VERSION 1.02\r", kWaitMs));
    EXPECT_EQ(ctl[0]->ReadSome(300), "");
    EXPECT_EQ(program->CountOutput("Bad response"), 0) << program->Output();
}

TEST_F(RotatorProgram, BadCommandsChangeNothing) {
    auto yaesu = Controller("COM5");
    auto c = Client();
    ASSERT_TRUE(c->Send("CONFIGURE 3 COM5 4 200\r"));
    ASSERT_TRUE(yaesu->ReadUntil("C\r", kWaitMs));
    const std::string bad[] = {
        "version", "ROTATE 3 north", "ROTATE 3", "ROTATE  3 90", "ROTATE 4 90", "ROTATE 3 999",
        "STOP 3 ", "CONFIGURE 4 COM6 13 1000", "CONFIGURE 4 COM6 four 1000",
        "CONFIGURE 4 COM5 4 1000", "CONFIGURE 5 /etc/passwd 4 1000", std::string(5000, 'X'),
    };
    for (const auto& line : bad) ASSERT_TRUE(c->Send(line + "\r"));
    ASSERT_TRUE(c->Send("VERSION\r"));
    ASSERT_TRUE(c->ReadUntil("VERSION 1.02\r", kWaitMs));
    EXPECT_EQ(c->Take(), "VERSION 1.02\r");
    EXPECT_TRUE(program->WaitForOutput("Unknown command: version", kWaitMs));
    // The reply can overtake the log lines of the commands before it.
    EXPECT_TRUE(program->WaitForOutputCount("Bad arguments in command: ", 5, kWaitMs));
    EXPECT_TRUE(program->WaitForOutput("Unknown rotator in command: ROTATE 4 90", kWaitMs));
    EXPECT_TRUE(program->WaitForOutput("Unknown rotator type 13", kWaitMs));
    EXPECT_TRUE(program->WaitForOutput("Azimuth 999 is outside 0 to 450 for the rotator on COM5",
                                       kWaitMs));
    EXPECT_TRUE(program->WaitForOutput("Cannot open COM5: ", kWaitMs));
    EXPECT_TRUE(program->WaitForOutput("Cannot open /etc/passwd: ", kWaitMs));
    EXPECT_TRUE(program->WaitForOutput("Command line longer than 1024 characters dropped", kWaitMs));
    // The controller saw nothing but polls, and the rotator still works.
    ASSERT_TRUE(c->Send("ROTATE 3 90\r"));
    ASSERT_TRUE(yaesu->ReadUntil("M090\r", kWaitMs));
    std::string seen = yaesu->Take();
    for (size_t p; (p = seen.find("C\r")) != std::string::npos;) seen.erase(p, 2);
    EXPECT_EQ(seen, "M090\r");
    EXPECT_EQ(program->CountOutput("Bad arguments in command: "), 5) << program->Output();
}

TEST_F(RotatorProgram, SecondClientReplacesTheFirstAndKeepsTheRotators) {
    auto yaesu = Controller("COM5");
    auto first = Client();
    ASSERT_TRUE(first->Send("CONFIGURE 0 COM5 4 200\r"));
    ASSERT_TRUE(yaesu->ReadUntil("C\r", kWaitMs));
    auto second = Client();
    EXPECT_TRUE(program->WaitForOutput("Closing connection to 127.0.0.1", kWaitMs));
    EXPECT_TRUE(WaitUntil([&] { first->ReadSome(100); return first->PeerClosed(); }, kWaitMs));
    ASSERT_TRUE(second->Send("ROTATE 0 90\r"));
    ASSERT_TRUE(yaesu->ReadUntil("M090\r", kWaitMs));
    ASSERT_TRUE(yaesu->Write("+0090\r"));
    EXPECT_TRUE(second->ReadUntil("0 090\r", kWaitMs));
    EXPECT_EQ(program->CountOutput("Lost connection"), 0);
}

TEST_F(RotatorProgram, AClientThatComesRightAfterALostOneIsKept) {
    // The loss of the first connection may reach the program after the second one was
    // accepted: it must not close the second connection nor delete its rotators.
    auto yaesu = Controller("COM5");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const int lostBefore = program->CountOutput("Lost connection to 127.0.0.1");
        TcpConn first;
        ASSERT_TRUE(first.Connect(kPort, kWaitMs));
        first.Close();
        TcpConn second;
        ASSERT_TRUE(second.Connect(kPort, kWaitMs));
        ASSERT_TRUE(second.Send("VERSION\rCONFIGURE 0 COM5 4 200\r"));
        ASSERT_TRUE(second.ReadUntil("VERSION 1.02\r", kWaitMs)) << program->Output();
        yaesu->Take();
        ASSERT_TRUE(yaesu->ReadUntil("C\r", kWaitMs)) << program->Output();
        ASSERT_TRUE(second.Send("ROTATE 0 90\rVERSION\r"));
        ASSERT_TRUE(yaesu->ReadUntil("M090\r", kWaitMs)) << program->Output();
        ASSERT_TRUE(second.ReadUntil("VERSION 1.02\rVERSION 1.02\r", kWaitMs)) << program->Output();
        EXPECT_FALSE(second.PeerClosed());
        // The second client leaves; its rotator goes with it, so the next round starts afresh.
        // The first client's loss may be what was logged so far: wait until every accepted
        // connection has ended.
        second.Close();
        ASSERT_TRUE(WaitUntil([&] {
            return program->CountOutput("Lost connection to 127.0.0.1") > lostBefore &&
                   program->CountOutput("Lost connection to 127.0.0.1") +
                           program->CountOutput("Closing connection to 127.0.0.1") ==
                       program->CountOutput("Connected to 127.0.0.1");
        }, kWaitMs)) << program->Output();
    }
    EXPECT_EQ(program->CountOutput("Cannot open"), 0) << program->Output();
}

TEST_F(RotatorProgram, LosingTheClientDeletesTheRotatorsAndFreesTheirPorts) {
    auto yaesu = Controller("COM5");
    auto first = Client();
    ASSERT_TRUE(first->Send("CONFIGURE 0 COM5 4 200\r"));
    ASSERT_TRUE(yaesu->ReadUntil("C\r", kWaitMs));
    first->Close();
    ASSERT_TRUE(program->WaitForOutput("Lost connection to 127.0.0.1", kWaitMs));
    auto second = Client();
    ASSERT_TRUE(second->Send("ROTATE 0 90\r"));
    EXPECT_TRUE(program->WaitForOutput("Unknown rotator in command: ROTATE 0 90", kWaitMs));
    // The port was closed, so it opens again for the new client.
    yaesu->Take();
    ASSERT_TRUE(second->Send("CONFIGURE 0 COM5 4 200\rROTATE 0 91\r"));
    EXPECT_TRUE(yaesu->ReadUntil("M091\r", kWaitMs)) << program->Output();
    EXPECT_EQ(program->CountOutput("Cannot open"), 0);
}

TEST_F(RotatorProgram, SecondInstanceExitsAtOnce) {
    auto second = Start();
    ASSERT_TRUE(second);
    EXPECT_GE(second->WaitExit(kWaitMs), 0);
    EXPECT_EQ(second->CountOutput("Starting ZEVO rotator"), 0);
    EXPECT_EQ(second->CountOutput("ZEVO Rotator is already running for this user - this instance exits\n"), 1)
        << second->Output();
    EXPECT_TRUE(program->Running());
    auto c = Client();
    ASSERT_TRUE(c->Send("VERSION\r"));
    EXPECT_TRUE(c->ReadUntil("VERSION 1.02\r", kWaitMs));
}

TEST_F(RotatorProgram, ClosingReleasesTheRC2800PA) {
    auto rc = Controller("COM8");
    auto c = Client();
    ASSERT_TRUE(c->Send("CONFIGURE 0 COM8 8 1000\r"));
    ASSERT_TRUE(rc->ReadUntil("U\r", kWaitMs));
    EXPECT_EQ(program->Stop(kWaitMs), 0);
    EXPECT_TRUE(rc->ReadUntil("U\rN\r", kWaitMs)) << rc->Received();
}

}  // namespace

namespace {

TEST_F(RotatorProgram, AnIdleProgramEndsOnTerminate) {
    // Past the start-up status timer nothing is scheduled: the program sleeps in its loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(program->Stop(kWaitMs), 0) << program->Output();
}

}  // namespace

namespace {

TEST(RotatorProgramWithoutPort, RunsOnWhenItCannotListen) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under xvfb-run: zevo-rotator needs a display";
    TcpListener squatter;   // on 127.0.0.1: the program's wildcard bind must fail
    ASSERT_TRUE(squatter.Listen(kPort));
    TempDir home;
    auto program = Process::Start(BinPath("zevo-rotator"), {},
                                  {"HOME=" + home.Path(), "XDG_RUNTIME_DIR=" + home.Path()});
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->WaitForOutput("Unable to set up network listener", kWaitMs))
        << program->Output();
    EXPECT_TRUE(program->Running());
    EXPECT_EQ(program->Stop(kWaitMs), 0);
}

}  // namespace
