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
    // No window of the client asks for idle or update-UI events; without this the toolkit
    // would send both to each of hundreds of buttons after every batch of events (every
    // "State"). The toolkit's own idle work (OnInternalIdle) goes on regardless.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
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
    // GTK paints each window into an image in memory and sends the finished frame to the X
    // server once; with server-side buffers every owner-drawn button would upload its image on
    // its own (a hundred uploads when a "State" changes a hundred buttons). A user's own choice
    // stands.
    setenv("GDK_RENDERING", "image", 0);
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
