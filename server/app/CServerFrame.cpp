/*
 * Builds the server's main window: the File, View and Help menus, a four-pane status bar and the
 * log view, which fills the frame through a vertical sizer. The View menu's three level items go
 * straight to the view's handlers, and the status bar item goes to this frame. Dropped files go to
 * the application's OpenConfiguration, one call per file. A 500 ms timer polls the Caps, Num and
 * Scroll Lock keys and writes their names into panes 1 to 3.
 */
#include "server/app/CServerFrame.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "server/app/CServerApp.h"
#include "server/app/CServerView.h"
#include "server/app/ServerIcons.h"

namespace {

// Poll interval, so a lock key's change shows within half a second.
constexpr int kKeyTimerMs = 500;

struct LockPane {
    int pane;
    wxKeyCode key;
    const char* text;
};
// Pane numbers must match the status widths set in the constructor: pane 0 stretches and panes 1
// to 3 are 40 pixels each.
constexpr LockPane kLockPanes[] = {
    {1, WXK_CAPITAL, "CAP"},
    {2, WXK_NUMLOCK, "NUM"},
    {3, WXK_SCROLL, "SCRL"},
};

}  // namespace

CServerFrame::CServerFrame() : wxFrame(nullptr, wxID_ANY, "ZEVO Server") {
    // Starts with the icons of status index 0 until the view passes on a status from the log.
    SetIcons(ServerStatusIcons(0));

    m_fileMenu = new wxMenu;
    m_fileMenu->Append(wxID_OPEN, "&Open...\tCtrl+O", "Open a configuration file");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(ID_RESET_SWITCHES, "Reset Switches", "Reset all switches");
    m_fileMenu->Append(ID_SAVE_SWITCH_DATA, "Save Switch Data", "Save data for debugging");
    m_fileMenu->Append(ID_STOP_SWITCHES, "Stop Switches", "Deactivate all switches");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(ID_RESTART, "Restart", "Restart the server");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(ID_EXIT, "E&xit", "Quit the server");

    auto* viewMenu = new wxMenu;
    viewMenu->AppendCheckItem(ID_STATUS_BAR, "&Status Bar", "Show or hide the status bar");
    viewMenu->AppendSeparator();
    viewMenu->AppendCheckItem(ID_LOG_ERRORS, "Log &Errors", "Show errors in the log window");
    viewMenu->AppendCheckItem(ID_LOG_INFO, "Log Info", "Show informaion in the log window");
    viewMenu->AppendCheckItem(ID_LOG_DEBUG, "Log Debug", "Show debug information in the log window");

    auto* helpMenu = new wxMenu;
    helpMenu->Append(wxID_ABOUT, "&About ZEVO Server...", "");

    auto* bar = new wxMenuBar;
    bar->Append(m_fileMenu, "&File");
    bar->Append(viewMenu, "&View");
    bar->Append(helpMenu, "&Help");
    SetMenuBar(bar);

    // Pane 0 takes the remaining width (-1), and panes 1 to 3 hold the lock-key texts listed in
    // kLockPanes.
    wxStatusBar* status = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, ID_STATUS_BAR);
    const int widths[] = {-1, 40, 40, 40};
    status->SetStatusWidths(4, widths);
    // The bar starts shown, so the check item starts checked to match; OnToggleStatusBar then
    // shows or hides the bar from the item's checked state.
    bar->Check(ID_STATUS_BAR, true);

    m_view = new CServerView(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_view, 1, wxEXPAND);
    SetSizerAndFit(sizer);   // the frame fits the form

    // The view's commands go to the view, the application's on to the application.
    Bind(wxEVT_MENU, &CServerView::OnLogErrors, m_view, ID_LOG_ERRORS);
    Bind(wxEVT_MENU, &CServerView::OnLogInfo, m_view, ID_LOG_INFO);
    Bind(wxEVT_MENU, &CServerView::OnLogDebug, m_view, ID_LOG_DEBUG);
    Bind(wxEVT_MENU, &CServerFrame::OnToggleStatusBar, this, ID_STATUS_BAR);

    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, &CServerFrame::OnDropFiles, this);

    m_keyTimer.Bind(wxEVT_TIMER, &CServerFrame::OnKeyStates, this);
    m_keyTimer.Start(kKeyTimerMs);
}

void CServerFrame::SetDocumentTitle(const wxString& name) { SetTitle(name + " - ZEVO Server"); }

void CServerFrame::OnToggleStatusBar(wxCommandEvent& event) {
    if (wxStatusBar* status = GetStatusBar()) {
        status->Show(event.IsChecked());
        // Makes the frame lay itself out again, so the view takes or gives back the status bar's
        // space.
        SendSizeEvent();
    }
}

void CServerFrame::OnDropFiles(wxDropFilesEvent& event) {
    // Each dropped file is an attempt to open a configuration; only the first of a run reads.
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        wxGetApp().OpenConfiguration(event.GetFiles()[i]);
}

void CServerFrame::OnKeyStates(wxTimerEvent&) {
    wxStatusBar* status = GetStatusBar();
    // While the bar is hidden, polling writes nothing.
    if (!status || !status->IsShown()) return;
    for (const auto& p : kLockPanes) {
        const wxString text = wxGetKeyState(p.key) ? p.text : "";
        // Writes only on a change: with Caps Lock on, pane 1 gets "CAP" once and then stays
        // untouched on every later tick until the key goes off and the pane is set to "".
        if (status->GetStatusText(p.pane) != text) status->SetStatusText(text, p.pane);
    }
}
