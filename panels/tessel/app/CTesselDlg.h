// Internal. Tessel's panel window: fifteen antenna/function buttons in five rows and three
// columns, the transmit and receive lines, the TX and RX mode buttons, ten rotator buttons, and
// the panel's commands (Server, Frequency, Relative, Colors, About) on a context menu and a menu
// button. It owns the panel (TesselPanel) and shows what it holds.
#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <array>
#include <memory>

#include "panels/common/FdWatch.h"
#include "panels/tessel/TesselPanel.h"
#include "panels/tessel/app/TesselControls.h"
#include "panels/tessel/app/TesselDialogs.h"

class CRotator;

class CTesselDlg : public wxDialog, public TesselView {
public:
    /// The panel's commands.
    enum Command { kServer = 80, kFrequency = 32, kRelative = 48, kColors = 64, kAbout = 16 };

    CTesselDlg(IniStore& settings);
    ~CTesselDlg() override;

    TesselPanel& Panel() { return m_panel; }
    void OnCommand(int command);

    // TesselView
    void ButtonChanged(int slot) override;
    void RotatorButtonChanged(int index) override;
    void RotationChanged(int index) override;
    void RotatorsDeleted() override;
    void ModeButtonsChanged() override;
    void CaptionChanged(const std::string& caption) override;
    void NameLinesChanged(const std::string& txLine, const std::string& rxLine) override;
    void ShowMessage(const std::string& text) override;
    void PostConnect() override;
    bool AskServer(ServerFields& fields) override;
    void EndProgram() override;
    void WatchSocket(int fd) override;

private:
    wxMenu* CommandMenu();
    void RepaintAll();
    void OnRotatorButton(int index);

    TesselPanel m_panel;
    std::array<CAntFuncButton*, TesselPanel::kSlots> m_buttons{};
    std::array<CRotatorButton*, TesselPanel::kMaxRotators> m_rotatorButtons{};
    CTRButton* m_txButton = nullptr;
    CTRButton* m_rxButton = nullptr;
    wxStaticText* m_txLine = nullptr;
    wxStaticText* m_rxLine = nullptr;
    std::unique_ptr<CColorsDialog> m_colors;
    CRotator* m_openRotator = nullptr;   // the rotator dialog being shown, if any
    FdWatch m_watch;
    bool m_closing = false;
};
