// The server's application object: start-up (command line, restart hand-over, "/last"), the
// recent-file list, the one-configuration-per-run rule, the application's menu commands and
// the orderly exit. User-interface thread only.
#pragma once

#include <wx/app.h>
#include <wx/filehistory.h>

#include <memory>
#include <string>

#include "platform/HandoverLock.h"
#include "server/comms/CConfiguration.h"

class CServerFrame;
class wxFileConfig;
struct ServerStartCommand;

class CServerApp : public wxApp {
public:
    CServerApp();
    ~CServerApp() override;

    bool OnInit() override;
    int OnExit() override;

    /// Every way of opening a configuration ends here (File Open, the recent-file list, the
    /// command line, "/last", a dropped file). Only the first in a run is read; any later one
    /// is refused with a log line.
    void OpenConfiguration(const wxString& path);

private:
    void OnFileOpen(wxCommandEvent& event);
    void OnOpenRecentFile(wxCommandEvent& event);
    void OnResetSwitches(wxCommandEvent& event);
    void OnSaveSwitchData(wxCommandEvent& event);
    void OnStopSwitches(wxCommandEvent& event);
    void OnStartSwitches(wxCommandEvent& event);
    void OnRestart(wxCommandEvent& event);
    void OnAppAbout(wxCommandEvent& event);
    void OnExitCommand(wxCommandEvent& event);

    void WaitForHandover(const ServerStartCommand& cmd);
    void RestoreRestartGeometry(const std::string& handoverName);
    void SaveHistory();
    void RebuildRecentMenu();

    std::unique_ptr<wxFileConfig> m_config;   // the profile: recent files, restart geometry
    wxFileHistory m_history;
    CConfiguration m_configuration;
    CServerFrame* m_frame = nullptr;
    platform::HandoverLock m_restartLock;
    bool m_switchesStopped = false;
};

wxDECLARE_APP(CServerApp);
