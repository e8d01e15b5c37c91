/*
 * Answers the desktop queries on X11 from the window manager's EWMH properties, on a display
 * opened on first use. It reads _NET_CLIENT_LIST for top-level windows and _NET_WM_STATE_HIDDEN
 * for minimised windows, sends a _NET_ACTIVE_WINDOW client message for activation, and checks
 * _NET_WM_PID with the client machine for ownership. Queries about a window first lift it to its
 * managed top-level window through TopLevelOf. Requests that may name a vanished window run inside
 * an ErrorTrap, which swaps in a handler that only sets a flag and syncs so that failures show
 * before the flag is read.
 */
#include "client/loggers/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>

namespace {

constexpr long kMaxItems = 4096;      // more top-level windows than any desktop has
// A title read stops after this many bytes; XGetWindowProperty counts in 32-bit units, hence the
// division by 4 in Title.
constexpr long kMaxTitleBytes = 4096;

bool g_errorSeen = false;

int NoteError(::Display*, XErrorEvent*) {
    g_errorSeen = true;
    return 0;
}

// Catches the X errors of the requests made while it lives (a window that has just gone), so
// that they neither reach the toolkit's handler nor end the program.
class ErrorTrap {
public:
    explicit ErrorTrap(::Display* display) : m_display(display) {
        // Syncing first lets errors of earlier requests reach the previous handler rather than
        // this trap.
        XSync(m_display, False);
        g_errorSeen = false;
        m_previous = XSetErrorHandler(&NoteError);
    }
    ~ErrorTrap() {
        // Syncing before restoring keeps errors of the trap's own requests in NoteError.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    /// True when a request failed so far.
    bool Failed() {
        // XSync waits until the server has answered every request so far, so their errors have
        // arrived.
        XSync(m_display, False);
        return g_errorSeen;
    }

private:
    ::Display* m_display;
    XErrorHandler m_previous;
};

}  // namespace

X11Desktop::X11Desktop() = default;

X11Desktop::~X11Desktop() {
    if (m_display) XCloseDisplay(m_display);
}

::Display* X11Desktop::Display() {
    // Opening is tried once; on failure m_display stays null and the queries that call Display
    // return their empty result.
    if (!m_tried) {
        m_tried = true;
        m_display = XOpenDisplay(nullptr);
    }
    return m_display;
}

// Uses m_display directly, so callers must have called Display first; an atom missing on the
// server is created.
unsigned long X11Desktop::Intern(const char* name) { return XInternAtom(m_display, name, False); }

std::vector<unsigned long> X11Desktop::ListProperty(DesktopWindow window, const char* name,
                                                    unsigned long type) {
    std::vector<unsigned long> items;
    ::Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(m_display);
    // Any X error, another type or a format other than 32 leaves the list empty.
    const int status = XGetWindowProperty(m_display, window, Intern(name), 0, kMaxItems, False, type,
                                          &actualType, &format, &count, &after, &data);
    if (status == Success && !trap.Failed() && data && format == 32 && actualType == type) {
        // Xlib hands 32-bit items as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool X11Desktop::Exists(DesktopWindow window) {
    if (!Display() || window == 0) return false;
    XWindowAttributes attributes;
    ErrorTrap trap(m_display);
    const Status ok = XGetWindowAttributes(m_display, window, &attributes);
    // A window destroyed meanwhile fails either through the zero status or through the trapped
    // error.
    return ok != 0 && !trap.Failed();
}

std::vector<DesktopWindow> X11Desktop::TopLevel() {
    if (!Display()) return {};
    const std::vector<unsigned long> list =
        ListProperty(DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW);
    return {list.begin(), list.end()};
}

DesktopWindow X11Desktop::TopLevelOf(DesktopWindow window) {
    const std::vector<DesktopWindow> managed = TopLevel();
    const ::Window root = DefaultRootWindow(m_display);
    DesktopWindow at = window;
    // Up the tree until a managed window; a window of no managed one stands for itself.
    for (int depth = 0; depth < 64 && at != 0 && at != root; ++depth) {
        if (std::find(managed.begin(), managed.end(), at) != managed.end()) return at;
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        ErrorTrap trap(m_display);
        const Status ok = XQueryTree(m_display, at, &rootReturn, &parent, &children, &count);
        if (children) XFree(children);
        if (!ok || trap.Failed()) break;
        at = parent;
    }
    return window;
}

bool X11Desktop::IsMinimised(DesktopWindow window) {
    if (!Display() || window == 0) return false;
    const DesktopWindow top = TopLevelOf(window);
    const std::vector<unsigned long> state = ListProperty(top, "_NET_WM_STATE", XA_ATOM);
    return std::find(state.begin(), state.end(), Intern("_NET_WM_STATE_HIDDEN")) != state.end();
}

std::string X11Desktop::Title(DesktopWindow window) {
    if (!Display() || window == 0) return "";
    const DesktopWindow top = TopLevelOf(window);
    std::string title;
    // The window manager's UTF-8 title first, then the classic one.
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        ::Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ErrorTrap trap(m_display);
        // Any property type is accepted, but only 8-bit data is copied.
        const int status = XGetWindowProperty(m_display, top, Intern(name), 0, kMaxTitleBytes / 4,
                                              False, AnyPropertyType, &actualType, &format,
                                              &count, &after, &data);
        if (status == Success && !trap.Failed() && data && format == 8 && count > 0) {
            title.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data) XFree(data);
        if (!title.empty()) break;
    }
    return title;
}

DesktopWindow X11Desktop::Active() {
    if (!Display()) return 0;
    const std::vector<unsigned long> active =
        ListProperty(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active[0];
}

void X11Desktop::Activate(DesktopWindow window) {
    if (!Display() || window == 0 || !Exists(window)) return;
    const DesktopWindow top = TopLevelOf(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = top;
    event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;   // the request comes from a pager-like tool: honour it
    event.xclient.data.l[1] = CurrentTime;
    ErrorTrap trap(m_display);
    // Sent to the root with the substructure masks, where the window manager receives it.
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

bool X11Desktop::IsOwn(DesktopWindow window) {
    if (!Display() || window == 0) return false;
    const DesktopWindow top = TopLevelOf(window);
    const std::vector<unsigned long> pid = ListProperty(top, "_NET_WM_PID", XA_CARDINAL);
    // No _NET_WM_PID, or another process's number, means the window is not this process's.
    if (pid.empty() || pid[0] != static_cast<unsigned long>(::getpid())) return false;
    // A process number names a process on one host only; a window of another host that
    // happens to carry the same number is not ours.
    char host[256] = {};
    // When the host name cannot be read, the process number alone decides.
    if (::gethostname(host, sizeof host - 1) != 0) return true;
    XTextProperty machine{};
    ErrorTrap trap(m_display);
    bool same = true;
    // Without WM_CLIENT_MACHINE the process number alone decides; otherwise the machine text must
    // equal the host name exactly.
    if (XGetWMClientMachine(m_display, top, &machine) && !trap.Failed() && machine.value) {
        same = std::string(reinterpret_cast<const char*>(machine.value), machine.nitems) == host;
    }
    if (machine.value) XFree(machine.value);
    return same;
}
