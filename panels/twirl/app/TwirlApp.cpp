// Twirl: a rotary knob with a push button that steps one radio through its available antennas,
// a PLIX client of ZEVO Server. The knob is a Linux input device with a rotary dial axis (the
// one that TWIRL_KNOB names, else the first one found).
#include <wx/app.h>

#include "panels/twirl/EvdevKnob.h"
#include "panels/twirl/app/CTwirlDlg.h"

class CTwirlApp : public wxApp {
public:
    bool OnInit() override {
        SetAppName("Twirl");
        auto* dlg = new CTwirlDlg(std::make_unique<EvdevKnob>());
        SetTopWindow(dlg);
        dlg->Show();
        if (!dlg->Start()) return false;
        return true;
    }
};

wxIMPLEMENT_APP(CTwirlApp);
