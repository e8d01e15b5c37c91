// Public. The WriteLog interface (type 4): polls up to four of WriteLog's radios for their
// frequencies, follows which radio has WriteLog's focus, hands the focus back to WriteLog on
// request, turns WriteLog's rotor requests into "Direction" messages and follows WriteLog's main
// window. WriteLog is reached through a WriteLogPort; the rotor window is an object of the
// client's window-message service named by the "writelogclass" setting.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "client/loggers/LoggerInterface.h"
#include "client/loggers/LoggerPlatform.h"

class WriteLogPort;

class WlInterface : public LoggerInterface {
public:
    static constexpr int kRadios = 4;
    static constexpr int kConnectRetryMs = 1000;
    static constexpr int kIconizeMs = 1000;
    static constexpr int kDefaultPollMs = 200;
    static constexpr unsigned kRotorMessage = 0x9400;

    WlInterface();
    ~WlInterface() override;

    void Activate() override;
    bool ReturnToLogger() override;
    void ResendFrequencies() override;

    /// One attempt to attach to WriteLog.
    void Connect();
    /// Detaches and attaches again at once.
    void Disconnect();
    /// One poll of the radios and of the focus.
    void Poll();
    /// The station and radio of WriteLog's focused radio, when connected and that radio is used.
    bool GetFocusRadio(int& station, int& radio);
    /// A window message to the rotor window.
    int RotorWindowProc(unsigned message, unsigned wParam, int lParam);
    /// True for a window whose title ends with "- WriteLog"; it then becomes the logger window.
    bool IsLoggerWindow(DesktopWindow window);

    bool IsConnected() const { return m_connected; }
    double ReadFrequency(int index) const { return m_kHz[index]; }

    int pollInterval = kDefaultPollMs;
    bool minimize = true;
    std::string windowClass = "TfrmTransmit";

protected:
    void ReadOwnConfig(SettingsStore& s) override;
    void WriteOwnConfig(SettingsStore& s) override;
    std::set<std::string> OwnKeys() const override;

private:
    void OnIconizeTimer();

    double m_kHz[kRadios] = {0, 0, 0, 0};   // as last read from WriteLog; 0 = none
    bool m_connected = false;
    bool m_connectingLogged = false;
    int m_lastFocus = 0;
    bool m_iconized = false;
    DesktopWindow m_loggerWindow = 0;
    std::unique_ptr<WriteLogPort> m_port;
    std::unique_ptr<LoggerTimer> m_connectTimer;
    std::unique_ptr<LoggerTimer> m_pollTimer;
    std::unique_ptr<LoggerTimer> m_iconizeTimer;
    std::unique_ptr<RotorEndpoint> m_rotorWindow;
};
