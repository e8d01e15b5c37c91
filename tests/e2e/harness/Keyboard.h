// Working a program's windows on the shared X display: xdotool through a bounded shell, the
// visible windows of a process, the keyboard turn that keeps two tests from typing into each
// other's windows, and the display's selection (what a text entry holds, read back after Ctrl+A).
#pragma once

#include <sys/types.h>

#include <string>

namespace testkit {

/// Runs a shell command (bounded by timeout 10) and returns what it printed on standard
/// output, without the last line ends. When the program it starts with is not installed, the
/// running test fails once, naming it.
std::string Shell(const std::string& command);

/// The last visible top-level window of a process, "" while it has none. With a title, only a
/// window with exactly that title counts.
std::string WindowOf(pid_t pid, const std::string& title = "");

/// The place of a window's frame on the screen, from xdotool ("x,y"); "" when unknown.
std::string ScreenPosition(const std::string& window);

/// WindowOf, asked again until a window is there or timeoutMs has passed ("" then).
std::string WaitForWindow(pid_t pid, int timeoutMs, const std::string& title = "");

/// The keyboard of the display is shared by every test that runs on it: a test types only
/// while it holds this lock (one file per display), from the first key until it has seen the
/// effect.
class KeyboardTurn {
public:
    KeyboardTurn();
    ~KeyboardTurn();
    KeyboardTurn(const KeyboardTurn&) = delete;
    KeyboardTurn& operator=(const KeyboardTurn&) = delete;
private:
    int m_fd = -1;
};

/// Types keys into the window: "alt+f 2" opens the File menu and picks the second item.
/// Focus and the first key go in one call: once a menu is open it holds the keyboard, so a
/// window of another test that comes up meanwhile cannot take the keys.
void Keys(const std::string& window, const std::string& keys);

/// The text of the display's PRIMARY selection (what the window that owns it has selected, as a
/// text entry selects it on Ctrl+A), or "" when nobody owns it or no answer came in timeoutMs.
std::string PrimarySelection(int timeoutMs = 2000);

/// Clicks at a point of the window: buttons "1" left, "3" right, "--repeat 2 1" a double
/// click. The window is raised first, since another program's window may lie over it, and the
/// pointer moves within it before the click, since a window that came up under a resting
/// pointer has not seen it enter.
void Click(const std::string& window, int x, int y, const std::string& buttons = "1");

/// As Click, with xdotool's own commands at the point instead of the click: "mousedown 1 sleep
/// 1.5 mouseup 1" holds the left button down for a second and a half.
void AtPoint(const std::string& window, int x, int y, const std::string& commands);

}  // namespace testkit
