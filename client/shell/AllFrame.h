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
    /// The program's icon (a small antenna mast), for the main and the operator windows.
    static wxIcon ProgramIcon();
};

/// AllFrame with the program's icon; only the main window uses it.
class Frame : public AllFrame {
public:
    explicit Frame(const wxString& title);
};
