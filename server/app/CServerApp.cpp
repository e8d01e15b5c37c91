#include "server/app/CServerApp.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/menu.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "json/JsonLog.h"
#include "platform/Spawn.h"
#include "platform/SystemError.h"
#include "server/app/CAboutDlg.h"
#include "server/app/CServerFrame.h"
#include "server/app/CServerView.h"
#include "server/app/ServerCommandLine.h"
#include "server/log/CLog.h"
#include "server/comms/CSwitchList.h"

#if __has_include("server/comms/CIOManager.h")
#include "server/comms/CIOManager.h"
#include "platform/wx/TerminationSignals.h"
#define ZEVO_HAVE_IOMANAGER 1
#endif

wxIMPLEMENT_APP_NO_MAIN(CServerApp);

int main(int argc, char** argv) {
    // A service manager's stop (SIGTERM) and Ctrl-C close the window as the operator would, so
    // the exit runs in order.
    CloseOnTerminationSignals();
    return wxEntry(argc, argv);
}

namespace {

constexpr int kRecentFiles = 4;
constexpr int kHandoverWaitMs = 5000;
constexpr const char* kNewDocumentName = "ZEVO Config";
constexpr const char* kRecentGroup = "/Recent File List";
constexpr const char* kRestartGroup = "/Restart";

// Set once a configuration has been opened: every later open is refused.
bool g_configurationOpened = false;

// The profile file: $XDG_CONFIG_HOME/zevo/server.ini, else ~/.config/zevo/server.ini.
wxString ProfilePath() {
    wxString base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/')
        base = wxString::FromUTF8(xdg);
    else
        base = wxFileName::GetHomeDir() + "/.config";
    return base + "/zevo/server.ini";
}

// A failed internal check of the toolkit goes into the log: a message box would stop the
// user-interface thread until someone clicks it.
void AssertToLog(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg) {
    theLog.Print(CLog::kError, "Internal check failed: %s (%s) in %s at %s:%d",
                 cond.utf8_string().c_str(), msg.utf8_string().c_str(), func.utf8_string().c_str(),
                 file.utf8_string().c_str(), line);
}

// The toolkit's own messages (a profile that cannot be written, say) go into the server's log
// rather than into message boxes that wait for a click.
class ToolkitLogToServerLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        const int ours = level <= wxLOG_Error ? CLog::kError
                         : level <= wxLOG_Info ? CLog::kInfo
                                               : CLog::kDebug;
        theLog.Print(ours, "%s", msg.utf8_string().c_str());
    }
};

// The JSON library's lines go into the server's log at their own level.
void JsonToLog(void*, int level, const char* text) { theLog.Print(level, "%s", text); }

std::string ToBytes(const wxString& s) { return std::string(s.fn_str()); }

// A menu label shows "&" only when it is doubled.
wxString MenuEscape(const wxString& s) {
    wxString out = s;
    out.Replace("&", "&&");
    return out;
}

}  // namespace

CServerApp::CServerApp() : m_history(kRecentFiles, ID_RECENT_FIRST) {}

CServerApp::~CServerApp() = default;

bool CServerApp::OnInit() {
    // The wx command-line parser is not used: the server's arguments are its own.
    SetAppName("ZEVO Server");
    wxSetAssertHandler(&AssertToLog);
    delete wxLog::SetActiveTarget(new ToolkitLogToServerLog);
    SetJsonLogSink(&JsonToLog, nullptr);
    // A log reader that went away (standard error into a closed pipe) must not end the
    // server: writes then fail quietly.
    std::signal(SIGPIPE, SIG_IGN);

    const wxString profile = ProfilePath();
    wxFileName::Mkdir(wxFileName(profile).GetPath(), 0700, wxPATH_MKDIR_FULL);
    m_config = std::make_unique<wxFileConfig>("ZEVO Server", wxEmptyString, profile,
                                              wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    m_config->SetPath(kRecentGroup);
    m_history.Load(*m_config);
    m_config->SetPath("/");

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(ToBytes(argv[i]));
    const std::string mostRecent =
        m_history.GetCount() > 0 ? ToBytes(m_history.GetHistoryFile(0)) : std::string();
    const ServerStartCommand cmd = ParseServerCommandLine(args, mostRecent);
    if (cmd.handover) WaitForHandover(cmd);

    // A new, empty document: the frame and its view.
    m_frame = new CServerFrame;
    m_frame->SetDocumentTitle(kNewDocumentName);
    SetTopWindow(m_frame);
    m_frame->GetView()->OnInitialUpdate();
    if (cmd.handover) RestoreRestartGeometry(cmd.handoverName);
    RebuildRecentMenu();

    Bind(wxEVT_MENU, &CServerApp::OnFileOpen, this, wxID_OPEN);
    Bind(wxEVT_MENU, &CServerApp::OnOpenRecentFile, this, ID_RECENT_FIRST, ID_RECENT_LAST);
    Bind(wxEVT_MENU, &CServerApp::OnResetSwitches, this, ID_RESET_SWITCHES);
    Bind(wxEVT_MENU, &CServerApp::OnSaveSwitchData, this, ID_SAVE_SWITCH_DATA);
    Bind(wxEVT_MENU, &CServerApp::OnStopSwitches, this, ID_STOP_SWITCHES);
    Bind(wxEVT_MENU, &CServerApp::OnStartSwitches, this, ID_START_SWITCHES);
    Bind(wxEVT_MENU, &CServerApp::OnRestart, this, ID_RESTART);
    Bind(wxEVT_MENU, &CServerApp::OnAppAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &CServerApp::OnExitCommand, this, ID_EXIT);

    if (cmd.open) OpenConfiguration(wxString(cmd.file.c_str(), *wxConvFileName));

    m_frame->Show();
    m_frame->Raise();
    return true;
}

int CServerApp::OnExit() {
#ifdef ZEVO_HAVE_IOMANAGER
    theIOManager.Shutdown();
#else
    // The I/O manager's shutdown goes here once the server has one.
#endif
    SetJsonLogSink(nullptr, nullptr);
    if (m_config) m_config->Flush();
    return wxApp::OnExit();
}

void CServerApp::WaitForHandover(const ServerStartCommand& cmd) {
    using Result = platform::HandoverLock::WaitResult;
    Result r = platform::HandoverLock::WaitForRelease(cmd.handoverName, 0);
    if (r == Result::TimedOut) {
        theLog.Print(CLog::kInfo, "Waiting for the previous server to end");
        r = platform::HandoverLock::WaitForRelease(cmd.handoverName, kHandoverWaitMs);
    }
    switch (r) {
    case Result::Released:
        break;
    case Result::TimedOut:
        theLog.Print(CLog::kInfo, "The previous server has not ended after %d ms; starting anyway",
                     kHandoverWaitMs);
        break;
    case Result::BadName:
        theLog.Print(CLog::kError, "Ignoring unusable restart hand-over name \"%.64s\"",
                     cmd.handoverName.c_str());
        break;
    case Result::Failed:
        theLog.PostSystemError("Unable to wait for the previous server:", errno);
        break;
    }
}

void CServerApp::RestoreRestartGeometry(const std::string& handoverName) {
    // The restarting instance left its window's place and size under its hand-over name.
    m_config->SetPath(kRestartGroup);
    const wxString name = m_config->Read("Name", wxString());
    long x = 0, y = 0, w = 0, h = 0;
    const bool ok = m_config->Read("X", &x) && m_config->Read("Y", &y) &&
                    m_config->Read("Width", &w) && m_config->Read("Height", &h);
    m_config->SetPath("/");
    if (!handoverName.empty() && name == wxString::FromUTF8(handoverName.c_str()) && ok &&
        w > 50 && h > 50 && w < 20000 && h < 20000)
        m_frame->SetSize(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                         static_cast<int>(h));
    m_config->DeleteGroup(kRestartGroup);
    m_config->Flush();
}

void CServerApp::OpenConfiguration(const wxString& path) {
    if (g_configurationOpened) {
        theLog.Print(CLog::kError, "The server must be restarted to read another configuration file");
        return;
    }
    const std::string bytes = ToBytes(path);
    // Only a regular file: a folder, a pipe or a device would fail or never end.
    struct stat st {};
    if (::stat(bytes.c_str(), &st) != 0) {
        theLog.PostSystemError("Unable to open configuration file " + bytes + ":", errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        theLog.PostSystemError("Unable to open configuration file " + bytes + ":",
                               S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return;
    }
    std::FILE* file = std::fopen(bytes.c_str(), "r");
    if (!file) {
        theLog.PostSystemError("Unable to open configuration file " + bytes + ":", errno);
        return;
    }
    g_configurationOpened = true;

    wxFileName name(path);
    name.MakeAbsolute();
    m_history.AddFileToHistory(name.GetFullPath());
    SaveHistory();
    RebuildRecentMenu();
    m_frame->SetDocumentTitle(name.GetFullName());

    m_configuration.ReadConfiguration(file);
    std::fclose(file);
}

void CServerApp::SaveHistory() {
    // Saved at once, so the list survives however the program ends.
    m_config->DeleteGroup(kRecentGroup);
    m_config->SetPath(kRecentGroup);
    m_history.Save(*m_config);
    m_config->SetPath("/");
    m_config->Flush();
}

void CServerApp::RebuildRecentMenu() {
    wxMenu* menu = m_frame->GetFileMenu();
    for (int id = ID_RECENT_NONE; id <= ID_RECENT_LAST; ++id)
        if (menu->FindItem(id)) menu->Destroy(id);
    // The recent files stand right after Open, as "&1 path" … "&4 path".
    const size_t count = m_history.GetCount();
    if (count == 0) {
        menu->Insert(1, ID_RECENT_NONE, "Recent File");
        menu->Enable(ID_RECENT_NONE, false);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        menu->Insert(1 + i, ID_RECENT_FIRST + static_cast<int>(i),
                     wxString::Format("&%zu %s", i + 1, MenuEscape(m_history.GetHistoryFile(i))),
                     "Open this configuration file");
}

void CServerApp::OnFileOpen(wxCommandEvent&) {
    wxFileDialog dlg(m_frame, "Open", wxEmptyString, wxEmptyString,
                     "ZEVO Server Configuration Files (*.ZEVO,*.TXT)|*.ZEVO;*.zevo;*.TXT;*.txt|"
                     "All Files (*.*)|*",
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() == wxID_OK) OpenConfiguration(dlg.GetPath());
}

void CServerApp::OnOpenRecentFile(wxCommandEvent& event) {
    const size_t index = static_cast<size_t>(event.GetId() - ID_RECENT_FIRST);
    if (index >= m_history.GetCount()) return;
    const wxString path = m_history.GetHistoryFile(index);
    OpenConfiguration(path);
    // A file that is gone leaves the list (after the log has said why it could not be read).
    if (!g_configurationOpened && !wxFileName::FileExists(path)) {
        m_history.RemoveFileFromHistory(index);
        SaveHistory();
        RebuildRecentMenu();
    }
}

void CServerApp::OnResetSwitches(wxCommandEvent&) { theSwitches.ResetAll(); }

void CServerApp::OnSaveSwitchData(wxCommandEvent&) {
    // Without switch links (no configuration, or one with errors) there is nothing to save.
    if (!theSwitches.AreLinksOpen()) {
        theLog.Print(CLog::kError, "No switches available for data save");
        return;
    }
    wxFileDialog dlg(m_frame, "Save Switch Data", wxEmptyString, "*.txt", "Text File (*.txt)|*.txt",
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dlg.SetFilterIndex(0);
    if (dlg.ShowModal() != wxID_OK) return;
    wxString path = dlg.GetPath();
    if (wxFileName(path).GetExt().empty()) path += ".txt";
    std::FILE* file = std::fopen(path.fn_str(), "w");
    if (!file) {
        theLog.Print(CLog::kError, "Unable to open output file for switch data");
        return;
    }
    theSwitches.StartDataSave(file);   // the switch list writes the file and closes it
}

void CServerApp::OnStopSwitches(wxCommandEvent&) {
    if (!g_configurationOpened) return;
    wxMenu* menu = m_frame->GetFileMenu();
    if (wxMenuItem* item = menu->FindItem(ID_STOP_SWITCHES)) {
        size_t at = 0;
        menu->FindChildItem(ID_STOP_SWITCHES, &at);
        menu->Destroy(item);
        menu->Insert(at, ID_START_SWITCHES, "Start Switches", "Activate all switches");
    }
    m_switchesStopped = true;
    theSwitches.SetActive(false);
}

void CServerApp::OnStartSwitches(wxCommandEvent&) {
    wxMenu* menu = m_frame->GetFileMenu();
    if (wxMenuItem* item = menu->FindItem(ID_START_SWITCHES)) {
        size_t at = 0;
        menu->FindChildItem(ID_START_SWITCHES, &at);
        menu->Destroy(item);
        menu->Insert(at, ID_STOP_SWITCHES, "Stop Switches", "Deactivate all switches");
    }
    m_switchesStopped = false;
    theSwitches.SetActive(true);
}

void CServerApp::OnRestart(wxCommandEvent&) {
    const std::string name = wxString::Format("ZEVO_SERVER_%X_%llX", static_cast<unsigned>(getpid()),
                                              static_cast<unsigned long long>(std::time(nullptr)))
                                 .ToStdString()
                                 .substr(0, 259);
    if (!m_restartLock.Acquire(name))
        theLog.PostSystemError("Unable to create the restart hand-over lock:", errno);

    // The new window comes up where this one is.
    const wxRect r = m_frame->GetRect();
    m_config->DeleteGroup(kRestartGroup);
    m_config->SetPath(kRestartGroup);
    m_config->Write("Name", wxString::FromUTF8(name.c_str()));
    m_config->Write("X", r.x);
    m_config->Write("Y", r.y);
    m_config->Write("Width", r.width);
    m_config->Write("Height", r.height);
    m_config->SetPath("/");
    m_config->Flush();

    const std::string self = platform::SelfExe();
    if (self.empty() || platform::Spawn(self, {"*" + name}) < 0) {
        // Quitting now would leave the station without a server.
        theLog.PostSystemError("Unable to start a new server, this one goes on:", errno);
        m_restartLock.Release();
        return;
    }
    m_restartLock.KeepUntilExit();   // the new instance waits until this process is gone
    m_frame->Close(true);
}

void CServerApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dlg(m_frame);
    dlg.ShowModal();
}

void CServerApp::OnExitCommand(wxCommandEvent&) { m_frame->Close(true); }
