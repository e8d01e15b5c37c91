#include "client/loggers/UdpLoggerInterface.h"

#include "client/core/ClientLog.h"
#include "client/loggers/DesktopWindows.h"

namespace {

// The iconize period; each tick starts the timer again, so following goes on once a second.
constexpr int kIconizeMs = 1000;

}  // namespace

// One socket's receiver: datagrams to the interface's handler, other notifications logged.
class UdpLoggerInterface::Socket : public DatagramSink {
public:
    Socket(const char* badStatusText, std::function<void(std::string_view)> handler)
        : m_badStatusText(badStatusText), m_handler(std::move(handler)) {}

    void OnDatagram(const char* data, std::size_t length) override {
        // The loggers' datagrams are bytes; each byte is one character (Latin-1), so a byte
        // above 0x7F never costs the rest of the text.
        if (length > 0) m_handler(std::string_view(data, length));
    }
    void OnBadStatus() override { ClientLog(CLIENT_LOG_MESSAGE, "%s", m_badStatusText); }

    std::unique_ptr<DatagramPort> port;

private:
    const char* m_badStatusText;
    std::function<void(std::string_view)> m_handler;
};

UdpLoggerInterface::UdpLoggerInterface(int type, int radioCount)
    : LoggerInterface(type, radioCount) {}

UdpLoggerInterface::~UdpLoggerInterface() {
    m_sockets.clear();
    m_iconizeTimer.reset();
}

DesktopWindows& UdpLoggerInterface::Desktop() { return LoggerPlatform::Get().Desktop(); }

bool UdpLoggerInterface::OpenSocket(const std::string& address, int port, const char* failureText,
                                    const char* badStatusText,
                                    std::function<void(std::string_view)> handler) {
    auto socket = std::make_unique<Socket>(badStatusText, std::move(handler));
    socket->port = LoggerPlatform::Get().OpenDatagram(address, port, *socket);
    const bool ok = socket->port != nullptr;
    // The socket is kept even when its port failed to open; the result reports the failure.
    m_sockets.push_back(std::move(socket));
    if (!ok) ClientLog(CLIENT_LOG_MESSAGE, "%s", failureText);
    return ok;
}

void UdpLoggerInterface::StartIconizeTimer() {
    if (!minimize) return;
    // The timer is made once and reused; later calls only start it again.
    if (!m_iconizeTimer) m_iconizeTimer = LoggerPlatform::Get().MakeTimer([this] { OnIconizeTimer(); });
    m_iconizeTimer->StartOnce(kIconizeMs);
}

void UdpLoggerInterface::OnIconizeTimer() {
    FollowMinimised(Desktop(), FollowedWindow(), iconized);
    m_iconizeTimer->StartOnce(kIconizeMs);
}

bool ReportedWindow::Report(int handle, DesktopWindows& desktop) {
    if (handle == m_handle) return false;
    m_handle = handle;
    m_window = 0;
    m_pending = false;
    if (handle > 0 && desktop.Exists(static_cast<DesktopWindow>(handle))) {
        m_window = static_cast<DesktopWindow>(handle);
    } else if (handle != 0) {
        m_pending = true;
        Refresh(desktop);
    }
    return true;
}

bool ReportedWindow::Refresh(DesktopWindows& desktop) {
    if (!m_pending) return false;
    const DesktopWindow active = desktop.Active();
    // No active window, or one of the client's, leaves the wait pending for a later look.
    if (active == 0 || desktop.IsOwn(active)) return false;
    m_window = active;
    m_pending = false;
    return true;
}

bool ReportingLoggerInterface::ReportWindow(int handle) {
    const bool changed = m_loggerWindow.Report(handle, Desktop());
    if (m_loggerWindow.Pending()) WatchForStandIn();
    return changed;
}

DesktopWindow ReportingLoggerInterface::LoggerWindow() {
    if (m_loggerWindow.Refresh(Desktop())) StandInFound();
    return m_loggerWindow.Window();
}

void ReportingLoggerInterface::WatchForStandIn() {
    if (!m_standInTimer) {
        m_standInTimer = LoggerPlatform::Get().MakeTimer([this] {
            LoggerWindow();
            if (m_loggerWindow.Pending()) m_standInTimer->StartOnce(kStandInWatchMs);
        });
    }
    // A running timer is left alone, so repeated reports do not delay its next look.
    if (!m_standInTimer->IsRunning()) m_standInTimer->StartOnce(kStandInWatchMs);
}

bool ReportingLoggerInterface::ReturnToLogger() {
    if (m_loggerWindow.Handle() == 0) return false;
    Desktop().Activate(LoggerWindow());
    return true;
}
