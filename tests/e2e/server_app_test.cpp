// The server program as an operator meets it: start-up from the command line, the recent-file
// list, the one-configuration-per-run rule and the restart hand-over. It runs under an X
// display (the suite's Xvfb); menus are worked with xdotool, the log is read on standard error.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using testkit::Keys;
using testkit::KeyboardTurn;
using testkit::Process;
using testkit::Shell;
using testkit::WindowOf;
using testkit::TempDir;

constexpr int kStartMs = 20000;
constexpr const char* kRefusal = "The server must be restarted to read another configuration file";

std::string WindowName(const std::string& id) { return Shell("xdotool getwindowname " + id); }

// "X=… Y=… WIDTH=… HEIGHT=…" of a window on the screen.
std::string Geometry(const std::string& id) {
    std::string g = Shell("xdotool getwindowgeometry --shell " + id);
    const auto screen = g.find("SCREEN=");
    if (screen != std::string::npos) g.erase(screen, g.find('\n', screen) - screen + 1);
    const auto window = g.find("WINDOW=");
    if (window != std::string::npos) g.erase(window, g.find('\n', window) - window + 1);
    return g;
}

// A folder that stands in for the operator's home, profile and runtime folders.
class ServerApp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
        mkdir(m_home.File("run").c_str(), 0700);
    }

    std::unique_ptr<Process> Start(const std::vector<std::string>& args,
                                   const std::string& configHome = "") {
        auto p = Process::Start(
            "zevo-server", args,
            {"HOME=" + m_home.Path(),
             "XDG_CONFIG_HOME=" + (configHome.empty() ? m_home.File("cfg") : configHome),
             "XDG_RUNTIME_DIR=" + m_home.File("run")},
            m_home.Path());
        EXPECT_NE(p, nullptr);
        return p;
    }

    // A configuration whose JSON is broken on the given line (counted from 1).
    std::string BrokenConfig(const std::string& name, int badLine) {
        std::string text = "{\n";
        for (int line = 2; line < badLine; ++line) text += "  \"_comment\": \"line\",\n";
        text += "  \"TCPPort\": 12059 12060,\n";
        text += "  \"StartZEVORotator\": false\n}\n";
        return m_home.Write(name, text);
    }

    std::string Profile() {
        std::ifstream in(m_home.File("cfg/zevo/server.ini"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir m_home;
};

struct JsonErrorCase {
    const char* name;
    std::string text;
    std::string expected;   // in the log line that names the fault
};

TEST_F(ServerApp, JsonErrorIsLoggedWithItsLineAndNothingIsRead) {
    const JsonErrorCase cases[] = {
        {"two values without comma", "{\n  \"TCPPort\": 1,\n  \"UDPPort\": 2 3\n}\n", "at line 3"},
        {"comment lines count", "# station\n# of the club\n{\n\n  \"TCPPort\": ]\n}\n",
         "at line 5"},
        {"file breaks off inside the root", "{\n  \"Radios\": [\n", "JSON: Error reading file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = m_home.Write("broken.zevo", c.text);
        auto server = Start({file});
        ASSERT_NE(server, nullptr);
        EXPECT_TRUE(server->WaitForOutput(c.expected, kStartMs)) << server->Output();
        EXPECT_TRUE(server->WaitForOutput("JSON: ", kStartMs)) << server->Output();
        const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(WindowName(window), "broken.zevo - ZEVO Server");
        // The loader stops after the JSON library's message.
        EXPECT_EQ(server->CountOutput("lines from configuration file"), 0) << server->Output();
        EXPECT_TRUE(server->Running());
    }
}

TEST_F(ServerApp, LastWithEmptyRecentListStartsWithEmptyDocument) {
    auto server = Start({"/last"});
    ASSERT_NE(server, nullptr);
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty()) << server->Output();
    EXPECT_EQ(WindowName(window), "ZEVO Config - ZEVO Server");
    EXPECT_EQ(server->CountOutput("configuration file"), 0) << server->Output();
    EXPECT_EQ(server->CountOutput("JSON"), 0) << server->Output();
    // Building the window broke none of the toolkit's rules.
    EXPECT_EQ(server->CountOutput("Internal check failed"), 0) << server->Output();
    EXPECT_TRUE(server->Running());
}

TEST_F(ServerApp, StopSignalClosesTheWindowInOrder) {
    auto server = Start({});
    ASSERT_NE(server, nullptr);
    ASSERT_FALSE(testkit::WaitForWindow(server->Pid(), kStartMs).empty());
    EXPECT_EQ(server->Stop(kStartMs), 0) << server->Output();
}

TEST_F(ServerApp, LastReadsTheMostRecentFileOfAnEarlierRun) {
    const std::string older = BrokenConfig("older.zevo", 4);
    const std::string newer = BrokenConfig("newer.zevo", 6);
    for (const auto& file : {older, newer}) {
        auto first = Start({file});
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->WaitForOutput("JSON: ", kStartMs)) << first->Output();
    }
    EXPECT_NE(Profile().find(newer), std::string::npos) << Profile();

    auto server = Start({"/last"});
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->WaitForOutput("at line 6", kStartMs)) << server->Output();
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(WindowName(window), "newer.zevo - ZEVO Server");
    EXPECT_EQ(server->CountOutput("at line 4"), 0) << server->Output();
}

TEST_F(ServerApp, SecondConfigurationOfARunIsRefused) {
    const std::string first = BrokenConfig("first.zevo", 3);
    const std::string second = BrokenConfig("second.zevo", 7);
    {   // Puts the second file into the recent-file list.
        auto earlier = Start({second});
        ASSERT_NE(earlier, nullptr);
        ASSERT_TRUE(earlier->WaitForOutput("at line 7", kStartMs)) << earlier->Output();
    }
    auto server = Start({first});
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->WaitForOutput("at line 3", kStartMs)) << server->Output();
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty());

    {   // File, then the second recent file: the one read in the earlier run.
        KeyboardTurn turn;
        Keys(window, "alt+f 2");
        EXPECT_TRUE(server->WaitForOutput(kRefusal, kStartMs)) << server->Output();
    }
    EXPECT_EQ(server->CountOutput("at line 7"), 0) << server->Output();
    EXPECT_EQ(WindowName(window), "first.zevo - ZEVO Server");

    {   // Every further attempt is refused in the same way, the same file again too.
        KeyboardTurn turn;
        Keys(window, "alt+f 1");
        EXPECT_TRUE(testkit::WaitUntil([&] { return server->CountOutput(kRefusal) == 2; },
                                       kStartMs))
            << server->Output();
    }
    EXPECT_TRUE(server->Running());
}

TEST_F(ServerApp, MissingFileIsLoggedAndDoesNotUseUpTheRun) {
    auto server = Start({m_home.File("absent.zevo")});
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->WaitForOutput("Unable to open configuration file " +
                                          m_home.File("absent.zevo") + ": No such file or directory",
                                      kStartMs))
        << server->Output();
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(WindowName(window), "ZEVO Config - ZEVO Server");
    EXPECT_EQ(Profile().find("absent.zevo"), std::string::npos) << Profile();
}

TEST_F(ServerApp, RecentFileThatIsGoneIsLoggedAndLeavesTheList) {
    const std::string gone = BrokenConfig("gone.zevo", 3);
    {
        auto earlier = Start({gone});
        ASSERT_NE(earlier, nullptr);
        ASSERT_TRUE(earlier->WaitForOutput("at line 3", kStartMs)) << earlier->Output();
    }
    ASSERT_NE(Profile().find(gone), std::string::npos);
    ASSERT_EQ(unlink(gone.c_str()), 0);

    auto server = Start({});
    ASSERT_NE(server, nullptr);
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty());
    {
        KeyboardTurn turn;
        Keys(window, "alt+f 1");
        EXPECT_TRUE(server->WaitForOutput(
            "Unable to open configuration file " + gone + ": No such file or directory", kStartMs))
            << server->Output();
    }
    EXPECT_TRUE(testkit::WaitUntil([&] { return Profile().find(gone) == std::string::npos; },
                                   kStartMs))
        << Profile();
    EXPECT_EQ(WindowName(window), "ZEVO Config - ZEVO Server");
}

struct LevelCase {
    const char* name;
    std::string viewKeys;                 // picks a level in the View menu
    std::vector<std::string> shown;       // lines of the load that must appear
    std::vector<std::string> dropped;     // lines of the load that must not
};

TEST_F(ServerApp, ViewMenuLevelDecidesWhichLinesAreShown) {
    const std::string config = m_home.Write(
        "station.zevo", "{\n  \"StartZEVORotator\": false,\n  \"Radios\": [ ]\n}\n");
    {   // Puts the configuration into the recent-file list.
        auto earlier = Start({config});
        ASSERT_NE(earlier, nullptr);
        ASSERT_TRUE(earlier->WaitForOutput("Read 5 lines from configuration file", kStartMs))
            << earlier->Output();
    }
    const std::string errorLine = "Configuration errors prevent startup.  Fix and restart";
    const LevelCase cases[] = {
        {"errors", "alt+v e", {errorLine},
         {"Read 5 lines", "Found Radios in config", "Shutting down IO Manager"}},
        {"information", "alt+v Down Down Return", {"Read 5 lines", errorLine},
         {"Found Radios in config", "Shutting down IO Manager"}},
        {"debug", "alt+v Down Down Down Return",
         {"Found Radios in config", "Read 5 lines", errorLine, "Shutting down IO Manager"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file that cannot be opened does not use up the run: the recent file still reads.
        auto server = Start({m_home.File("absent.zevo")});
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->WaitForOutput("Unable to open configuration file", kStartMs));
        const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
        ASSERT_FALSE(window.empty());
        KeyboardTurn turn;
        Keys(window, c.viewKeys);
        Keys(window, "alt+f 1");
        ASSERT_TRUE(server->WaitForOutput(errorLine, kStartMs)) << server->Output();
        // File, Exit: the orderly exit stops the I/O manager, which says so at debug level.
        Keys(window, "alt+f Up Return");
        EXPECT_EQ(server->WaitExit(kStartMs), 0) << server->Output();
        for (const auto& line : c.shown) EXPECT_EQ(server->CountOutput(line), 1) << line;
        for (const auto& line : c.dropped) EXPECT_EQ(server->CountOutput(line), 0) << line;
    }
}

TEST_F(ServerApp, UnusableProfileFolderIsLoggedAndTheConfigurationStillReads) {
    const std::string config = BrokenConfig("station.zevo", 4);
    // The profile folder's place is taken by a file: nothing can be stored there.
    const std::string notAFolder = m_home.Write("not-a-folder", "x");
    auto server = Start({config}, notAFolder);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->WaitForOutput("at line 4", kStartMs)) << server->Output();
    EXPECT_TRUE(server->WaitForOutput("not-a-folder", kStartMs)) << server->Output();
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty()) << server->Output();
    EXPECT_EQ(WindowName(window), "station.zevo - ZEVO Server");
    EXPECT_TRUE(server->Running());
}

// Holds a hand-over lock as a restarting server does.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) != 0) Release();
    }
    ~HeldLock() { Release(); }
    bool Held() const { return m_fd >= 0; }
    void Release() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
private:
    int m_fd = -1;
};

TEST_F(ServerApp, RestartedInstanceWaitsForTheOldOnesLock) {
    HeldLock old(m_home.File("run/ZEVO_SERVER_1F_676A1B2C.lock"));
    ASSERT_TRUE(old.Held());
    auto server = Start({"*ZEVO_SERVER_1F_676A1B2C"});
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->WaitForOutput("Waiting for the previous server to end", kStartMs))
        << server->Output();
    // While the old instance lives the new one shows no window.
    EXPECT_TRUE(WindowOf(server->Pid()).empty());
    old.Release();
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty()) << server->Output();
    EXPECT_EQ(WindowName(window), "ZEVO Config - ZEVO Server");
    EXPECT_EQ(server->CountOutput("has not ended"), 0) << server->Output();
}

TEST_F(ServerApp, RestartedInstanceGoesOnWhenTheOldOneDoesNotEnd) {
    HeldLock old(m_home.File("run/ZEVO_SERVER_2_3.lock"));
    ASSERT_TRUE(old.Held());
    auto server = Start({"*ZEVO_SERVER_2_3"});
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->WaitForOutput(
        "The previous server has not ended after 5000 ms; starting anyway", kStartMs))
        << server->Output();
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty()) << server->Output();
    EXPECT_EQ(WindowName(window), "ZEVO Config - ZEVO Server");
}

TEST_F(ServerApp, UnusableHandOverNameIsLoggedAndIgnored) {
    auto server = Start({"*../../etc/passwd"});
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->WaitForOutput("Ignoring unusable restart hand-over name", kStartMs))
        << server->Output();
    EXPECT_FALSE(testkit::WaitForWindow(server->Pid(), kStartMs).empty());
}

// The pid of a running process whose command line holds text, or -1.
pid_t FindProcess(const std::string& text, pid_t except) {
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    pid_t found = -1;
    while (dirent* e = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0 || pid == except) continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline");
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.find(text) != std::string::npos) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// Whether a process has ended (gone, or a zombie that its parent has not reaped yet).
bool Ended(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

TEST_F(ServerApp, RestartCommandStartsANewServerAfterTheOldOneEnds) {
    auto server = Start({});
    ASSERT_NE(server, nullptr);
    const std::string window = testkit::WaitForWindow(server->Pid(), kStartMs);
    ASSERT_FALSE(window.empty());
    Shell("xdotool windowsize --sync " + window + " 900 500");
    Shell("xdotool windowmove --sync " + window + " 200 150");
    const std::string geometry = Geometry(window);
    ASSERT_NE(geometry.find("WIDTH=900"), std::string::npos) << geometry;
    // The new server is in the old one's process group: the old one is not reaped (which ends
    // the group) until the end of the test.
    char hex[32];
    std::snprintf(hex, sizeof hex, "*ZEVO_SERVER_%X_", static_cast<unsigned>(server->Pid()));
    pid_t successor = -1;
    {   // File menu from the bottom: Exit, then Restart.
        KeyboardTurn turn;
        Keys(window, "alt+f Up Up Return");
        testkit::WaitUntil([&] { return (successor = FindProcess(hex, server->Pid())) > 0; },
                           kStartMs);
    }
    ASSERT_GT(successor, 0) << server->Output();
    const std::string next = testkit::WaitForWindow(successor, kStartMs);
    ASSERT_FALSE(next.empty()) << server->Output();
    EXPECT_EQ(WindowName(next), "ZEVO Config - ZEVO Server");
    // It comes up at the old window's place and size.
    EXPECT_TRUE(testkit::WaitUntil([&] { return Geometry(next) == geometry; }, 5000))
        << Geometry(next) << " instead of " << geometry;
    EXPECT_TRUE(Ended(server->Pid()));
    EXPECT_EQ(server->CountOutput("has not ended"), 0) << server->Output();
    EXPECT_EQ(server->WaitExit(kStartMs), 0) << server->Output();
    if (FindProcess(hex, server->Pid()) == successor) kill(successor, SIGKILL);
}

}  // namespace
