// AppWindow: ZEVO Rotator's one window: the status line, the log pane, the command server
// and the rotator list. It is the rotator core's host (log, status line, client, serial
// ports, timers) and receives every event of the program: menu commands, socket
// notifications, timer expiries and the serial workers' queued events, which it routes to
// the rotators. User-interface thread, except PostSerialEvent (any thread).
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

#include "rotator/RotatorHost.h"
#include "rotator/RotatorMgr.h"
#include "rotator/Serial.h"
#include "rotator/app/TcpServer.h"

class wxStaticText;
class wxTextCtrl;
class wxSocketEvent;
class LogPane;

wxDECLARE_EVENT(EVT_SERIAL, wxCommandEvent);

class AppWindow : public wxFrame, public RotatorHost, public SerialEventSink {
public:
    static constexpr int kStatusTimerId = 120;
    static constexpr int kStatusMs = 2000;

    AppWindow();
    ~AppWindow() override;

    // RotatorHost
    void Log(LogLevel level, const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void SendToClient(const std::string& text) override;
    std::unique_ptr<RotatorPort> OpenPort(int eventId, const std::string& port,
                                          const LineSettings& line) override;
    std::unique_ptr<RotatorTimer> MakeTimer(int timerId) override;

    // SerialEventSink: queues the event to this window.
    void PostSerialEvent(int eventId, int kind, long value) override;

private:
    void OnQuit(wxCommandEvent& e);
    void OnAbout(wxCommandEvent& e);
    void OnListenSocket(wxSocketEvent& e);
    void OnClientSocket(wxSocketEvent& e);
    void OnTimer(wxTimerEvent& e);
    void OnSerial(wxCommandEvent& e);

    wxStaticText* m_status = nullptr;
    wxTextCtrl* m_log = nullptr;
    LogPane* m_logPane = nullptr;
    std::unique_ptr<TcpServer> m_server;
    std::unique_ptr<RotatorMgr> m_rotators;
    wxTimer m_statusTimer;
};
