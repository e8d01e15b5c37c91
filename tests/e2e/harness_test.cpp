// The harness itself: every whole-program test relies on these peers behaving.
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/SessionBus.h"

using namespace testkit;

TEST(Harness, ProcessOutputEnvironmentAndExitStatus) {
    auto p = Process::Start("/bin/sh", {"-c", "echo out-$ZEVO_X; echo err >&2; exit 3"}, {"ZEVO_X=42"});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->WaitExit(5000), 3);
    EXPECT_TRUE(p->WaitForOutput("out-42", 2000));
    EXPECT_TRUE(p->WaitForOutput("err", 2000));
}

TEST(Harness, StopEndsAProgramThatIgnoresNothing) {
    auto p = Process::Start("/bin/sleep", {"30"});
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Running());
    EXPECT_EQ(p->Stop(2000), 128 + SIGTERM);
    EXPECT_FALSE(p->Running());
}

TEST(Harness, TcpRoundTripAndPeerClose) {
    TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    TcpConn client;
    ASSERT_TRUE(client.Connect(listener.Port(), 2000));
    auto server = listener.Accept(2000);
    ASSERT_TRUE(server);
    ASSERT_TRUE(client.Send("hello;"));
    EXPECT_TRUE(server->ReadUntil(";", 2000));
    EXPECT_EQ(server->Take(), "hello;");
    server->Close();
    client.ReadSome(2000);
    EXPECT_TRUE(client.PeerClosed());
}

TEST(Harness, UdpDatagramArrivesWhole) {
    UdpSocket a, b;
    ASSERT_TRUE(a.Bind());
    ASSERT_TRUE(b.Bind());
    std::string big(1500, 'x');
    ASSERT_TRUE(a.SendTo(b.Port(), big));
    EXPECT_EQ(b.Receive(2000), big);
}

TEST(Harness, PtyCarriesBytesBothWaysThroughTheLinkedName) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    TempDir dir;
    ASSERT_TRUE(pty.LinkAs(dir.Path(), "COM5"));
    int fd = ::open((dir.Path() + "/COM5").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "P;\r\n", 4), 4);
    EXPECT_TRUE(pty.ReadUntil("\n", 2000));
    EXPECT_EQ(pty.Take(), "P;\r\n");   // raw mode: no translation
    ASSERT_TRUE(pty.Write("ok"));
    char buf[8] = {0};
    EXPECT_EQ(::read(fd, buf, sizeof buf), 2);
    ::close(fd);
}

// A tool or helper that a test leans on and that is not there fails the test by its name, not
// by the time-out of a window or an answer that never comes.
TEST(Harness, AMissingToolFailsTheTestByNameOnce) {
    EXPECT_NONFATAL_FAILURE(Shell("zevo-missing-tool --version"), "zevo-missing-tool is not installed");
    EXPECT_NONFATAL_FAILURE(Shell("env ZEVO_X='a=b' zevo-missing-bus-tool call"),
                            "zevo-missing-bus-tool is not installed");
    // Asked again and again while a test waits: one failure (the macro wants exactly one).
    EXPECT_NONFATAL_FAILURE({ Shell("zevo-polled-tool"); Shell("zevo-polled-tool"); },
                            "zevo-polled-tool is not installed");
    EXPECT_EQ(Shell("env ZEVO_X=42 sh -c 'echo $ZEVO_X'"), "42");
}

TEST(Harness, AProgramThatCannotRunSaysSoInItsOutput) {
    auto p = Process::Start("/nonexistent/zevo-program", {});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->WaitExit(5000), 127);
    EXPECT_TRUE(p->WaitForOutput("cannot run /nonexistent/zevo-program", 2000)) << p->Output();
}

TEST(Harness, ASessionBusThatDoesNotStartFailsTheTestByName) {
    EXPECT_NONFATAL_FAILURE(SessionBus("/nonexistent/dbus-daemon"),
                            "session bus did not start (/nonexistent/dbus-daemon)");
}
