#include "client/windows/ClientWindowFrame.h"

#include <wx/display.h>
#include <wx/sizer.h>

#include "client/core/ConfigManager.h"
#include "client/core/Configurable.h"

namespace {

// Freeze Windows moves a window back at most this often in a row without seeing it arrive (a
// window manager that places frames a little off would otherwise have it chase its own tail)...
constexpr int kMaxSnaps = 10;
// ...and counts again after this long.
constexpr int kSnapWindowMs = 1000;
// How long after showing a window its position and size still come from the window manager;
// values that were not stored are taken from what the window got by then.
constexpr int kSettleMs = 500;

// The smallest inside of a window that has no contents.
const wxSize kEmptyWindow(200, 60);

bool OnADisplay(int x, int y) { return wxDisplay::GetFromPoint(wxPoint(x, y)) != wxNOT_FOUND; }

}  // namespace

ClientWindowFrame::ClientWindowFrame(const wxString& title, bool resizable, bool noActivate,
                                     bool* windowOpen, const Geometry& geometry)
    : AllFrame(title, resizable, noActivate),
      m_windowOpen(windowOpen),
      m_stored(geometry),
      m_built(geometry) {
    if (m_windowOpen) *m_windowOpen = true;
    Bind(wxEVT_CLOSE_WINDOW, &ClientWindowFrame::OnClose, this);
    Bind(wxEVT_MOVE, &ClientWindowFrame::OnGeometry, this);
    Bind(wxEVT_SIZE, &ClientWindowFrame::OnGeometry, this);
    Bind(wxEVT_ICONIZE, &ClientWindowFrame::OnIconize, this);
    Bind(wxEVT_SHOW, &ClientWindowFrame::OnShown, this);
    m_snapWindow.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_snaps = 0; });
    m_settle.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        TakeActualGeometry();
        m_builtKnown = true;
    });
}

ClientWindowFrame::~ClientWindowFrame() {
    WindowMessageService::Remove(this);
    if (m_windowOpen) *m_windowOpen = false;
}

void ClientWindowFrame::ExportMessages(int id, int index) {
    WindowMessageService::Add(this, id, index);
}

void ClientWindowFrame::Detach() {
    WindowMessageService::Remove(this);
    m_windowOpen = nullptr;
}

void ClientWindowFrame::SetContents(wxSizer* contents) {
    // A window with nothing in it (a display without sections) would shrink to a pixel that
    // cannot be grabbed or closed. Fitted to nothing it would even be asked for an inside of
    // no width at all once the toolkit knows the decorations' size (GTK complains with a
    // Gtk-CRITICAL line): the room is kept before the window is fitted.
    if (contents->IsEmpty()) contents->SetMinSize(FromDIP(kEmptyWindow));
    if (m_stored.width == -1 && m_stored.height == -1) {
        SetSizerAndFit(contents);
    } else {
        SetSizer(contents, true);
    }
}

void ClientWindowFrame::Place(bool moveUnsized) {
    // A window with nothing in it keeps room for its title bar's buttons and a grip.
    if (GetSizer() && GetSizer()->IsEmpty()) SetMinClientSize(FromDIP(kEmptyWindow));
    const Geometry& g = m_stored;
    if (g.width != -1 || g.height != -1) {
        if (OnADisplay(g.x, g.y) || OnADisplay(g.x + g.width, g.y + g.height)) {
            MoveWhenShown(g.x, g.y);
        }
        SetSize(g.width, g.height);
        // A frame sized before the window manager has told the toolkit how large its
        // decorations are keeps its inside when they become known, and so grows by them: the
        // stored size is asked for again then.
        m_sizeAwaitsDecorations = GetSize() == GetClientSize();
        Layout();
    } else {
        if (moveUnsized && OnADisplay(g.x, g.y)) MoveWhenShown(g.x, g.y);
        Fit();
        m_fitWhenShown = true;   // the decorations are known only once the window is shown
    }
    if (g.maximized) Maximize(true);
    if (g.iconized) Iconize(true);
}

void ClientWindowFrame::MoveWhenShown(int x, int y) {
    Move(x, y);
    // GTK reports a window that is being mapped at 0, 0, and the toolkit then asks for that
    // position when it fits the window into the window manager's frame: the position is asked
    // for once more when the window is up.
    m_placeAt = wxPoint(x, y);
}

wxRect ClientWindowFrame::PlacedRect() const {
    // Right after a window is shown (as when the configuration dialog has been confirmed) GTK
    // still reports it at 0, 0: what was stored stands until the window manager has placed it.
    if (m_builtKnown) return GetRect();
    return wxRect(m_built.x, m_built.y, m_built.width, m_built.height);
}

void ClientWindowFrame::TakeActualGeometry() {
    if (m_builtKnown || IsIconized() || IsMaximized()) return;
    const wxRect r = GetRect();
    if (m_stored.x == -1) m_built.x = r.x;
    if (m_stored.y == -1) m_built.y = r.y;
    if (m_stored.width == -1) m_built.width = r.width;
    if (m_stored.height == -1) m_built.height = r.height;
}

void ClientWindowFrame::OnShown(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    CallAfter([this] {
        if (m_placeAt != wxDefaultPosition && !IsMaximized()) Move(m_placeAt);
        m_placeAt = wxDefaultPosition;
        if (m_fitWhenShown && !IsMaximized() && !IsIconized()) Fit();
        m_fitWhenShown = false;
    });
    if (!m_builtKnown) m_settle.StartOnce(kSettleMs);
}

void ClientWindowFrame::OnGeometry(wxEvent& event) {
    event.Skip();
    if (m_sizeAwaitsDecorations && GetSize() != GetClientSize()) {
        m_sizeAwaitsDecorations = false;
        if (!IsMaximized() && !IsIconized()) {
            const wxSize stored(m_stored.width, m_stored.height);
            CallAfter([this, stored] { SetSize(stored); });
        }
    }
    if (!m_builtKnown) {
        TakeActualGeometry();
        return;
    }
    if (!ConfigManager::FreezeWindows || IsIconized() || IsMaximized()) return;
    const wxRect frozen(m_built.x, m_built.y, m_built.width, m_built.height);
    if (GetRect() == frozen) {
        m_snaps = 0;
        return;
    }
    if (m_snaps >= kMaxSnaps) return;
    if (m_snaps++ == 0) m_snapWindow.StartOnce(kSnapWindowMs);
    CallAfter([this, frozen] { SetSize(frozen); });
}

void ClientWindowFrame::FreezeWhereItIs() {
    // A window still being placed by the window manager keeps what it is being built with; a
    // minimised or maximised one keeps the normal rectangle it had.
    if (!m_builtKnown || IsIconized() || IsMaximized()) return;
    const wxRect r = GetRect();
    m_built.x = r.x;
    m_built.y = r.y;
    m_built.width = r.width;
    m_built.height = r.height;
    m_snaps = 0;
}

void ClientWindowFrame::OnIconize(wxIconizeEvent& event) {
    event.Skip();
    if (!event.IsIconized()) iconizedByLogger = false;
}

void ClientWindowFrame::OnClose(wxCloseEvent& event) {
    WindowMessageService::Remove(this);
    if (m_windowOpen) *m_windowOpen = false;
    m_windowOpen = nullptr;
    Destroy();
    event.Skip(false);
}

int32_t ClientWindowFrame::WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    if (message == WM_APP) {
        ConfigManager::ReturnToLogger();
        return 0;
    }
    return AppMessage(message, wParam, lParam);
}

int32_t ClientWindowFrame::AppMessage(uint32_t, uint32_t, int32_t) { return 0; }

std::string ClientWindowFrame::WindowTitle() const {
    return GetTitle().ToStdString(wxConvUTF8);
}

void ClientWindowFrame::SetTitle(const wxString& title) {
    AllFrame::SetTitle(title);
    WindowMessageService::TitleChanged(this);
}

ClientWindowFrame::Geometry StoredGeometry(const ConfigurableFrame& owner) {
    ClientWindowFrame::Geometry g;
    g.x = owner.x;
    g.y = owner.y;
    g.width = owner.w;
    g.height = owner.h;
    g.iconized = owner.iconized;
    g.maximized = owner.maximized;
    return g;
}

void TakeGeometry(const ClientWindowFrame& window, ConfigurableFrame& owner) {
    owner.iconized = window.IsIconized();
    owner.maximized = window.IsMaximized();
    if (owner.iconized || owner.maximized) return;
    const wxRect r = window.PlacedRect();
    owner.x = r.x;
    owner.y = r.y;
    owner.w = r.width;
    owner.h = r.height;
}

int ConfigurationIndex(const Configurable* owner) {
    if (!ConfigManager::Configurables) return 0;
    const ConfigurableList& list = *ConfigManager::Configurables;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == owner) return static_cast<int>(i);
    }
    return 0;
}

void IconizeWindow(ClientWindowFrame* window, bool iconize, bool byLogger) {
    if (!window) return;
    if (iconize) {
        if (!window->IsIconized()) {
            window->iconizedByLogger = byLogger;
            window->Iconize(true);
        }
    } else if (!byLogger || window->iconizedByLogger) {
        window->Iconize(false);
        window->iconizedByLogger = false;
    }
}
