// Public. The client's control window: shows the program's log, carries the menus that
// configure, reset, save and load the client's settings, sends a frequency by hand, switches
// Freeze Windows and No Mouse Focus, offers the group commands of all client windows, and
// receives every socket event of the client. Its constructor loads and starts the configured
// objects; its destructor stops and saves them. User-interface thread only.
#pragma once

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/socket.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "client/shell/AllFrame.h"

class MainWindow : public Frame {
public:
    enum {
        ID_FREQUENCY = 5151,
        ID_FREEZE_WINDOWS = 5144,
        ID_NO_MOUSE_FOCUS = 5145,
        ID_SOCKET = 100,
    };

    MainWindow();
    ~MainWindow() override;

    /// Read and write the six geometry keys of the selected group.
    bool RestoreGeometry();
    void SaveGeometry();

    /// The file dialog of the Save (true) or Load command.
    std::unique_ptr<wxFileDialog> ConfigurationFileDialog(bool save);

    /// The export and import behind the Save and Load commands, after the file dialog.
    void ExportConfiguration(const std::string& path);
    void ImportConfiguration(const std::string& path);

    int ManualStation() const { return m_manualStation; }
    int ManualRadio() const { return m_manualRadio; }
    int ManualFrequency() const { return m_manualFrequency; }
    wxTextCtrl* LogPane() { return m_log; }

private:
    void OnExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnConfigure(wxCommandEvent& event);
    void OnLoadConfig(wxCommandEvent& event);
    void OnSaveConfig(wxCommandEvent& event);
    void OnSetFrequency(wxCommandEvent& event);
    void OnFreezeWindows(wxCommandEvent& event);
    void OnNoMouseFocus(wxCommandEvent& event);
    void OnGroupCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSocketEvent(wxSocketEvent& event);
    void OnGeometryChanged(wxEvent& event);
    void OnMaximize(wxMaximizeEvent& event);

    wxTextCtrl* m_log = nullptr;
    wxMenuItem* m_freezeItem = nullptr;
    wxMenuItem* m_noMouseFocusItem = nullptr;
    int m_manualStation = 1;
    int m_manualRadio = 1;
    int m_manualFrequency = 0;
    wxRect m_normalRect;   // the last position and size while neither maximised nor minimised
    wxRect m_earlierNormalRect;   // the one before it
    // Minimised and maximised as the window was when it was closed (a window being destroyed
    // reports neither).
    bool m_closedIconized = false;
    bool m_closedMaximized = false;
};
