// The real zevo-emulator, started unattended and driven as ZEVO Server drives a switch box:
// over TCP on loopback, and over a serial line played by a pty pair named COM7.
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::Process;
using testkit::TcpConn;

const int kWaitMs = 10000;

class EmulatorTest : public ::testing::Test {
protected:
    std::unique_ptr<Process> StartEmulator(const std::string& link,
                                           const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path()};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        return Process::Start(testkit::BinPath("zevo-emulator"), {"--start", link}, env);
    }
    // Sends a command and waits for the reply that must end the received text.
    static std::string Ask(TcpConn& conn, const std::string& cmd, const std::string& reply) {
        conn.Take();
        if (!conn.Send(cmd)) return "<send failed>";
        conn.ReadUntil(reply, kWaitMs);
        return conn.Take();
    }
    testkit::TempDir home;
};

TEST_F(EmulatorTest, AnswersTheServersConfigurationAndRequests) {
    const int port = testkit::FreeTcpPort();
    auto emu = StartEmulator("tcp:" + std::to_string(port));
    ASSERT_TRUE(emu);
    TcpConn host;
    ASSERT_TRUE(host.Connect(port, kWaitMs)) << emu->Output();

    EXPECT_EQ(Ask(host, "$';", ".;"), ".;");   // not configured yet
    EXPECT_EQ(Ask(host, ":;", ";"), ":1010;");
    // The configuration as the server sends it, then operate mode.
    ASSERT_TRUE(host.Send("$*0;*ATix;%0;&0;_0;%C56;&F57;_S5161;(;~1;@1;=T;!0X0ab;\\150;[100;]200;*1;"));
    EXPECT_EQ(Ask(host, "';", "';"), "';");
    EXPECT_EQ(Ask(host, "*r;!1T501;!1R723;*R;", "!1f7;"), "!1S5;!1f7;");
    EXPECT_EQ(Ask(host, "!2T6;", "!2C6;"), "!2C6;");   // 6 conflicts with station 1's 5
    EXPECT_EQ(Ask(host, "|;", ";"), "|0000300000C;");
    EXPECT_EQ(Ask(host, "\"B;", ";"), "\"BRRRRRR5}}}}}7}}}}}}}}}}};");
    EXPECT_EQ(Ask(host, "!2T9;\r\n", "!2S9;"), "!2S9;");
    EXPECT_EQ(Ask(host, "Q;%Z;", "?a;"), "?U;?a;");
    EXPECT_TRUE(emu->Running());
}

TEST_F(EmulatorTest, TakesOneHostAtATimeAndKeepsItsStateAcrossHosts) {
    const int port = testkit::FreeTcpPort();
    auto emu = StartEmulator("tcp:" + std::to_string(port));
    ASSERT_TRUE(emu);
    auto first = std::make_unique<TcpConn>();
    ASSERT_TRUE(first->Connect(port, kWaitMs));
    EXPECT_EQ(Ask(*first, ":42;", ";"), ":10142;");
    ASSERT_TRUE(first->Send("*A1;%C56;!1T5;"));
    EXPECT_TRUE(first->ReadUntil("!1S5;", kWaitMs));

    TcpConn second;
    EXPECT_FALSE(second.Connect(port, 500));   // refused while the first is connected

    first.reset();   // the host goes away; the emulator listens again
    TcpConn again;
    ASSERT_TRUE(again.Connect(port, kWaitMs));
    EXPECT_EQ(Ask(again, ":;", ";"), ":10142;");
    EXPECT_EQ(Ask(again, "';", ";"), "';");
    EXPECT_EQ(Ask(again, "!2T6;", ";"), "!2C6;");   // the conflict table is still there
    EXPECT_TRUE(emu->Running());
}

TEST_F(EmulatorTest, SurvivesAHostThatVanishesWhileRepliesAreDue) {
    const int port = testkit::FreeTcpPort();
    auto emu = StartEmulator("tcp:" + std::to_string(port));
    ASSERT_TRUE(emu);
    {
        TcpConn host;
        ASSERT_TRUE(host.Connect(port, kWaitMs));
        ASSERT_EQ(Ask(host, "';", ";"), ".;");   // accepted: the next host cannot slip in
        std::string burst;
        for (int i = 0; i < 2000; ++i) burst += "\"B;|;";
        ASSERT_TRUE(host.Send(burst));
    }   // closed at once, with thousands of replies still to write
    TcpConn next;
    ASSERT_TRUE(next.Connect(port, kWaitMs));
    EXPECT_EQ(Ask(next, "$:;", ":1010;"), ":1010;") << emu->Output();
    EXPECT_TRUE(emu->Running());
}

TEST_F(EmulatorTest, ReportsAPortInUseOnceAndListensWhenItIsFree) {
    auto blocker = std::make_unique<testkit::TcpListener>();
    ASSERT_TRUE(blocker->Listen(0));
    const int port = blocker->Port();
    auto emu = StartEmulator("tcp:" + std::to_string(port));
    ASSERT_TRUE(emu);
    EXPECT_TRUE(emu->WaitForOutput("Read Error: ", kWaitMs));
    blocker.reset();
    TcpConn host;
    ASSERT_TRUE(host.Connect(port, kWaitMs));
    EXPECT_EQ(Ask(host, "';", ";"), ".;");
    EXPECT_EQ(emu->CountOutput("Read Error: "), 1);
}

TEST_F(EmulatorTest, ServesASerialLine) {
    testkit::TempDir ports;
    testkit::PtyPair line;
    ASSERT_TRUE(line.Ok());
    ASSERT_TRUE(line.LinkAs(ports.Path(), "COM7"));
    auto emu = StartEmulator("COM7", {"ZEVO_PORTS=" + ports.Path()});
    ASSERT_TRUE(emu);
    // The emulator opens the line a moment after it starts: probe until it answers.
    bool answered = false;
    for (int i = 0; i < 50 && !answered; ++i) {
        ASSERT_TRUE(line.Write("$';"));
        answered = line.ReadUntil(".;", 200);
    }
    ASSERT_TRUE(answered) << emu->Output();
    // Probes sent before the line was open are all answered: read up to a marker reply.
    ASSERT_TRUE(line.Write("\"I;"));
    ASSERT_TRUE(line.ReadUntil("\"I;", kWaitMs));
    line.Take();
    ASSERT_TRUE(line.Write("*A1;\r\n!3B7012;"));
    EXPECT_TRUE(line.ReadUntil("!3s7;", kWaitMs));
    EXPECT_EQ(line.Take(), "!3S7;!3s7;");
    ASSERT_TRUE(line.Write("|;:;"));
    EXPECT_TRUE(line.ReadUntil(":1010;", kWaitMs));
    EXPECT_EQ(line.Take(), "|00000000007;:1010;");
}

TEST_F(EmulatorTest, EndsWithAMessageWhenTheSerialPortCannotBeOpened) {
    testkit::TempDir ports;
    ASSERT_EQ(::symlink("/nonexistent/tty", ports.File("COM9").c_str()), 0);
    auto emu = StartEmulator("COM9", {"ZEVO_PORTS=" + ports.Path()});
    ASSERT_TRUE(emu);
    EXPECT_EQ(emu->WaitExit(kWaitMs), 1);
    EXPECT_TRUE(emu->WaitForOutput("Could not open COM port: No such file or directory", 1000));
}

TEST_F(EmulatorTest, RefusesAnUnknownLink) {
    struct Case { const char* link; };
    const Case cases[] = {{"tcp:0"}, {"tcp:70000"}, {"COM33"}, {"ttyS0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        auto emu = StartEmulator(c.link);
        ASSERT_TRUE(emu);
        EXPECT_NE(emu->WaitExit(kWaitMs), 0);
        EXPECT_TRUE(emu->WaitForOutput("Invalid link for --start", 1000));
    }
    auto bare = Process::Start(testkit::BinPath("zevo-emulator"), {"--start"},
                               {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path()});
    ASSERT_TRUE(bare);
    EXPECT_NE(bare->WaitExit(kWaitMs), 0);
    EXPECT_TRUE(bare->WaitForOutput("Missing link after --start", 1000));
}

}  // namespace
