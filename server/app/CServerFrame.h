// The server's main window: the menus, the status bar and the view with the log. Menu commands
// of the application go on to CServerApp; the log levels go to the view.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

class CServerView;
class wxMenu;

// Command identifiers of the server's own menu items.
enum ServerCommand {
    ID_LOG_ERRORS = 32773,
    ID_LOG_INFO = 32774,
    ID_LOG_DEBUG = 32775,
    ID_SAVE_SWITCH_DATA = 32779,
    ID_RESET_SWITCHES = 32780,
    ID_RESTART = 32781,
    ID_STOP_SWITCHES = 32782,
    ID_START_SWITCHES = 32783,
    ID_STATUS_BAR = 59393,
    ID_RECENT_NONE = 57615,         // the disabled "Recent File" line of an empty list
    ID_RECENT_FIRST = 57616,        // up to four recent files from here
    ID_RECENT_LAST = 57631,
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
