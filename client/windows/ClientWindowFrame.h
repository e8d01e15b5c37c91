// Public. The frame of an operator window (antenna selector, antenna display, rotator display)
// with the behaviour the three share:
// - built at a stored geometry (x, y, width, height; -1 = not stored), or fitted to its contents;
// - Freeze Windows: while the main window's setting is on, a move or resize is undone (GTK cannot
//   veto one before it happens), back to the geometry the window was built with, or the one it
//   had when the setting was switched on while it was open; values that were not stored are
//   those the window actually got when it was built;
// - window messages: exported on the session bus (WindowMessageService) under the owner's id;
//   WM_APP gives the focus back to the logging program, other numbers go to AppMessage;
// - closing clears the owner's window-open flag; every restore clears iconizedByLogger.
// A derived window builds its contents in its constructor, hands them to SetContents (or sets
// its own sizer) and then calls Place().
// User-interface thread only.
#pragma once

#include <wx/timer.h>

#include <string>

#include "client/shell/AllFrame.h"
#include "client/shell/WindowMessageService.h"

class ClientWindowFrame : public AllFrame, public WindowMessageTarget {
public:
    struct Geometry {
        int x = -1, y = -1, width = -1, height = -1;
        bool iconized = false;
        bool maximized = false;
    };

    /// Sets *windowOpen (the owner's flag, which must outlive the frame or be cleared by the
    /// owner's destruction of it) and clears it again when the window closes.
    ClientWindowFrame(const wxString& title, bool resizable, bool noActivate, bool* windowOpen,
                      const Geometry& geometry);
    ~ClientWindowFrame() override;

    /// Exports the window for window messages under the owner's id and configuration index.
    void ExportMessages(int id, int index);
    /// The owner lets the window go (before destroying it): its flag is no longer touched and
    /// no more window messages arrive.
    void Detach();
    /// Takes the contents a derived window has built, fitted to them (and no smaller) unless a
    /// width or height is stored. Contents with nothing in them keep room for the title bar's
    /// buttons and a grip.
    void SetContents(wxSizer* contents);
    /// Position and size from the stored geometry (when a width or height is stored), else the
    /// size that fits the contents, at the stored position too when moveUnsized and it lies on
    /// a display; then maximised or minimised as stored. A derived window calls it once its
    /// contents are built.
    void Place(bool moveUnsized = false);
    /// The window's position and size; until the window manager has placed a new window, the
    /// geometry it is being built with (-1 where nothing was stored and nothing is known yet).
    wxRect PlacedRect() const;

    int32_t WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;
    std::string WindowTitle() const override;
    void SetTitle(const wxString& title) override;

    /// The geometry Freeze Windows holds the window to.
    const Geometry& BuiltGeometry() const { return m_built; }

    /// The window was minimised at the logging program's request.
    bool iconizedByLogger = false;

protected:
    /// The window's own messages (numbers other than WM_APP); 0 unless overridden.
    virtual int32_t AppMessage(uint32_t message, uint32_t wParam, int32_t lParam);
    void FreezeWhereItIs() override;

private:
    void OnClose(wxCloseEvent& event);
    void OnGeometry(wxEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnShown(wxShowEvent& event);
    /// Fills the values that were not stored with those the window got.
    void TakeActualGeometry();
    /// Moves the window now and again once it is shown.
    void MoveWhenShown(int x, int y);

    bool* m_windowOpen;
    Geometry m_stored;
    Geometry m_built;
    bool m_builtKnown = false;
    bool m_fitWhenShown = false;
    bool m_sizeAwaitsDecorations = false;   // the stored size is asked for once more
    wxPoint m_placeAt = wxDefaultPosition;   // the stored position, until the window is up
    int m_snaps = 0;         // moves back in a row that have not arrived yet
    wxTimer m_snapWindow;    // counts the moves back per second (its events come to itself)
    wxTimer m_settle;        // running while the window manager places a new window
};

class Configurable;
class ConfigurableFrame;

// What an operator window object does with its window, whichever window it is.
/// The geometry the owner keeps in its settings.
ClientWindowFrame::Geometry StoredGeometry(const ConfigurableFrame& owner);
/// Takes the window's position and size (its normal rectangle is kept while it is minimised or
/// maximised) and its minimised and maximised flags into the owner's geometry.
void TakeGeometry(const ClientWindowFrame& window, ConfigurableFrame& owner);
/// The owner's place in the running configuration (0 when it is not in it).
int ConfigurationIndex(const Configurable* owner);
/// Minimises the window, noting whether the logger asked; restores it when the operator asks,
/// or when the logger asks and the logger had minimised it. Nothing without a window.
void IconizeWindow(ClientWindowFrame* window, bool iconize, bool byLogger);

/// The window of an operator window object whose window reports to it (a Frame built as
/// Frame(owner, &open, geometry), with ForgetDisplay): built on Activate, shown without taking
/// the focus, exported for window messages; destroyed by the owner unless the operator closed it.
template <typename Frame>
class OwnedFrame {
public:
    OwnedFrame() = default;
    OwnedFrame(const OwnedFrame&) = delete;
    OwnedFrame& operator=(const OwnedFrame&) = delete;
    ~OwnedFrame() { Destroy(); }

    /// The window while it is open; null before Open and once closed.
    Frame* Get() const { return m_open ? m_frame : nullptr; }
    bool Built() const { return m_frame != nullptr; }

    template <typename Owner>
    void Open(Owner& owner, bool show) {
        m_frame = new Frame(owner, &m_open, StoredGeometry(owner));
        m_frame->ExportMessages(owner.GetId(), ConfigurationIndex(&owner));
        if (show) m_frame->ShowWithoutActivating();
    }
    void Destroy() {
        if (m_frame && m_open) {
            m_frame->ForgetDisplay();
            m_frame->Detach();
            m_frame->Destroy();
        }
        m_frame = nullptr;
        m_open = false;
    }

private:
    Frame* m_frame = nullptr;
    bool m_open = false;   // set by the window when built, cleared when it closes
};
