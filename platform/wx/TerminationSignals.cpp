#include "platform/wx/TerminationSignals.h"

#include <pthread.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kRetryMs = 50;   // how soon to look again while a dialog is still closing

// Every modal dialog from the start of its modal loop to its end, native message boxes too.
class OpenDialogs : public wxModalDialogHook {
public:
    std::vector<wxDialog*> open;

protected:
    int Enter(wxDialog* dialog) override {
        open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
    }
};

OpenDialogs& Dialogs() {
    static OpenDialogs dialogs;
    return dialogs;
}

void CloseLikeExit() {
    if (!Dialogs().open.empty()) {
        for (wxDialog* dialog : std::vector<wxDialog*>(Dialogs().open))
            if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
        // A native message box cannot be cancelled from here: the close waits for its answer.
        static wxTimer* retry = nullptr;
        if (!retry) {
            retry = new wxTimer();
            retry->Bind(wxEVT_TIMER, [](wxTimerEvent&) { CloseLikeExit(); });
        }
        retry->StartOnce(kRetryMs);
        return;
    }
    if (wxWindow* top = wxTheApp->GetTopWindow()) {
        top->Close(true);
    } else {
        wxTheApp->ExitMainLoop();
    }
}

void WaitForSignals(sigset_t signals) {
    for (;;) {
        int sig = 0;
        if (sigwait(&signals, &sig) != 0) continue;
        if (!wxTheApp) std::_Exit(128 + sig);
        wxTheApp->CallAfter(&CloseLikeExit);
    }
}

}  // namespace

void CloseOnTerminationSignals() {
    Dialogs().Register();
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(WaitForSignals, signals).detach();
}
