// Public. The base of the logger interfaces that listen to their logging program on UDP (N1MM
// Logger, DXLog, Win-Test): their sockets, the "minimize" option and the iconize timer that
// makes the client's windows follow the logger window once a second. Owns its sockets and its
// timer. User-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/loggers/LoggerInterface.h"
#include "client/loggers/LoggerPlatform.h"


/// The logger window as a datagram reports it: a handle that names an X11 window when a native
/// program sends it. A program under Wine sends a Windows handle, which names no X11 window; the
/// window that was active when that handle changed (the operator has just moved into the
/// logger's entry window) then stands for it. One of the client's own windows never stands for
/// it (at start, or just after a dialog of the client closed, the client's window is the active
/// one): the stand-in is then taken from the next window that is active and not the client's.
class ReportedWindow {
public:
    /// Takes a reported handle; true when it differs from the one before.
    bool Report(int handle, DesktopWindows& desktop);
    /// Takes the active window as the stand-in when one is still wanted and the active window
    /// is not the client's; true when it took one.
    bool Refresh(DesktopWindows& desktop);
    /// The handle as reported; 0 when none.
    int Handle() const { return m_handle; }
    /// The desktop window that the handle stands for; 0 when none is known.
    DesktopWindow Window() const { return m_window; }
    /// True while the handle names no window and no stand-in has been found yet.
    bool Pending() const { return m_pending; }

private:
    int m_handle = 0;
    DesktopWindow m_window = 0;
    bool m_pending = false;
};

class UdpLoggerInterface : public LoggerInterface {
public:
    ~UdpLoggerInterface() override;

    bool minimize = true;

protected:
    using DatagramHandler = void (UdpLoggerInterface::*)(std::string_view text);

    UdpLoggerInterface(int type, int radioCount);

    /// Opens a socket on address and port whose datagrams go to the handler as text (one byte
    /// one character); on failure logs failureText and returns false.
    bool OpenSocket(const std::string& address, int port, const char* failureText,
                    const char* badStatusText, std::function<void(std::string_view)> handler);
    /// Starts the iconize timer when "minimize" is on.
    void StartIconizeTimer();
    /// One tick of the iconize timer: follow the logger window, then run again in a second.
    virtual void OnIconizeTimer();
    /// The logger window whose minimised state the client's windows follow; 0 when none.
    virtual DesktopWindow FollowedWindow() const = 0;

    static DesktopWindows& Desktop();

    bool iconized = false;

private:
    class Socket;

    std::vector<std::unique_ptr<Socket>> m_sockets;
    std::unique_ptr<LoggerTimer> m_iconizeTimer;
};

/// A UDP interface whose logging program names its focused entry window in the datagrams
/// (N1MM Logger, DXLog): that window is followed and gets the focus back.
class ReportingLoggerInterface : public UdpLoggerInterface {
public:
    /// How often the active window is looked at while a stand-in is wanted.
    static constexpr int kStandInWatchMs = 250;

    /// Brings the reported window forward; false while none was reported. The handle is used
    /// as reported, without checking that its window still exists.
    bool ReturnToLogger() override;

protected:
    using UdpLoggerInterface::UdpLoggerInterface;
    DesktopWindow FollowedWindow() const override { return m_loggerWindow.Window(); }
    /// Takes a reported entry window handle (ReportedWindow::Report); while it stands for no
    /// window yet, the active window is watched for one.
    bool ReportWindow(int handle);
    /// The reported window after a look at the active window when a stand-in is wanted.
    DesktopWindow LoggerWindow();
    /// The stand-in of the reported handle was found after the handle changed.
    virtual void StandInFound() {}

    ReportedWindow m_loggerWindow;

private:
    void WatchForStandIn();

    std::unique_ptr<LoggerTimer> m_standInTimer;
};
