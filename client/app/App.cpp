#include "client/app/App.h"

#include <wx/image.h>
#include <wx/log.h>

#include "client/app/ClientFactory.h"
#include "client/app/ClientLogTarget.h"
#include "client/app/MainWindow.h"
#include "client/app/WxTransport.h"
#include "client/core/ConfigManager.h"
#include "client/windows/WindowMessageService.h"

wxIMPLEMENT_APP_NO_MAIN(App);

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
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
