#include "client/app/App.h"

#include <wx/image.h>
#include <wx/log.h>

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "client/app/ClientFactory.h"
#include "client/app/ClientLogTarget.h"
#include "client/app/MainWindow.h"
#include "client/app/WxTransport.h"
#include "client/core/ConfigManager.h"
#include "client/windows/WindowMessageService.h"

wxIMPLEMENT_APP_NO_MAIN(App);

namespace {

// A service manager's stop (SIGTERM), the end of a session and Ctrl-C close the main window as
// the Exit command does, so every setting of the run reaches the settings file. The signals
// are blocked in every thread and taken by one thread of their own, which hands the close to
// the user-interface thread (the toolkit's own signal handler waits for an idle event that an
// idle client never gets).
void CloseOnTermination(sigset_t signals) {
    for (;;) {
        int sig = 0;
        if (sigwait(&signals, &sig) != 0) continue;
        if (!wxTheApp) std::_Exit(128 + sig);
        wxTheApp->CallAfter([] {
            if (wxWindow* top = wxTheApp->GetTopWindow()) {
                top->Close(true);
            } else {
                wxTheApp->ExitMainLoop();
            }
        });
    }
}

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
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(CloseOnTermination, signals).detach();
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
