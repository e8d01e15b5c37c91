/*
 * Builds the main window's menus, toolbar and four-field status bar, then binds the handlers that
 * keep them in step. The first two View entries show or hide the toolbar and the status bar, and
 * update events keep their check marks matching what is shown. The page entries come from
 * kPageInfo and the Switch entries from kSwitchMenu; this frame binds no handler for them. A 500
 * ms timer refreshes the CAP, NUM and SCRL fields from the keyboard state.
 */
#include "benchkit/CMainFrame.h"

#include "benchkit/FormPages.h"

#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace {

const int kKeyStateTimerId = 12800;

struct MenuItem { int id; const char* label; const char* status; };
const MenuItem kSwitchMenu[] = {
    {ID_CONNECT, "&Connect", "Connect to the switch"},
    {ID_COM_PORT, "COM &Port", "Select the COM port"},
    {ID_OPERATE, "&Operate", "Put the switch in operate mode"},
    {ID_RESET, "&Reset", "Reset the switch"},
    {ID_RELAYS, "Re&lays", "Show the current relays"},
    {ID_STATUS, "&Status", "Show the switch status"},
    {ID_TEST, "&Test", "Send test commands to the switch"},
    {ID_DUMP_REGISTERS, "Dump Registers", "Display switch registers"},
    {ID_DUMP_MEMORY, "Dump Memory", "Dump memory to file"},
    {ID_UNIT_ID, "&Unit ID", "Set or view the unit ID"},
    {ID_FIRMWARE, "&Firmware", "Update the firmware"},
};

}  // namespace

CMainFrame::CMainFrame(wxDocManager* manager, const wxString& title)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(720, 800)),
      m_keyState(this, kKeyStateTimerId) {
    m_fileMenu = new wxMenu;
    m_fileMenu->Append(wxID_NEW, "&New\tCtrl+N");
    m_fileMenu->Append(wxID_OPEN, "&Open...\tCtrl+O");
    m_fileMenu->Append(wxID_SAVE, "&Save\tCtrl+S");
    m_fileMenu->Append(wxID_SAVEAS, "Save &As...");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(wxID_EXIT, "E&xit");

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_TOOLBAR, "&Toolbar");
    view->AppendCheckItem(ID_VIEW_STATUS_BAR, "&Status Bar");
    view->AppendSeparator();
    for (const auto& page : benchkit::kPageInfo) view->Append(page.menuId, page.menuLabel, page.statusText);

    auto* sw = new wxMenu;
    for (const auto& item : kSwitchMenu) sw->Append(item.id, item.label, item.status);

    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About Benchkit...");

    auto* bar = new wxMenuBar;
    bar->Append(m_fileMenu, "&File");
    bar->Append(view, "&View");
    bar->Append(sw, "&Switch");
    bar->Append(help, "&Help");
    SetMenuBar(bar);

    wxToolBar* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    const wxSize size(16, 15);
    tools->AddTool(wxID_NEW, "New", wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR, size), "New");
    tools->AddTool(wxID_OPEN, "Open", wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR, size), "Open");
    tools->AddTool(wxID_SAVE, "Save", wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, size), "Save");
    tools->AddSeparator();
    tools->AddTool(wxID_CUT, "Cut", wxArtProvider::GetBitmap(wxART_CUT, wxART_TOOLBAR, size), "Cut");
    tools->AddTool(wxID_COPY, "Copy", wxArtProvider::GetBitmap(wxART_COPY, wxART_TOOLBAR, size), "Copy");
    tools->AddTool(wxID_PASTE, "Paste", wxArtProvider::GetBitmap(wxART_PASTE, wxART_TOOLBAR, size), "Paste");
    tools->AddSeparator();
    tools->AddTool(wxID_PRINT, "Print", wxArtProvider::GetBitmap(wxART_PRINT, wxART_TOOLBAR, size), "Print");
    tools->AddTool(wxID_ABOUT, "About", wxArtProvider::GetBitmap(wxART_HELP, wxART_TOOLBAR, size), "About");
    // Cut, Copy, Paste and Print are shown but disabled; TryBefore keeps Print disabled even when
    // the document manager would enable it.
    for (int id : {int(wxID_CUT), int(wxID_COPY), int(wxID_PASTE), int(wxID_PRINT)}) tools->EnableTool(id, false);
    tools->Realize();

    // A separator field for the texts, then the CAP, NUM and SCRL indicators.
    CreateStatusBar(4);
    // -1 gives the text field all the width left after three fixed 40-pixel indicator fields.
    const int widths[4] = {-1, 40, 40, 40};
    GetStatusBar()->SetStatusWidths(4, widths);
    SetStatusText("Ready");

    // Bound as the ID range 12900 to 12901, so one handler serves both View entries and tells them
    // apart by ID.
    Bind(wxEVT_MENU, &CMainFrame::OnToggleBar, this, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateBar, this, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR);
    Bind(wxEVT_TIMER, &CMainFrame::OnKeyStateTimer, this, kKeyStateTimerId);
    // Key state is polled, so an indicator can lag a key press by up to half a second.
    m_keyState.Start(500);
}

bool CMainFrame::TryBefore(wxEvent& event) {
    // Print events are consumed before any other handler sees them: update events get disabled and
    // clicks are dropped. All other events go on as usual.
    if (event.GetId() == wxID_PRINT) {
        if (event.GetEventType() == wxEVT_UPDATE_UI) {
            static_cast<wxUpdateUIEvent&>(event).Enable(false);
            return true;
        }
        if (event.GetEventType() == wxEVT_MENU || event.GetEventType() == wxEVT_TOOL) return true;
    }
    return wxDocParentFrame::TryBefore(event);
}

void CMainFrame::OnToggleBar(wxCommandEvent& e) {
    // The same ID test picks the bar in both handlers; a bar that does not exist is left alone.
    wxWindow* bar = e.GetId() == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                                 : static_cast<wxWindow*>(GetStatusBar());
    if (!bar) return;
    bar->Show(!bar->IsShown());
    // Showing or hiding a bar changes the client area, so a size event makes the frame lay out its
    // contents again.
    SendSizeEvent();
}

void CMainFrame::OnUpdateBar(wxUpdateUIEvent& e) {
    wxWindow* bar = e.GetId() == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                                 : static_cast<wxWindow*>(GetStatusBar());
    e.Check(bar && bar->IsShown());
}

void CMainFrame::OnKeyStateTimer(wxTimerEvent&) {
    wxStatusBar* bar = GetStatusBar();
    if (!bar) return;
    const struct { int field; wxKeyCode key; const char* text; } kIndicators[] = {
        {1, WXK_CAPITAL, "CAP"}, {2, WXK_NUMLOCK, "NUM"}, {3, WXK_SCROLL, "SCRL"}};
    for (const auto& k : kIndicators) {
        const wxString text = wxGetKeyState(k.key) ? k.text : "";
        // Text is set only when it changed, so the bar is not redrawn twice a second for nothing.
        if (bar->GetStatusText(k.field) != text) bar->SetStatusText(text, k.field);
    }
}
