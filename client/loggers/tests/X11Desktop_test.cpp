// The X11 backend of the desktop windows against a real display with a window manager: a
// window of our own with a Win-Test-like title is found, seen minimised and restored, and
// activated; a window that is gone or never was costs no X error; the program's own windows
// are told from others by process and host.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/loggers/WtInterface.h"
#include "client/loggers/X11Desktop.h"
#include "client/loggers/tests/LoggerTestSupport.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

constexpr int kWaitMs = 5000;

// A top-level window of the test's own connection, titled as a logging program's.
class LoggerWindow {
public:
    explicit LoggerWindow(const std::string& title) {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0, 0);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        XMapWindow(display, window);
        XFlush(display);
    }
    ~LoggerWindow() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // Marks the window as a program's: _NET_WM_PID and, when given, WM_CLIENT_MACHINE.
    void Owner(long pid, const std::string& host) {
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        if (!host.empty()) {
            XTextProperty text{};
            char* name = const_cast<char*>(host.c_str());
            if (XStringListToTextProperty(&name, 1, &text)) {
                XSetWMClientMachine(display, window, &text);
                XFree(text.value);
            }
        }
        XSync(display, False);
    }
    void Minimise() {
        XIconifyWindow(display, window, DefaultScreen(display));
        XFlush(display);
    }
    void Destroy() {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }
    Display* display = nullptr;
    Window window = 0;
};

// The fake platform with the real desktop.
class X11Platform : public FakePlatform {
public:
    DesktopWindows& Desktop() override { return x11; }
    X11Desktop x11;
};

class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    bool Listed(DesktopWindow w) {
        const auto list = desktop.TopLevel();
        return std::find(list.begin(), list.end(), w) != list.end();
    }
    X11Desktop desktop;
};

TEST_F(X11DesktopTest, FindsSeesMinimisedAndActivatesAWindow) {
    LoggerWindow wt("WT - CQWW.wtb [STN1]");
    ASSERT_NE(wt.display, nullptr);
    if (!testkit::WaitUntil([&] { return Listed(wt.window); }, kWaitMs)) {
        GTEST_SKIP() << "no window manager lists the windows";
    }
    EXPECT_TRUE(desktop.Exists(wt.window));
    EXPECT_EQ(desktop.Title(wt.window), "WT - CQWW.wtb [STN1]");
    EXPECT_FALSE(desktop.IsMinimised(wt.window));

    // The interface finds it by its title among all top-level windows.
    X11Platform platform;
    LoggerPlatform::Install(&platform);
    {
        WtInterface logger;
        logger.Activate();
        logger.HandleDatagram(std::string("STATUS: \"STN1\" a b c d 0 1 x 1") + "\xC7" +
                              std::string(1, '\0'));
        wt.Minimise();
        ASSERT_TRUE(testkit::WaitUntil([&] { return desktop.IsMinimised(wt.window); }, kWaitMs));
        EXPECT_TRUE(logger.ReturnToLogger());
        EXPECT_TRUE(testkit::WaitUntil(
            [&] { return !desktop.IsMinimised(wt.window) && desktop.Active() == wt.window; },
            kWaitMs));
    }
    LoggerPlatform::Install(nullptr);

    const DesktopWindow gone = wt.window;
    wt.Destroy();
    EXPECT_FALSE(desktop.Exists(gone));
    EXPECT_EQ(desktop.Title(gone), "");
    EXPECT_FALSE(desktop.IsMinimised(gone));
    desktop.Activate(gone);
    EXPECT_FALSE(desktop.Exists(0x12345));
    EXPECT_FALSE(Listed(gone));
}

TEST_F(X11DesktopTest, TheProgramsOwnWindowsAreToldByProcessAndHost) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const struct {
        const char* name;
        long pid;
        std::string machine;
        bool own;
    } cases[] = {
        {"this process on this host", static_cast<long>(getpid()), host, true},
        {"this process, no host named", static_cast<long>(getpid()), "", true},
        {"another process", static_cast<long>(getpid()) + 1, host, false},
        {"this process number on another host", static_cast<long>(getpid()), "elsewhere", false},
        {"no process named", -1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerWindow w("Entry Window");
        ASSERT_NE(w.display, nullptr);
        if (c.pid >= 0) w.Owner(c.pid, c.machine);
        EXPECT_EQ(desktop.IsOwn(w.window), c.own);
        const DesktopWindow gone = w.window;
        w.Destroy();
        EXPECT_FALSE(desktop.IsOwn(gone));
    }
    EXPECT_FALSE(desktop.IsOwn(0));
}

}  // namespace
