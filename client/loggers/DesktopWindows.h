// Public. The desktop's top-level windows as the logger interfaces see them: whether a window is
// there, whether it is minimised, its title, the list of top-level windows, the active window,
// activating one, and whether a window is one of the program's own. The program uses the X11
// backend (X11Desktop); tests use a fake. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A window of the desktop; 0 names none.
using DesktopWindow = uint64_t;

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    /// True when the window exists.
    virtual bool Exists(DesktopWindow window) = 0;
    /// True when the window (or the top-level window it lies in) is minimised.
    virtual bool IsMinimised(DesktopWindow window) = 0;
    /// The title of the window (or of the top-level window it lies in); empty when it has none
    /// or is gone.
    virtual std::string Title(DesktopWindow window) = 0;
    /// The managed top-level windows, in the window manager's order.
    virtual std::vector<DesktopWindow> TopLevel() = 0;
    /// The top-level window that has the keyboard focus; 0 when none is known.
    virtual DesktopWindow Active() = 0;
    /// Brings the window forward and gives it the focus; nothing happens when it is gone.
    virtual void Activate(DesktopWindow window) = 0;
    /// True when the window (or the top-level window it lies in) belongs to this program.
    virtual bool IsOwn(DesktopWindow window) = 0;
};

/// A desktop with no windows, for a program without a display.
class NoDesktop : public DesktopWindows {
public:
    bool Exists(DesktopWindow) override { return false; }
    bool IsMinimised(DesktopWindow) override { return false; }
    std::string Title(DesktopWindow) override { return ""; }
    std::vector<DesktopWindow> TopLevel() override { return {}; }
    DesktopWindow Active() override { return 0; }
    void Activate(DesktopWindow) override {}
    bool IsOwn(DesktopWindow) override { return false; }
};
