// ZEVO Rotator's application: one instance at a time, one window.
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/snglinst.h>
#include <wx/utils.h>


#include <cstdlib>
#include <memory>

#include "rotator/app/AppWindow.h"
#include "rotator/app/LogPane.h"
#include "platform/wx/TerminationSignals.h"

namespace {

// The instance lock lives in the user's runtime folder, else the temporary folder.
wxString LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && wxFileName::DirExists(runtime)) return runtime;
    return wxFileName::GetTempDir();
}

}  // namespace

class App : public wxApp {
public:
    bool OnInit() override {
        m_checker = std::make_unique<wxSingleInstanceChecker>();
        if (m_checker->Create("ZEVORotator-" + wxGetUserId(), LockFolder()) &&
            m_checker->IsAnotherRunning()) {
            // No window yet: the reason goes to standard error, stamped like every log line.
            delete wxLog::SetActiveTarget(new LogPane(nullptr));
            wxLogMessage("ZEVO Rotator is already running for this user - this instance exits");
            return false;
        }
        if (!wxApp::OnInit()) return false;
        SetVendorName("TOLV");
        SetAppName("kq");
        auto* window = new AppWindow;
        SetTopWindow(window);
        window->Show();
        return true;
    }
    int OnExit() override { return 0; }

private:
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
};

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv) {
    // SIGTERM and SIGINT close the window as the Exit command does, so ports close in order.
    CloseOnTerminationSignals();
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
