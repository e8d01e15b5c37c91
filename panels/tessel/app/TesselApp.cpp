// Tessel: a panel of antenna and function buttons with rotators for one radio, a PLIX client of
// ZEVO Server. Its settings live in "$XDG_CONFIG_HOME/PLIX Client/tessel.ini".
#include <wx/app.h>

#include <memory>

#include "panels/common/PanelText.h"
#include "panels/tessel/app/CTesselDlg.h"
#include "panels/tessel/app/WxIniStore.h"

class CTesselApp : public wxApp {
public:
    bool OnInit() override {
        SetAppName("Tessel");
        const std::string folder = TesselSettingsFolder();
        if (!EnsureSettingsFolder(folder)) {
            PanelLogLine("Cannot create the settings folder " + folder);
        }
        m_settings = std::make_unique<WxIniStore>(TesselSettingsPath());
        auto* panel = new CTesselDlg(*m_settings);
        SetTopWindow(panel);
        panel->Show();
        return true;
    }

private:
    std::unique_ptr<WxIniStore> m_settings;
};

wxIMPLEMENT_APP(CTesselApp);
