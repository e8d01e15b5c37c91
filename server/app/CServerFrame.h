// The server's main window: the menus, the status bar and the view with the log. Menu commands
// of the application go on to CServerApp; the log levels go to the view.
#pragma once

#include <wx/defs.h>
#include <wx/frame.h>
#include <wx/timer.h>

class CServerView;
class wxMenu;

// Command identifiers of the server's own menu items (wx takes identifiers below 0x7fff only).
enum ServerCommand {
    ID_LOG_ERRORS = wxID_HIGHEST + 1,
    ID_LOG_INFO,
    ID_LOG_DEBUG,
    ID_SAVE_SWITCH_DATA,
    ID_RESET_SWITCHES,
    ID_RESTART,
    ID_STOP_SWITCHES,
    ID_START_SWITCHES,
    ID_STATUS_BAR,
    ID_EXIT,                        // not the stock exit: the toolkit would give it Ctrl+Q
    ID_RECENT_NONE,                 // the disabled "Recent File" line of an empty list
    ID_RECENT_FIRST,                // up to four recent files from here
    ID_RECENT_LAST = ID_RECENT_FIRST + 15,
};

class CServerFrame : public wxFrame {
public:
    CServerFrame();

    CServerView* GetView() const { return m_view; }
    wxMenu* GetFileMenu() const { return m_fileMenu; }
    /// Shows the document's name in the title: "<name> - ZEVO Server".
    void SetDocumentTitle(const wxString& name);

private:
    void OnToggleStatusBar(wxCommandEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnKeyStates(wxTimerEvent& event);

    CServerView* m_view = nullptr;
    wxMenu* m_fileMenu = nullptr;
    wxTimer m_keyTimer;   // refreshes the Caps, Num and Scroll Lock panes
};
