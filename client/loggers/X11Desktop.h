// Public. The desktop's windows on X11, through libX11 and the window manager's EWMH
// properties: _NET_CLIENT_LIST (the top-level windows), _NET_WM_NAME (titles),
// _NET_WM_STATE_HIDDEN (minimised) and _NET_ACTIVE_WINDOW (the active window, and the request
// that activates one), and _NET_WM_PID with WM_CLIENT_MACHINE (the program and host a window
// belongs to). Programs under Wine are ordinary X11 windows here. It keeps a display
// connection of its own; X errors (a window that went away) are caught per call and never end
// the program. User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "client/loggers/DesktopWindows.h"

struct _XDisplay;

class X11Desktop : public DesktopWindows {
public:
    /// Connects to the display named by DISPLAY when first used.
    X11Desktop();
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool Exists(DesktopWindow window) override;
    bool IsMinimised(DesktopWindow window) override;
    std::string Title(DesktopWindow window) override;
    std::vector<DesktopWindow> TopLevel() override;
    DesktopWindow Active() override;
    void Activate(DesktopWindow window) override;
    bool IsOwn(DesktopWindow window) override;

private:
    /// The display; null when there is none.
    _XDisplay* Display();
    /// The managed top-level window that holds the window (itself when it is one).
    DesktopWindow TopLevelOf(DesktopWindow window);
    /// A property of the window as a list of 32-bit items (windows, atoms).
    std::vector<unsigned long> ListProperty(DesktopWindow window, const char* name,
                                            unsigned long type);
    unsigned long Intern(const char* name);

    _XDisplay* m_display = nullptr;
    bool m_tried = false;
};
