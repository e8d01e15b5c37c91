#include "platform/Spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/Testkit.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string ReadLink(const std::string& path) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Runs a shell script in a spawned child with the extra arguments as "$@"; what it prints goes
// to a file, which appears whole once the script is done. $stdout names what the child got as
// its standard output (the script's own output goes to the file).
std::string RunScript(const testkit::TempDir& dir, const std::string& script,
                      std::vector<std::string> extra = {},
                      platform::SpawnStreams streams = platform::SpawnStreams::Inherit) {
    static int runs = 0;
    const std::string out = dir.File("out" + std::to_string(runs++));
    std::vector<std::string> args = {
        "-c", "out=$1; shift; stdout=$(readlink /proc/$$/fd/1); { " + script +
                  "; } > \"$out.tmp\"; mv \"$out.tmp\" \"$out\"",
        "sh", out};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = platform::Spawn("/bin/sh", args, streams);
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(testkit::WaitUntil([&] { return Exists(out); }, 10000));
    return ReadFile(out);
}

TEST(Spawn, ArgumentsArriveVerbatim) {
    testkit::TempDir dir;
    const std::vector<std::string> extra = {"*ZEVO_SERVER_1_2", "two words", "", "$HOME;x"};
    const std::string got = RunScript(dir, "printf '[%s]\\n' \"$@\"", extra);
    EXPECT_EQ(got, "[*ZEVO_SERVER_1_2]\n[two words]\n[]\n[$HOME;x]\n");
}

TEST(Spawn, ChildGetsNoDescriptorBeyondTheStandardThree) {
    for (const auto streams : {platform::SpawnStreams::Inherit, platform::SpawnStreams::Null}) {
        SCOPED_TRACE(streams == platform::SpawnStreams::Null ? "null streams" : "inherited streams");
        testkit::TempDir dir;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);   // deliberately without close-on-exec
        const int file = open(dir.File("open").c_str(), O_CREAT | O_RDWR, 0600);
        ASSERT_GE(file, 0);
        const std::vector<std::string> ours = {std::to_string(fds[0]), std::to_string(fds[1]),
                                               std::to_string(file)};
        // The shell looks at its own descriptors under our numbers (all below the ones the
        // shell itself uses for redirection, 10 and up).
        ASSERT_LT(file, 10);
        const std::string got = RunScript(
            dir, "for n in \"$@\"; do [ -e /proc/$$/fd/$n ] && echo \"$n open\" || echo \"$n closed\"; done",
            ours, streams);
        EXPECT_EQ(got, ours[0] + " closed\n" + ours[1] + " closed\n" + ours[2] + " closed\n");
        close(fds[0]);
        close(fds[1]);
        close(file);
    }
}

TEST(Spawn, StandardStreamsAreOursOrNull) {
    testkit::TempDir dir;
    // Inherited: standard error is the test's own.
    const std::string ownError = ReadLink("/proc/self/fd/2");
    ASSERT_NE(ownError, "/dev/null");
    EXPECT_EQ(RunScript(dir, "readlink /proc/$$/fd/2"), ownError + "\n");
    // Null: all three are /dev/null, so a child that outlives us holds none of our pipes.
    EXPECT_EQ(RunScript(dir, "readlink /proc/$$/fd/0; echo \"$stdout\"; readlink /proc/$$/fd/2", {},
                        platform::SpawnStreams::Null),
              "/dev/null\n/dev/null\n/dev/null\n");
}

TEST(Spawn, EndedChildIsReapedAndLeavesNoZombie) {
    const pid_t pid = platform::Spawn("/bin/true", {});
    ASSERT_GT(pid, 0);
    const std::string proc = "/proc/" + std::to_string(pid);
    // A zombie keeps its /proc entry until it is reaped.
    EXPECT_TRUE(testkit::WaitUntil([&] { return !Exists(proc); }, 10000));
}

TEST(Spawn, MissingProgramFailsWithItsError) {
    errno = 0;
    EXPECT_EQ(platform::Spawn("/nonexistent/zevo-nothing", {}), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(Spawn, SelfAndSiblingsAreFoundBesideTheExecutable) {
    const std::string self = platform::SelfExe();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], '/');
    EXPECT_TRUE(Exists(self));
    EXPECT_NE(self.find("Spawn_test"), std::string::npos);
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    EXPECT_EQ(platform::SiblingExe("zevo-rotator"), folder + "zevo-rotator");
}

}  // namespace
