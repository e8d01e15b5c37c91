// Internal. The logger interfaces' platform in the program: wx one-shot timers, UDP sockets as
// wxDatagramSocket whose events reach the main window (identifier 100) and come back through
// SocketEventHandler, the X11 desktop, rigctld links, no WriteLog, and WriteLog's rotor window
// as an object of the client's window-message service. User-interface thread only.
#pragma once

#include <memory>

#include "client/loggers/LoggerPlatform.h"
#include "client/loggers/X11Desktop.h"

class WxLoggerPlatform : public LoggerPlatform {
public:
    std::unique_ptr<LoggerTimer> MakeTimer(std::function<void()> notify) override;
    std::unique_ptr<DatagramPort> OpenDatagram(const std::string& address, int port,
                                               DatagramSink& sink) override;
    DesktopWindows& Desktop() override { return m_desktop; }
    std::unique_ptr<RigSource> MakeRigSource(const std::string& rig1,
                                             const std::string& rig2) override;
    std::unique_ptr<WriteLogPort> MakeWriteLogPort() override;
    std::unique_ptr<RotorEndpoint> OfferRotorWindow(int id, const std::string& className,
                                                    WindowMessageHandler handler) override;

    /// Installs the program's platform and the logger dialogs.
    static void Install();

private:
    X11Desktop m_desktop;
};
