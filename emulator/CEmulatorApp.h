// The Emulator program: shows the window, and with --start chooses the link and presses Start
// so that the program runs unattended. Ends when the window closes.
#pragma once

#include <wx/app.h>

class CEmulatorApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
};
