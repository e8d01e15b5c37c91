// ZEVO Client's WriteLog interface as a program sees it: without WriteLog it keeps trying
// quietly, and its rotor window is an object of the client's window-message service on the
// session bus, titled with the configured window class and answering the rotor message.
// Without a session bus, the rotor connection is reported missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/harness/SessionBus.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Process;

constexpr int kWaitMs = 10000;

class ClientWriteLog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        dir.Write("cfg/tolv_zc.ini",
                  "[configurable]\n[configurable/0]\nid=1\ntype=1\nname=Server Connection\n"
                  "addr=127.0.0.1\nport=" + std::to_string(testkit::FreeTcpPort()) +
                      "\n[configurable/1]\nid=7\ntype=4\nname=WL\nwritelogclass=TfrmRotor\n");
    }
    std::unique_ptr<Process> StartClient(const std::string& bus) {
        return Process::Start("zevo-client", {},
                              {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("cfg"),
                               "DBUS_SESSION_BUS_ADDRESS=" + bus, "NO_AT_BRIDGE=1"});
    }
    testkit::TempDir dir;
};

TEST_F(ClientWriteLog, TheRotorWindowIsABusObject) {
    testkit::SessionBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon cannot start";
    auto client = StartClient(bus.Address());
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->WaitForOutput("Connecting to WriteLog", kWaitMs)) << client->Output();
    const std::string rotor = "/org/zevo/Client/writelog/7";
    std::string title;
    EXPECT_TRUE(testkit::WaitUntil([&] {
        title = bus.Call(rotor, "org.freedesktop.DBus.Properties.Get", "org.zevo.Window Title");
        return title == "(<'TfrmRotor'>,)";
    }, kWaitMs)) << title << client->Output();
    // The rotor message is answered 0; with no WriteLog there is no focused radio to turn.
    EXPECT_EQ(bus.Call(rotor, "org.zevo.Window.SendMessage", "37888 270 0"), "(0,)");
    testkit::WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(client->CountOutput("Connecting to WriteLog"), 1);
    EXPECT_EQ(client->CountOutput("Unable to create WriteLog rotor connection"), 0);
    EXPECT_TRUE(client->Running());
}

TEST_F(ClientWriteLog, WithoutASessionBusTheRotorConnectionIsMissing) {
    auto client = StartClient("unix:path=" + dir.File("no-bus"));
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->WaitForOutput("Unable to create WriteLog rotor connection", kWaitMs))
        << client->Output();
    EXPECT_TRUE(client->Running());
}

}  // namespace
