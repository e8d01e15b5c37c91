// COM port names: the pure name parsing, and resolution against a ports folder of links.
#include "platform/PortName.h"

#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The field n is the expected port number and is checked only when ok is true.
struct ComCase { const char* name; bool ok; int n; };
// Accepted names run from COM1 to COM256. The prefix may be in any case. Leading zeros, signs,
// blanks, trailing characters and other prefixes are refused.
const ComCase kComNames[] = {
    {"COM1", true, 1},      {"com25", true, 25},   {"CoM256", true, 256},
    {"COM0", false, 0},     {"COM257", false, 0},  {"COM007", false, 0},
    {"COM", false, 0},      {"COM1a", false, 0},   {"COM-1", false, 0},
    {"COM1000", false, 0},  {" COM1", false, 0},   {"LPT1", false, 0},
    {"", false, 0},         {"COM+1", false, 0},   {"CON1", false, 0},
};

TEST(PortName, ParsesComNames) {
    for (const auto& c : kComNames) {
        SCOPED_TRACE(c.name);
        // The -7 start value shows that a failed parse leaves n untouched.
        int n = -7;
        EXPECT_EQ(platform::ParseComName(c.name, n), c.ok);
        EXPECT_EQ(n, c.ok ? c.n : -7);
    }
}

TEST(PortName, ResolvesAgainstPortsFolder) {
    testkit::TempDir dir;
    // A COMn link in the folder is preferred over the default device name.
    ASSERT_EQ(::symlink("/dev/null", dir.File("COM7").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/tty", dir.File("COM9").c_str()), 0);   // dangling
    dir.Write("plain", "x");
    struct Case { const char* name; bool ok; std::string path; };
    // COM names with no link map to /dev/ttyS(n-1), so COM8 becomes /dev/ttyS7. A path is accepted
    // only when it names a character device. Plain names and relative paths are refused.
    const Case cases[] = {
        {"COM7", true, dir.File("COM7")},
        {"com7", true, dir.File("COM7")},
        {"COM9", true, dir.File("COM9")},          // the link is used; opening it fails later
        {"COM8", true, "/dev/ttyS7"},
        {"COM1", true, "/dev/ttyS0"},
        {"COM256", true, "/dev/ttyS255"},
        {"COM257", false, ""},
        {"/dev/null", true, "/dev/null"},          // a character device
        {"/dev/shm", false, ""},                   // a folder
        {"/dev/no-such-device", false, ""},
        {"/tmp/COM7", false, ""},
        {"plain", false, ""},
        {"", false, ""},
        {"../COM7", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "stale" start value shows that every failure sets path to empty.
        std::string path = "stale";
        EXPECT_EQ(platform::ResolvePortNameIn(c.name, dir.Path(), path), c.ok);
        EXPECT_EQ(path, c.path);
    }
}

TEST(PortName, UsesZevoPortsFromEnvironment) {
    testkit::TempDir dir;
    ASSERT_EQ(::symlink("/dev/null", dir.File("COM3").c_str()), 0);
    // The old ZEVO_PORTS value is kept so it can be restored at the end for later tests.
    const char* old = std::getenv("ZEVO_PORTS");
    const std::string saved = old ? old : "";
    ::setenv("ZEVO_PORTS", dir.Path().c_str(), 1);
    std::string path;
    EXPECT_TRUE(platform::ResolvePortName("COM3", path));
    EXPECT_EQ(path, dir.File("COM3"));
    // COM4 has no link in the folder, so it falls back to /dev/ttyS3.
    EXPECT_TRUE(platform::ResolvePortName("COM4", path));
    EXPECT_EQ(path, "/dev/ttyS3");
    if (old) ::setenv("ZEVO_PORTS", saved.c_str(), 1); else ::unsetenv("ZEVO_PORTS");
}

}  // namespace
