#include "client/app/App.h"

#include <wx/image.h>
#include <wx/log.h>


#include <cstdlib>

#include "client/app/ClientFactory.h"
#include "client/app/ClientLogTarget.h"
#include "client/app/MainWindow.h"
#include "client/app/WxTransport.h"
#include "client/core/ConfigManager.h"
#include "client/shell/WindowMessageService.h"
#include "platform/wx/TerminationSignals.h"

wxIMPLEMENT_APP_NO_MAIN(App);

namespace {

}  // namespace

bool App::OnInit() {
    if (!wxApp::OnInit()) return false;
    // Until the main window's log pane exists, lines go to standard error only.
    delete wxLog::SetActiveTarget(new ClientLogTarget(nullptr));
    SetVendorName("TOLV");
    SetAppName("zc");
    wxInitAllImageHandlers();
    InstallClientShell();
    ConfigManager::Initialize();
    WindowMessageService::Start();
    auto* window = new MainWindow();
    window->Show();
    return true;
}

int App::OnExit() {
    WxTransport::StopLookups();
    ConfigManager::DeleteSettings();
    WindowMessageService::Stop();
    return 0;
}

int main(int argc, char** argv) {
    // A service manager's stop, the end of a session and Ctrl-C close the main window as the
    // Exit command does, so every setting of the run reaches the settings file.
    CloseOnTerminationSignals();
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
