// The server's switch links as a station's network can treat them: a box that talks without
// end, and a switch address where nothing listens, so that the system may connect the link's
// socket to itself. Either way the server goes on accepting and serving its clients.
// Runs under an X display (the suite's Xvfb).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/harness/Testkit.h"
#include "tests/e2e/harness/TextFile.h"

namespace {

using testkit::Process;
using testkit::TempDir;

constexpr int kStartMs = 20000;
constexpr int kServeMs = 5000;   // a client's welcome, however busy the links
// Inside a network namespace of the test's own: only there may the local port range shrink to
// the one port that makes a connect to it reach its own socket.
constexpr const char* kInsideVariable = "ZEVO_E2E_PRIVATE_NETWORK";
constexpr int kSelfPort = 40000;     // the switch's port and the whole local port range
constexpr int kClientPort = 12059;   // the server's client port there
constexpr int kClientLocal = 41000;  // where the test's client connects from there

std::string Station(int clientPort, int switchPort) {
    return R"({
  "TCPPort": )" + std::to_string(clientPort) + R"(,
  "StartZEVORotator": false,
  "Radios": [{"Station": 1, "Radio": 1}],
  "Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" +
           std::to_string(switchPort) + R"(}]
}
)";
}

std::unique_ptr<Process> StartServer(const TempDir& home, int clientPort, int switchPort) {
    const std::string file = home.Write("station.zevo", Station(clientPort, switchPort));
    return Process::Start("zevo-server", {file},
                          {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("cfg"),
                           "XDG_RUNTIME_DIR=" + home.Path()},
                          home.Path());
}

const std::string kHello =
    R"({ "Message" : "Hello", "Sequence" : 1, "Version": 1, "Parameters" : { "Protocol" : "PLIX",)"
    R"( "Name" : "e2e", "Bidirectional" : true, "IndicateTR" : false,)"
    R"( "Radios" : [ { "Station" : 1, "Radio" : 1 } ], "Rows" : 1, "Columns" : 1 } })";
const std::string kWelcome = "\"Message\" : \"Server\"";

// A client is served when its Hello is answered with the server's description.
bool Served(testkit::TcpConn& client) {
    return client.Send(kHello) && client.ReadUntil(kWelcome, kServeMs);
}

TEST(ServerLinks, BoxThatNeverStopsTalkingLeavesTheClientsServed) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
    testkit::TcpListener box;
    ASSERT_TRUE(box.Listen());
    TempDir home;
    const int clientPort = testkit::FreeTcpPort();
    auto server = StartServer(home, clientPort, box.Port());
    ASSERT_NE(server, nullptr);
    auto link = box.Accept(kStartMs);
    ASSERT_NE(link, nullptr) << server->Output();

    // The box streams from a thread of its own until the test is over (bounded in time).
    std::atomic<bool> over{false};
    std::thread talker([&] {
        const std::string noise(16 * 1024, '|');
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!over && std::chrono::steady_clock::now() < end)
            if (::send(link->Fd(), noise.data(), noise.size(), MSG_NOSIGNAL) < 0) break;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // the stream is under way

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        testkit::TcpConn client;
        ASSERT_TRUE(client.Connect(clientPort, kServeMs)) << server->Output();
        EXPECT_TRUE(Served(client)) << server->Output();
    }
    over = true;
    talker.join();
    // The endless line is named once, not once for every 511 bytes of it.
    EXPECT_EQ(1, server->CountOutput("Switch 1 port 127.0.0.1:" + std::to_string(box.Port()) +
                                     " buffer overflow"))
        << server->Output().substr(0, 2000);
    EXPECT_TRUE(server->Running());
}

// The scene inside the private network: the server's switch is at 127.0.0.1:40000, where nothing
// listens, and 40000 is the only local port, so every connect of the link reaches its own
// socket. The server must refuse that connection, say so, and keep serving its clients.
TEST(ServerLinks, LinkThatReachesItselfIsRefused_Inside) {
    if (!std::getenv(kInsideVariable)) GTEST_SKIP() << "runs inside the private network only";
    ASSERT_EQ(0, std::system("ip link set lo up"));
    {
        std::ofstream range("/proc/sys/net/ipv4/ip_local_port_range");
        range << kSelfPort << " " << kSelfPort << "\n";
        ASSERT_TRUE(range.flush());
    }
    TempDir home;
    auto server = StartServer(home, kClientPort, kSelfPort);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->WaitForOutput("reached its own socket", kStartMs)) << server->Output();

    // The only local port belongs to the link now and then: the client takes one of its own.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        testkit::TcpConn client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_GE(client.Fd(), 0);
        const int one = 1;
        ::setsockopt(client.Fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(kClientLocal);
        ASSERT_EQ(0, ::bind(client.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local));
        sockaddr_in remote = local;
        remote.sin_port = htons(kClientPort);
        ASSERT_EQ(0, ::connect(client.Fd(), reinterpret_cast<sockaddr*>(&remote), sizeof remote));
        ASSERT_TRUE(client.Send(kHello));
        EXPECT_TRUE(client.ReadUntil(kWelcome, kServeMs)) << server->Output();
        client.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the old 4-tuple goes
    }
    // The link never took its own echo for a box.
    EXPECT_EQ(0, server->CountOutput("is operational")) << server->Output();
    EXPECT_TRUE(server->Running());
}

// Runs the scene above in a network namespace of its own (a user namespace makes that possible
// without privileges): loopback only, and a port range that no other program sees.
TEST(ServerLinks, LinkThatReachesItselfIsRefused) {
    if (std::getenv(kInsideVariable)) GTEST_SKIP() << "the outer half";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private network namespaces on this machine (unshare -rn)";
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    TempDir out;
    const std::string command = std::string("env ") + kInsideVariable + "=1 unshare -rn '" + self +
                                "' --gtest_filter=ServerLinks.LinkThatReachesItselfIsRefused_Inside >'" +
                                out.File("inside.log") + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string text = testkit::ReadFile(out.File("inside.log"));
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("[  PASSED  ] 1 test")) << text;
}

}  // namespace
