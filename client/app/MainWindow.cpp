#include "client/app/MainWindow.h"

#include <wx/display.h>
#include <wx/msgdlg.h>

#include "client/app/ClientLogTarget.h"
#include "client/app/ConfigDialog.h"
#include "client/app/ManualEntry.h"
#include "client/shell/SocketEventHandler.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"

namespace {

struct MenuEntry {
    int id;
    const char* text;
    const char* help;
    wxItemKind kind;
};

const MenuEntry kFileMenu[] = {
    {wxID_PREFERENCES, "&Configure", "Configure windows and preferences", wxITEM_NORMAL},
    {wxID_RESET, "&Reset", "Reset windows and reconnect to server", wxITEM_NORMAL},
    {wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
    {wxID_OPEN, "&Load\tCtrl+L", "Load a ZEVO Client configuration", wxITEM_NORMAL},
    {wxID_SAVE, "&Save\tCtrl+S", "Save the ZEVO Client configuration", wxITEM_NORMAL},
    {wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
    {wxID_EXIT, "E&xit\tAlt+F4", "Exit the program", wxITEM_NORMAL},
};
const MenuEntry kSetMenu[] = {
    {MainWindow::ID_FREQUENCY, "&Frequency", "Set Frequency", wxITEM_NORMAL},
    {wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
    {MainWindow::ID_FREEZE_WINDOWS, "Freeze &Windows", "Freeze window size and position",
     wxITEM_CHECK},
    {MainWindow::ID_NO_MOUSE_FOCUS, "&No Mouse Focus", "Do not take keyboard focus on mouse click",
     wxITEM_CHECK},
};
// The group commands that a system menu would carry.
const MenuEntry kWindowMenu[] = {
    {AllFrame::ID_RESTORE_ALL, "Restore All", "Restore all client windows", wxITEM_NORMAL},
    {AllFrame::ID_MINIMIZE_ALL, "Minimize All", "Minimize all client windows", wxITEM_NORMAL},
    {AllFrame::ID_BRING_ALL_TO_FRONT, "Bring All to Front", "Raise all client windows",
     wxITEM_NORMAL},
};
const MenuEntry kHelpMenu[] = {
    {wxID_ABOUT, "&About\tF1", "About ZEVO Client", wxITEM_NORMAL},
};

template <size_t N>
wxMenu* BuildMenu(const MenuEntry (&entries)[N]) {
    auto* menu = new wxMenu;
    for (const MenuEntry& e : entries) {
        if (e.kind == wxITEM_SEPARATOR) {
            menu->AppendSeparator();
        } else {
            menu->Append(e.id, e.text, e.help, e.kind);
        }
    }
    return menu;
}

// Below this width or height (pixels) the log pane keeps the size it has.
constexpr int kSmallestPane = 16;

bool OnAnyDisplay(const wxPoint& p) { return wxDisplay::GetFromPoint(p) != wxNOT_FOUND; }

// The window's position and the size of its inside. The inside is what is stored: the toolkit
// learns the size of the window manager's frame only once the window is shown, so an outer size
// set before that would come back smaller by the frame at every start.
wxRect Geometry(const wxFrame& frame) { return wxRect(frame.GetPosition(), frame.GetClientSize()); }

}  // namespace

MainWindow::MainWindow() : Frame("ZEVO Client") {
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu(kFileMenu), "&File");
    bar->Append(BuildMenu(kSetMenu), "&Set");
    bar->Append(BuildMenu(kWindowMenu), "&Window");
    bar->Append(BuildMenu(kHelpMenu), "&Help");
    SetMenuBar(bar);
    m_freezeItem = bar->FindItem(ID_FREEZE_WINDOWS);
    m_noMouseFocusItem = bar->FindItem(ID_NO_MOUSE_FOCUS);

    m_log = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxSUNKEN_BORDER, wxDefaultValidator,
                           "text");
    delete wxLog::SetActiveTarget(new ClientLogTarget(m_log));

    Bind(wxEVT_MENU, &MainWindow::OnExit, this, wxID_EXIT);
    Bind(wxEVT_MENU, &MainWindow::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &MainWindow::OnReset, this, wxID_RESET);
    Bind(wxEVT_MENU, &MainWindow::OnConfigure, this, wxID_PREFERENCES);
    Bind(wxEVT_MENU, &MainWindow::OnLoadConfig, this, wxID_OPEN);
    Bind(wxEVT_MENU, &MainWindow::OnSaveConfig, this, wxID_SAVE);
    Bind(wxEVT_MENU, &MainWindow::OnSetFrequency, this, ID_FREQUENCY);
    Bind(wxEVT_MENU, &MainWindow::OnFreezeWindows, this, ID_FREEZE_WINDOWS);
    Bind(wxEVT_MENU, &MainWindow::OnNoMouseFocus, this, ID_NO_MOUSE_FOCUS);
    Bind(wxEVT_MENU, &MainWindow::OnGroupCommand, this, AllFrame::ID_RESTORE_ALL,
         AllFrame::ID_BRING_ALL_TO_FRONT);
    Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
    Bind(wxEVT_SOCKET, &MainWindow::OnSocketEvent, this, ID_SOCKET);
    Bind(wxEVT_SIZE, &MainWindow::OnGeometryChanged, this);
    Bind(wxEVT_MOVE, &MainWindow::OnGeometryChanged, this);
    Bind(wxEVT_MAXIMIZE, &MainWindow::OnMaximize, this);

    wxLogMessage("Starting ZEVO client");

    SettingsStore* s = ConfigManager::Settings;
    s->SetPath("/main");
    RestoreGeometry();
    m_normalRect = Geometry(*this);
    s->SetPath("/main");
    m_manualStation = s->ReadInt("manualstation", 1);
    m_manualRadio = s->ReadInt("manualradio", 1);
    m_manualFrequency = s->ReadInt("manualfrequency", 0);
    m_freezeItem->Check(s->ReadBool("freezewindows", false));
    m_noMouseFocusItem->Check(s->ReadBool("nomousefocus", false));
    if (m_freezeItem->IsChecked() != ConfigManager::FreezeWindows) {
        ConfigManager::FreezeWindows = m_freezeItem->IsChecked();
        if (ConfigManager::Started) ConfigManager::Reload();
    }
    if (m_noMouseFocusItem->IsChecked() != ConfigManager::NoMouseFocus) {
        ConfigManager::NoMouseFocus = m_noMouseFocusItem->IsChecked();
        if (ConfigManager::Started) ConfigManager::Reload();
    }
    ConfigManager::Load();
}

MainWindow::~MainWindow() {
    ConfigManager::Stop(true);
    if (SettingsStore* s = ConfigManager::Settings) {
        s->SetPath("/main");
        SaveGeometry();
        s->WriteInt("manualstation", m_manualStation);
        s->WriteInt("manualradio", m_manualRadio);
        s->WriteInt("manualfrequency", m_manualFrequency);
        s->WriteBool("freezewindows", m_freezeItem->IsChecked());
        s->WriteBool("nomousefocus", m_noMouseFocusItem->IsChecked());
    }
}

bool MainWindow::RestoreGeometry() {
    SettingsStore* s = ConfigManager::Settings;
    const int x = s->ReadInt("x", -1);
    const int y = s->ReadInt("y", -1);
    const int w = s->ReadInt("w", -1);
    const int h = s->ReadInt("h", -1);
    const bool iconized = s->ReadBool("iconized", false);
    const bool maximized = s->ReadBool("maximized", false);
    if (w == -1 && h == -1) return false;
    if (OnAnyDisplay(wxPoint(x, y)) || OnAnyDisplay(wxPoint(x + w, y + h))) Move(x, y);
    const wxSize inside = GetClientSize();
    SetClientSize(w == -1 ? inside.x : w, h == -1 ? inside.y : h);
    if (maximized) Maximize(true);
    if (iconized) Iconize(true);
    return true;
}

void MainWindow::SaveGeometry() {
    const bool iconized = IsIconized() || m_closedIconized;
    const bool maximized = IsMaximized() || m_closedMaximized;
    // A maximised or minimised window is stored with its normal rectangle.
    const wxRect r = iconized || maximized ? m_normalRect : Geometry(*this);
    SettingsStore* s = ConfigManager::Settings;
    s->WriteInt("x", r.x);
    s->WriteInt("y", r.y);
    s->WriteInt("w", r.width);
    s->WriteInt("h", r.height);
    s->WriteBool("iconized", iconized);
    s->WriteBool("maximized", maximized);
}

void MainWindow::OnGeometryChanged(wxEvent& event) {
    if (!IsMaximized() && !IsIconized() && IsShown() && Geometry(*this) != m_normalRect) {
        m_earlierNormalRect = m_normalRect;
        m_normalRect = Geometry(*this);
    }
    if (event.GetEventType() != wxEVT_SIZE) {
        event.Skip();
        return;
    }
    // The log pane fills the window. While the toolkit fits a new window into the window
    // manager's frame it passes through sizes of a pixel or two, which the pane cannot be laid
    // out in (GTK complains): those are left out.
    const wxSize inside = GetClientSize();
    if (inside.x >= kSmallestPane && inside.y >= kSmallestPane) m_log->SetSize(inside);
}

void MainWindow::OnExit(wxCommandEvent&) { Close(true); }

void MainWindow::OnAbout(wxCommandEvent&) {
    wxMessageBox("ZEVO Client V1.0.13", "About ZEVO Client", wxOK | wxICON_INFORMATION, this);
}

void MainWindow::OnReset(wxCommandEvent&) {
    ConfigManager::Save();
    ConfigManager::Reload();
}

void MainWindow::OnConfigure(wxCommandEvent&) {
    ConfigManager::Save();
    ConfigManager::PendingConfigurables = ConfigManager::ReadConfigFile();
    bool confirmed = false;
    {
        ConfigDialog dialog(this, ConfigManager::PendingConfigurables.get());
        confirmed = dialog.ShowModal() == wxID_OK;
    }
    if (confirmed) {
        ConfigManager::Stop(false);
        ConfigManager::Configurables = std::move(ConfigManager::PendingConfigurables);
        ConfigManager::Start();
        ConfigManager::Save();
        ConfigManager::Settings->Flush();
    } else {
        ConfigManager::PendingConfigurables.reset();
    }
}

void MainWindow::OnSetFrequency(wxCommandEvent&) {
    ManualEntry dialog(this, m_manualStation, m_manualRadio, m_manualFrequency);
    if (dialog.ShowModal() != wxID_OK) return;
    m_manualStation = dialog.GetStation();
    m_manualRadio = dialog.GetRadio();
    m_manualFrequency = dialog.GetFrequency();
    if (CommunicationsManager* network = ConfigManager::GetCommunicationsManager()) {
        network->SendRadio(m_manualStation, m_manualRadio, m_manualFrequency);
    }
}

// Neither setting reloads the objects: a reload would read the settings file over windows moved
// since it was written, drop every server connection and bring back the windows the operator
// closed. Freeze Windows holds each open window where it is now; No Mouse Focus changes the
// focus hint of each open window in place.
void MainWindow::OnFreezeWindows(wxCommandEvent&) {
    const bool checked = m_freezeItem->IsChecked();
    if (checked == ConfigManager::FreezeWindows) return;
    ConfigManager::FreezeWindows = checked;
    if (checked) AllFrame::FreezeAllWhereTheyAre();
}

void MainWindow::OnNoMouseFocus(wxCommandEvent&) {
    const bool checked = m_noMouseFocusItem->IsChecked();
    if (checked == ConfigManager::NoMouseFocus) return;
    ConfigManager::NoMouseFocus = checked;
    AllFrame::NoMouseFocusChanged();
}

void MainWindow::OnGroupCommand(wxCommandEvent& event) { AllFrame::RunGroupCommand(event.GetId()); }

void MainWindow::OnClose(wxCloseEvent& event) {
    if (event.CanVeto() &&
        wxMessageBox("Close the ZEVO Client?", "Please confirm", wxYES_NO | wxICON_QUESTION,
                     this) != wxYES) {
        event.Veto();
        return;
    }
    m_closedIconized = IsIconized();
    m_closedMaximized = IsMaximized();
    Destroy();
}

void MainWindow::OnMaximize(wxMaximizeEvent& event) {
    // The toolkit reports the new size before the maximised state: that size was no normal one.
    if (IsMaximized() && m_normalRect == Geometry(*this) && !m_earlierNormalRect.IsEmpty())
        m_normalRect = m_earlierNormalRect;
    event.Skip();
}

void MainWindow::OnSocketEvent(wxSocketEvent& event) { SocketEventHandler::Deliver(event); }
