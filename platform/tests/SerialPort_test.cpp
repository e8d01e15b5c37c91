// The serial port stand-in on a pty pair: the settings text, raw bytes both ways, exclusive
// opening and rates without a B-constant.
#include "platform/SerialPort.h"
#include "platform/PortName.h"

#include "tests/e2e/harness/Testkit.h"

#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

using platform::SerialSettings;

struct SettingsCase {
    const char* name;
    const char* text;
    bool ok;
    SerialSettings want;   // checked when ok; otherwise the start value must be unchanged
};
const SettingsCase kSettings[] = {
    {"the switch line", "baud=9600 parity=N data=8 stop=1", true, {9600, 'N', 8, 1}},
    {"bootloader rate", "baud=76800 parity=N data=8 stop=1", true, {76800, 'N', 8, 1}},
    {"any order and case", "STOP=2 Data=7 parity=e BAUD=1200", true, {1200, 'E', 7, 2}},
    {"extra blanks", "  baud=4800\t parity=O  ", true, {4800, 'O', 8, 1}},
    {"keys left out keep", "baud=19200", true, {19200, 'N', 8, 1}},
    {"mark parity", "parity=M", true, {9600, 'M', 8, 1}},
    {"empty", "", false, {}},
    {"blanks only", "   ", false, {}},
    {"no value", "baud=", false, {}},
    {"no equals", "baud 9600", false, {}},
    {"unknown key", "baud=9600 xon=on", false, {}},
    {"repeated key", "baud=9600 baud=1200", false, {}},
    {"baud zero", "baud=0", false, {}},
    {"baud huge", "baud=99999999999999999999", false, {}},
    {"baud negative", "baud=-9600", false, {}},
    {"baud with letters", "baud=96k", false, {}},
    {"parity unknown", "parity=X", false, {}},
    {"parity long", "parity=NN", false, {}},
    {"data nine", "data=9", false, {}},
    {"data four", "data=4", false, {}},
    {"stop three", "stop=3", false, {}},
    {"stop zero", "stop=0", false, {}},
    {"stop one and a half", "stop=1.5", false, {}},
};

TEST(SerialSettings, ParsesSettingsText) {
    for (const auto& c : kSettings) {
        SCOPED_TRACE(c.name);
        SerialSettings s;
        s.baud = 9600;
        const SerialSettings before = s;
        EXPECT_EQ(platform::ParseSerialSettings(c.text, s), c.ok);
        const SerialSettings& want = c.ok ? c.want : before;
        EXPECT_EQ(s.baud, want.baud);
        EXPECT_EQ(s.parity, want.parity);
        EXPECT_EQ(s.dataBits, want.dataBits);
        EXPECT_EQ(s.stopBits, want.stopBits);
    }
}

// A pty pair whose slave is linked as COM7 in a temp ZEVO_PORTS folder.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        ASSERT_TRUE(pty.LinkAs(ports.Path(), "COM7"));
        const char* old = std::getenv("ZEVO_PORTS");
        hadOld = old != nullptr;
        if (old) saved = old;
        ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadOld) ::setenv("ZEVO_PORTS", saved.c_str(), 1); else ::unsetenv("ZEVO_PORTS");
    }
    // Reads from the port until want bytes came or 5 s passed (bounded polls).
    std::string ReadPort(platform::SerialPort& port, size_t want) {
        std::string got;
        for (int i = 0; i < 50 && got.size() < want; ++i) {
            struct pollfd pfd { port.Fd(), POLLIN, 0 };
            if (::poll(&pfd, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = port.Read(buf, sizeof buf);
            if (n > 0) got.append(buf, size_t(n));
        }
        return got;
    }
    testkit::TempDir ports;
    testkit::PtyPair pty;
    bool hadOld = false;
    std::string saved;
};

TEST_F(SerialPortTest, CarriesRawBytesBothWays) {
    platform::SerialPort port;
    int err = -1;
    ASSERT_TRUE(port.Open("com7", SerialSettings{}, &err)) << err;
    EXPECT_EQ(err, 0);
    // Line ends, control characters, XON/XOFF and bytes from 0x80 pass untouched: no line
    // discipline, no signals, no flow control, no output processing.
    const std::string toPort = std::string("A\r\n\x03\x11\x13\x1a\x7f\x80\xff;", 11) + std::string(1, '\0');
    ASSERT_TRUE(pty.Write(toPort));
    EXPECT_EQ(ReadPort(port, toPort.size()), toPort);

    const std::string fromPort = std::string("?F;\n\r\x04\x00\xfe", 9);
    ASSERT_TRUE(port.WriteAll(fromPort.data(), fromPort.size()));
    EXPECT_TRUE(pty.ReadUntil(fromPort, 5000));
    EXPECT_EQ(pty.Take(), fromPort);
}

TEST_F(SerialPortTest, ReadWithNothingWaitingDoesNotBlock) {
    platform::SerialPort port;
    ASSERT_TRUE(port.Open("COM7", SerialSettings{}));
    char c;
    errno = 0;
    EXPECT_EQ(port.Read(&c, 1), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
}

TEST_F(SerialPortTest, SecondOpenIsRefusedUntilFirstCloses) {
    platform::SerialPort first, second;
    ASSERT_TRUE(first.Open("COM7", SerialSettings{}));
    int err = 0;
    EXPECT_FALSE(second.Open("COM7", SerialSettings{}, &err));
    EXPECT_EQ(err, EBUSY);
    EXPECT_FALSE(second.IsOpen());
    // Also by its device path: the hold is on the device, not on the name.
    EXPECT_FALSE(second.Open(pty.SlavePath(), SerialSettings{}, &err));
    EXPECT_EQ(err, EBUSY);
    first.Close();
    EXPECT_TRUE(second.Open("COM7", SerialSettings{}, &err)) << err;
}

TEST_F(SerialPortTest, SetsRatesWithAndWithoutConstant) {
    for (int baud : {76800, 9600, 1200, 250000}) {
        SCOPED_TRACE(baud);
        platform::SerialPort port;
        SerialSettings s;
        s.baud = baud;
        ASSERT_TRUE(port.Open("COM7", s));
        struct termios2 tio {};
        ASSERT_EQ(::ioctl(port.Fd(), TCGETS2, &tio), 0);
        EXPECT_EQ(int(tio.c_ospeed), baud);
        EXPECT_EQ(int(tio.c_ispeed), baud);
        EXPECT_EQ(tio.c_cflag & CSIZE, unsigned(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    }
}

TEST_F(SerialPortTest, RefusesWhatNamesNoPort) {
    struct Case { const char* name; int err; };
    const Case cases[] = {
        {"LPT1", ENOENT},
        {"/tmp", ENOENT},
        {"/dev/no-such-tty", ENOENT},
        {"COM0", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SerialPort port;
        int err = 0;
        EXPECT_FALSE(port.Open(c.name, SerialSettings{}, &err));
        EXPECT_EQ(err, c.err);
        EXPECT_FALSE(port.IsOpen());
    }
    // A link to something that is gone, and a character device that is no terminal: refused
    // before it is opened, like a port that does not exist.
    ASSERT_EQ(::symlink("/nonexistent/tty", ports.File("COM9").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", ports.File("COM10").c_str()), 0);
    platform::SerialPort port;
    int err = 0;
    platform::SerialOpenStep step = platform::SerialOpenStep::ApplySettings;
    EXPECT_FALSE(port.Open("COM9", SerialSettings{}, &err, &step));
    EXPECT_EQ(err, ENOENT);
    EXPECT_EQ(step, platform::SerialOpenStep::Open);
    EXPECT_FALSE(port.Open("COM10", SerialSettings{}, &err));
    EXPECT_EQ(err, ENOENT);
    SerialSettings bad;
    bad.dataBits = 9;
    EXPECT_FALSE(port.Open("COM7", bad, &err, &step));
    EXPECT_EQ(err, EINVAL);
    EXPECT_EQ(step, platform::SerialOpenStep::ApplySettings);
}

TEST_F(SerialPortTest, OpensOnlyTerminalDevices) {
    // A folder of links as a peer could name them: only what ends at a terminal is a port.
    testkit::TempDir links;
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), links.File("pts").c_str()), 0);
    ASSERT_EQ(::symlink(links.File("pts").c_str(), links.File("chain").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", links.File("zero").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/ptmx", links.File("ptmx").c_str()), 0);
    struct Case { std::string path; bool ok; };
    const Case cases[] = {
        {pty.SlavePath(), true},
        {links.File("pts"), true},
        {links.File("chain"), true},
        {"/dev/pts/../pts/" + pty.SlavePath().substr(9), true},
        {"/dev/null", false},
        {"/dev/zero", false},
        {links.File("zero"), false},
        {"/dev/ptmx", false},
        {links.File("ptmx"), false},
        {"/dev/pts/ptmx", false},
        {"/dev/pts", false},
        {"/dev/pts/", false},
        {"/dev/tty-no-such", false},
        {"/etc/passwd", false},
        {links.Path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string real = "stale";
        EXPECT_EQ(platform::IsTerminalDevice(c.path, real), c.ok);
        EXPECT_EQ(real, c.ok ? pty.SlavePath() : "");
    }
    // The same refusal when the name comes through a COM link or as a /dev/ path.
    ASSERT_EQ(::symlink("/dev/zero", ports.File("COM11").c_str()), 0);
    for (const char* name : {"COM11", "/dev/zero", "/dev/ptmx"}) {
        SCOPED_TRACE(name);
        platform::SerialPort port;
        int err = 0;
        EXPECT_FALSE(port.Open(name, SerialSettings{}, &err));
        EXPECT_EQ(err, ENOENT);
    }
}

}  // namespace
