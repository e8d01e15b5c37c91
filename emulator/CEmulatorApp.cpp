/*
 * Parses the program's own options. Each --start, given either before its value or as
 * --start=VALUE, must name a link that ParseLinkChoice accepts; anything else prints the usage and
 * stops startup. The window is then shown and, if a link was given, it is set unattended, the link
 * is selected and a Start press is queued. OnRun reports the window's exit code when it is
 * non-zero.
 */
#include "emulator/CEmulatorApp.h"

#include "emulator/CEmulatorDlg.h"
#include "emulator/LinkChoice.h"

#include <cstdio>
#include <string>

wxIMPLEMENT_APP(CEmulatorApp);

namespace {

const char kStartOption[] = "--start";
const char kUsage[] = "usage: zevo-emulator [--start tcp:PORT | --start COMn]\n";

}  // namespace

bool CEmulatorApp::OnInit() {
    // Our own options only; wx's parser would refuse --start.
    bool unattended = false;
    emulator::LinkChoice choice;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i].ToStdString();
        std::string value;
        if (arg == kStartOption) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "Missing link after %s\n%s", kStartOption, kUsage);
                return false;
            }
            value = argv[++i].ToStdString();
        } else if (arg.rfind(std::string(kStartOption) + "=", 0) == 0) {
            // sizeof counts the terminating NUL and so gives 8, the length of --start=; for
            // example, --start=tcp:5000 yields tcp:5000.
            value = arg.substr(sizeof(kStartOption));
        } else {
            std::fprintf(stderr, "Unknown argument: %s\n%s", arg.c_str(), kUsage);
            return false;
        }
        if (!emulator::ParseLinkChoice(value, choice)) {
            std::fprintf(stderr, "Invalid link for --start: %s\n%s", value.c_str(), kUsage);
            return false;
        }
        unattended = true;
    }

    auto* dlg = new CEmulatorDlg();
    SetTopWindow(dlg);
    dlg->Show();
    if (unattended) {
        dlg->SetUnattended(true);
        dlg->SelectLink(choice);
        CallAfter([dlg] { dlg->Start(); });
    }
    return true;
}

int CEmulatorApp::OnRun() {
    const int rc = wxApp::OnRun();
    return CEmulatorDlg::ExitCode() != 0 ? CEmulatorDlg::ExitCode() : rc;
}
