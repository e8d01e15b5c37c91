/*
 * Tests a named lock that one process holds while others wait for it to be let go. An instance
 * takes the lock with Acquire and gives it up with Release, or with KeepUntilExit makes it last
 * until the process ends. The static WaitForRelease reports Released, TimedOut or BadName. PathFor
 * puts the lock file in XDG_RUNTIME_DIR, or in /tmp when that is unset or empty. ValidName decides
 * which names are refused.
 */
#include "platform/HandoverLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/harness/Testkit.h"

namespace {

using platform::HandoverLock;
using Result = HandoverLock::WaitResult;

// Points the runtime folder at a fresh temp folder for the test's lifetime.
class HandoverLockTest : public ::testing::Test {
protected:
    // The folder is set on every SetUp, and PathFor reads it on each call, so each test's lock
    // files land in its own temp folder.
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    testkit::TempDir m_dir;
};

TEST_F(HandoverLockTest, WaiterSeesTheLockHeldUntilItsHolderLetsGo) {
    HandoverLock old;
    ASSERT_TRUE(old.Acquire("ZEVO_SERVER_1A_5F00"));
    EXPECT_EQ(HandoverLock::PathFor("ZEVO_SERVER_1A_5F00"),
              m_dir.Path() + "/ZEVO_SERVER_1A_5F00.lock");
    EXPECT_EQ(access(HandoverLock::PathFor("ZEVO_SERVER_1A_5F00").c_str(), F_OK), 0);
    // A short wait while the lock is still held must give TimedOut and not block.
    EXPECT_EQ(HandoverLock::WaitForRelease("ZEVO_SERVER_1A_5F00", 60), Result::TimedOut);
    old.Release();
    EXPECT_EQ(HandoverLock::WaitForRelease("ZEVO_SERVER_1A_5F00", 5000), Result::Released);
    // The waiter tidies the lock file away once the lock is free.
    EXPECT_NE(access(HandoverLock::PathFor("ZEVO_SERVER_1A_5F00").c_str(), F_OK), 0);
}

TEST_F(HandoverLockTest, LockThatNobodyMadeCountsAsReleased) {
    // A name with no lock file is reported as Released at once, without sitting out the 5000
    // timeout.
    EXPECT_EQ(HandoverLock::WaitForRelease("never_made", 5000), Result::Released);
}

TEST_F(HandoverLockTest, KeptLockLastsUntilTheHoldingProcessEnds) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child holds the lock, so the test can show that the lock is tied to the life of a
    // process rather than to the object.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            HandoverLock lock;
            const bool ok = lock.Acquire("handover");
            // This is called before the object is destroyed at the closing brace; the pipe byte
            // tells the parent whether Acquire worked.
            lock.KeepUntilExit();
            char c = ok ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
        }   // the object is gone; the lock must stay until the process ends
        // The child stays alive, still holding the lock, until the parent kills it.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    // Blocks until the child has written, so the parent only checks the lock once the child holds
    // it.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');

    EXPECT_EQ(HandoverLock::WaitForRelease("handover", 60), Result::TimedOut);
    HandoverLock second;
    EXPECT_FALSE(second.Acquire("handover"));   // only one holder at a time

    // SIGKILL runs no destructors, so only the end of the process can free the lock here.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(HandoverLock::WaitForRelease("handover", 5000), Result::Released);
}

TEST_F(HandoverLockTest, SpawnedChildrenDoNotInheritTheLock) {
    HandoverLock lock;
    ASSERT_TRUE(lock.Acquire("inherit"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Had the lock been passed on across exec, the 30 s sleep would keep it held past the 5000
        // wait below.
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    lock.Release();
    // The exec'd child still runs; the lock is free all the same.
    EXPECT_EQ(HandoverLock::WaitForRelease("inherit", 5000), Result::Released);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

struct NameCase {
    const char* name;
    std::string lockName;
};

TEST_F(HandoverLockTest, NamesThatAreNotPlainAreRefused) {
    const NameCase cases[] = {
        {"empty", ""},
        {"parent folder", "../escape"},
        {"slash", "a/b"},
        {"absolute", "/etc/passwd"},
        {"hidden", ".hidden"},
        {"blank", "a b"},
        {"control character", std::string("a\nb")},
        {"too long", std::string(201, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name is refused both by the static wait and by an instance's Acquire.
        EXPECT_EQ(HandoverLock::WaitForRelease(c.lockName, 5000), Result::BadName);
        HandoverLock lock;
        EXPECT_FALSE(lock.Acquire(c.lockName));
    }
    // 200 characters is the longest name accepted; the 201-character case above is refused.
    EXPECT_TRUE(HandoverLock::ValidName(std::string(200, 'x')));
    EXPECT_TRUE(HandoverLock::ValidName("ZEVO_SERVER_3039_676A1B2C"));
}

TEST_F(HandoverLockTest, FallsBackToTmpWithoutRuntimeFolder) {
    // An unset folder and an empty folder both fall back to /tmp.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(HandoverLock::PathFor("x"), "/tmp/x.lock");
    setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(HandoverLock::PathFor("x"), "/tmp/x.lock");
}

}  // namespace
