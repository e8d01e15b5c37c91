// Public. The base of every frame window of the client (the main window and the operator
// windows): resizable or fixed-size, optionally not taking the keyboard focus when clicked (so
// that the logging program keeps it while the operator clicks), and the three group commands
// that act on all configured windows. GTK has no system menu: the main window offers the group
// commands in its "&Window" menu. User-interface thread only.
#pragma once

#include <wx/frame.h>
#include <wx/icon.h>

class AllFrame : public wxFrame {
public:
    /// Group command identifiers.
    enum { ID_RESTORE_ALL = 100, ID_MINIMIZE_ALL = 101, ID_BRING_ALL_TO_FRONT = 102 };

    AllFrame(const wxString& title, bool resizable, bool noActivate);

    /// Runs a group command; false for any other identifier.
    static bool RunGroupCommand(int id);
    /// Whether the window manager may give this frame the focus (GTK's accept-focus hint).
    bool AcceptsFocus() const;
    /// The No Mouse Focus setting changed: every frame built to honour it takes the new value
    /// where it stands (the hint can change on a shown window, so nothing is built again).
    static void NoMouseFocusChanged();
    /// Freeze Windows was switched on: every frame is held where it is now.
    static void FreezeAllWhereTheyAre();
    /// The program's icon (a small antenna mast), for the main and the operator windows.
    static wxIcon ProgramIcon();

protected:
    /// Freeze Windows holds the frame to its present position and size from now on. Base:
    /// nothing (the main window is never held).
    virtual void FreezeWhereItIs() {}

private:
    void ApplyNoMouseFocus();

    bool m_noActivate;
};

/// AllFrame with the program's icon; only the main window uses it.
class Frame : public AllFrame {
public:
    explicit Frame(const wxString& title);
};
