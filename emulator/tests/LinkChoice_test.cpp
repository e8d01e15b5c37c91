// The --start value and the port box text.
#include "emulator/LinkChoice.h"

#include <gtest/gtest.h>

namespace {

using emulator::LinkChoice;

// Each row is parsed into a fresh LinkChoice. A rejected text must leave the defaults untouched:
// tcp false, COM 25, port 28050.
TEST(LinkChoice, ReadsStartOption) {
    struct Case { const char* text; bool ok; bool tcp; int com; int port; };
    // A COM text changes only comNumber, and only for 1 to 32, in either letter case. A tcp text
    // changes only tcp and tcpPort, for ports 1 to 65535. The "tcp:" prefix must be lower case,
    // and nothing may come before or after the number.
    const Case cases[] = {
        {"tcp:28050", true, true, 25, 28050},
        {"tcp:1", true, true, 25, 1},
        {"tcp:65535", true, true, 25, 65535},
        {"COM25", true, false, 25, 28050},
        {"com7", true, false, 7, 28050},
        {"COM1", true, false, 1, 28050},
        {"COM32", true, false, 32, 28050},
        {"COM33", false, false, 25, 28050},   // the dialog offers COM1 to COM32
        {"COM0", false, false, 25, 28050},
        {"tcp:0", false, false, 25, 28050},
        {"tcp:65536", false, false, 25, 28050},
        {"tcp:99999999999999999999", false, false, 25, 28050},
        {"tcp:", false, false, 25, 28050},
        {"tcp:-1", false, false, 25, 28050},
        {"tcp:80x", false, false, 25, 28050},
        {"tcp: 80", false, false, 25, 28050},
        {"TCP:80", false, false, 25, 28050},
        {"28050", false, false, 25, 28050},
        {"/dev/ttyS0", false, false, 25, 28050},
        {"", false, false, 25, 28050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LinkChoice choice;
        EXPECT_EQ(emulator::ParseLinkChoice(c.text, choice), c.ok);
        EXPECT_EQ(choice.tcp, c.tcp);
        EXPECT_EQ(choice.comNumber, c.com);
        EXPECT_EQ(choice.tcpPort, c.port);
    }
}

// ParseTcpPort accepts a decimal number from 1 to 65535, with blanks around it and leading zeros
// ("00080" gives 80). On failure it must not write the port, which stays at -1.
TEST(LinkChoice, ReadsPortBox) {
    struct Case { const char* text; bool ok; int port; };
    const Case cases[] = {
        {"28050", true, 28050}, {" 28050 ", true, 28050}, {"00080", true, 80},
        {"", false, -1},        {"  ", false, -1},        {"0", false, -1},
        {"65536", false, -1},   {"-5", false, -1},        {"12 34", false, -1},
        {"0x50", false, -1},    {"4294967376", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int port = -1;
        EXPECT_EQ(emulator::ParseTcpPort(c.text, port), c.ok);
        EXPECT_EQ(port, c.port);
    }
}

}  // namespace
