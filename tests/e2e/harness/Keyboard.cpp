/*
 * Drives a program's windows on the X display by running xdotool (and sed) through popen, and
 * reads the PRIMARY selection straight through Xlib. Shell is the single path to the tools:
 * WindowOf, ScreenPosition, Keys, Click and AtPoint each build an xdotool command line and pass it
 * to Shell. Shell first checks that the command's program is installed, and if it is not, fails
 * the running test once. WaitForWindow polls WindowOf through WaitUntil. KeyboardTurn holds an
 * exclusive flock on a per-display file in /tmp for as long as it lives, so the tests that type
 * wait on it one after another.
 */
#include "tests/e2e/harness/Keyboard.h"

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>

#include "tests/e2e/harness/Testkit.h"

namespace testkit {

namespace {

// The program a shell command runs first: "env NAME=value ... program" runs program.
std::string FirstProgram(const std::string& command) {
    // Words are split on whitespace, and the first word that is neither "env" nor an assignment is
    // the program. So "env A=1 B=2 gdbus call" gives gdbus, and a command made only of assignments
    // gives "", which RequireInstalled lets through.
    std::istringstream words(command);
    std::string word;
    while (words >> word)
        if (word != "env" && word.find('=') == std::string::npos) return word;
    return "";
}

// A name that holds a slash is checked as a path. Otherwise each PATH directory is tried for an
// executable of that name, with /usr/bin:/bin when PATH is unset. Empty PATH entries are skipped
// rather than read as the current directory.
bool Installed(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A tool that is not installed fails the test that leans on it, by name, once per test: its
// empty answers would otherwise read as a window or a reply that never came.
void RequireInstalled(const std::string& command) {
    const std::string program = FirstProgram(command);
    if (program.empty() || Installed(program)) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The key pairs the running test's full name with the program, so a missing tool fails each
    // test once however many calls that test makes. Outside a test the name part is empty.
    const std::string key = (test ? std::string(test->test_suite_name()) + "." + test->name() : "") +
                            " " + program;
    static std::mutex mutex;
    static std::set<std::string> reported;
    // The function-local statics are shared by every caller, so the mutex guards the set when
    // several threads call at once.
    std::lock_guard<std::mutex> lock(mutex);
    // insert reports true in second only for a key not seen before, and that is what limits the
    // failure to once per test and program.
    if (reported.insert(key).second)
        ADD_FAILURE() << program << " is not installed (scripts/setup installs it); asked: " << command;
}

}  // namespace

std::string Shell(const std::string& command) {
    RequireInstalled(command);
    std::string out;
    // timeout 10 is put before the whole string, so in a pipeline it bounds only the first
    // command. The appended 2>/dev/null applies to the last command of the pipeline. When popen
    // fails, the result is "".
    if (FILE* p = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string WindowOf(pid_t pid, const std::string& title) {
    std::string command = "xdotool search --onlyvisible --pid " + std::to_string(pid);
    // With --all, xdotool requires both the pid and the name to match. The title goes inside a
    // single-quoted regular expression anchored at both ends.
    if (!title.empty()) command += " --all --name '^" + title + "$'";   // pid and title
    const std::string ids = Shell(command);
    // xdotool prints one id per line, and the last line is taken. With a single line, or no
    // output, the whole text is returned unchanged.
    const auto nl = ids.rfind('\n');
    return nl == std::string::npos ? ids : ids.substr(nl + 1);
}

std::string ScreenPosition(const std::string& window) {
    // sed prints only the "x,y" that follows "Position:". When getwindowgeometry fails, nothing is
    // printed and the result is "".
    return Shell("xdotool getwindowgeometry " + window +
                 " | sed -n 's/.*Position: \\([0-9]*,[0-9]*\\).*/\\1/p'");
}

std::string WaitForWindow(pid_t pid, int timeoutMs, const std::string& title) {
    std::string id;
    // The assignment inside the lambda keeps each answer, so on time-out id holds the last answer,
    // which is empty.
    WaitUntil([&] { return !(id = WindowOf(pid, title)).empty(); }, timeoutMs);
    return id;
}

KeyboardTurn::KeyboardTurn() {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "none";
    // Slashes in DISPLAY would make directories in the lock path, so they become underscores.
    // Without DISPLAY, every test shares the file named for "none".
    for (char& ch : display)
        if (ch == '/') ch = '_';
    // O_CREAT with mode 0666 lets any test process create or reuse the file. O_CLOEXEC keeps the
    // descriptor, and with it the lock, out of the programs a test starts.
    m_fd = open(("/tmp/zevo-keyboard-" + display + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                0666);
    // flock blocks with no time-out until the holder closes its descriptor. When open fails, the
    // turn goes ahead with no lock at all.
    if (m_fd >= 0) flock(m_fd, LOCK_EX);   // a holder ends its turn within its time-outs
}

KeyboardTurn::~KeyboardTurn() {
    // Closing the descriptor releases the flock, which ends the turn.
    if (m_fd >= 0) close(m_fd);
}

void Keys(const std::string& window, const std::string& keys) {
    // windowfocus --sync waits until the window has focus before the keys are sent, and --delay
    // 150 puts 150 ms between keys.
    Shell("xdotool windowfocus --sync " + window + " key --delay 150 " + keys);
}

std::string PrimarySelection(int timeoutMs) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "";
    // The selection owner writes its answer into a property of this 1x1 window of our own, which
    // is never mapped.
    const Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "ZEVO_TEST_SELECTION", False);
    // The owner is asked to convert the selection to UTF8_STRING and store it in
    // ZEVO_TEST_SELECTION on our window. When done, it sends SelectionNotify.
    XConvertSelection(display, XA_PRIMARY, utf8, property, own, CurrentTime);
    XFlush(display);
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < end) {
        // XNextEvent would block with no deadline, so XPending is checked every 5 ms and the time
        // limit stays in force.
        if (!XPending(display)) {
            usleep(5000);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Other events are skipped. The first SelectionNotify for PRIMARY ends the loop, whatever
        // it carries.
        if (event.type != SelectionNotify || event.xselection.selection != XA_PRIMARY) continue;
        answered = true;
        if (event.xselection.property == None) break;   // nobody owns it
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so up to 1<<16 of them (256 KiB) of any type are
        // read, and the property is not deleted. Only 8-bit data is taken as text, count bytes
        // long.
        if (XGetWindowProperty(display, own, property, 0, 1 << 16, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success && data) {
            if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
    }
    // The window and the connection are released on every path after the display was opened,
    // time-out included.
    XDestroyWindow(display, own);
    XCloseDisplay(display);
    return text;
}

void Click(const std::string& window, int x, int y, const std::string& buttons) {
    AtPoint(window, x, y, "click " + buttons);
}

void AtPoint(const std::string& window, int x, int y, const std::string& commands) {
    const std::string at = " mousemove --sync --window " + window + " ";
    // The window is raised, and after 0.2 s the pointer moves to (x-1, y-1) and then to (x, y),
    // both relative to the window, before the commands run. For example, x=10, y=20 moves to 9,19
    // and then to 10,20.
    Shell("xdotool windowraise " + window + " sleep 0.2" + at + std::to_string(x - 1) + " " +
          std::to_string(y - 1) + at + std::to_string(x) + " " + std::to_string(y) + " " + commands);
}

}  // namespace testkit
