/*
 * Links the client to WriteLog through a WriteLogPort and three one-shot timers that Activate
 * creates. Connect attaches to WriteLog, or re-arms the connect timer when it cannot. Once
 * attached, it starts the poll timer and, when minimize is set, the iconize timer. Each Poll reads
 * the radios and the focused radio, sends changes to the network and re-arms itself. A failed read
 * of radio 1 or of the focus goes through Disconnect, which detaches and calls Connect at once.
 */
#include "client/loggers/WlInterface.h"

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/SettingsStore.h"
#include "client/loggers/DesktopWindows.h"
#include "client/loggers/WriteLogPort.h"

namespace {

constexpr std::string_view kTitleEnd = "- WriteLog";

// A frequency from WriteLog as the whole kHz sent to the server.
int WholeKHz(double kHz) {
    // The negated test also sends NaN to 0, since every comparison with NaN is false; in-range
    // values are truncated, so 14074.9 becomes 14074.
    if (!(kHz > INT_MIN && kHz < INT_MAX)) return 0;
    return static_cast<int>(kHz);
}

}  // namespace

WlInterface::WlInterface() : LoggerInterface(CONFIGURABLE_WRITELOG, kRadios) {}

// The timers go before the port is detached, so no Connect or Poll can fire in between; m_port is
// null when Activate never ran.
WlInterface::~WlInterface() {
    m_pollTimer.reset();
    m_iconizeTimer.reset();
    m_connectTimer.reset();
    if (m_port) m_port->Detach();
    m_rotorWindow.reset();
}

void WlInterface::ReadOwnConfig(SettingsStore& s) {
    pollInterval = s.ReadInt("poll", kDefaultPollMs);
    minimize = s.ReadInt("minimize", 1) == 1;
    windowClass = s.ReadString("writelogclass", "TfrmTransmit");
}

void WlInterface::WriteOwnConfig(SettingsStore& s) {
    s.WriteInt("poll", pollInterval);
    s.WriteBool("minimize", minimize);
    s.Write("writelogclass", windowClass);
}

std::set<std::string> WlInterface::OwnKeys() const { return {"poll", "minimize", "writelogclass"}; }

// Must precede every other call that uses the port or timers, since they are created here.
void WlInterface::Activate() {
    m_connected = false;
    LoggerPlatform& platform = LoggerPlatform::Get();
    m_port = platform.MakeWriteLogPort();
    m_connectTimer = platform.MakeTimer([this] { Connect(); });
    m_pollTimer = platform.MakeTimer([this] { Poll(); });
    m_iconizeTimer = platform.MakeTimer([this] { OnIconizeTimer(); });
    Connect();
    m_rotorWindow = platform.OfferRotorWindow(
        GetId(), windowClass,
        [this](unsigned message, unsigned wParam, int lParam) {
            return RotorWindowProc(message, wParam, lParam);
        });
    if (!m_rotorWindow) ClientLog(CLIENT_LOG_MESSAGE, "Unable to create WriteLog rotor connection");
    if (pollInterval < 10) pollInterval = kDefaultPollMs;
}

void WlInterface::Connect() {
    if (!m_port) return;
    // The flag is never reset, so the one-second retries log this line once per object.
    if (!m_connectingLogged) {
        ClientLog(CLIENT_LOG_MESSAGE, "Connecting to WriteLog");
        m_connectingLogged = true;
    }
    if (!m_port->Attach()) {
        m_connectTimer->StartOnce(kConnectRetryMs);
        return;
    }
    ClientLog(CLIENT_LOG_MESSAGE, "Connected to WriteLog");
    m_connected = true;
    m_pollTimer->StartOnce(pollInterval);
    if (minimize) m_iconizeTimer->StartOnce(kIconizeMs);
}

// Stopping the poll timer first keeps polls off the detached port; the immediate Connect either
// resumes polling or falls back to retries.
void WlInterface::Disconnect() {
    m_pollTimer->Stop();
    m_port->Detach();
    ClientLog(CLIENT_LOG_MESSAGE, "Disconnected from WriteLog");
    m_connected = false;
    Connect();
}

void WlInterface::Poll() {
    for (int n = 0; n < kRadios; ++n) {
        LoggerRadio& r = m_radios[static_cast<size_t>(n)];
        // Radio 1 is always asked, as the check that WriteLog still answers.
        if (n > 0 && !r.use) continue;
        double kHz = 0;
        if (m_port->ReadFrequency(n, kHz) != WriteLogPort::Result::Ok) {
            if (n == 0) {
                Disconnect();
                return;
            }
            // A failed read clears the stored value, so the next good read is sent even if
            // unchanged, and ResendFrequencies skips this radio meanwhile.
            m_kHz[n] = 0;
            continue;
        }
        // Only changes are sent; without a network the value is still stored, so it goes out later
        // only when it changes or ResendFrequencies runs.
        if (r.use && kHz != m_kHz[n]) {
            if (CommunicationsManager* network = Network()) {
                network->SendRadio(r.station, r.radio, WholeKHz(kHz));
            }
            m_kHz[n] = kHz;
        }
    }
    int focus = 0;
    switch (m_port->FocusedRadio(focus)) {
    case WriteLogPort::Result::Failed:
        Disconnect();
        return;
    case WriteLogPort::Result::NoRadio:
        break;
    case WriteLogPort::Result::Ok:
        // WriteLog counts radios from 1, so focus 2 announces index 1; out-of-range numbers and
        // repeats are not announced.
        if (focus >= 1 && focus <= kRadios && focus != m_lastFocus) {
            AnnounceFocus(static_cast<size_t>(focus - 1));
            m_lastFocus = focus;
        }
        break;
    }
    // Reached only when the pass ends normally; after Disconnect, Connect decides when polling
    // resumes.
    m_pollTimer->StartOnce(pollInterval);
}

bool WlInterface::GetFocusRadio(int& station, int& radio) {
    if (!m_connected) return false;
    int focus = 0;
    if (m_port->FocusedRadio(focus) != WriteLogPort::Result::Ok) return false;
    if (focus < 1 || focus > kRadios) return false;
    const LoggerRadio& r = m_radios[static_cast<size_t>(focus - 1)];
    if (!r.use) return false;
    station = r.station;
    radio = r.radio;
    return true;
}

bool WlInterface::ReturnToLogger() {
    return m_connected && m_port->TakeFocus() == WriteLogPort::Result::Ok;
}

void WlInterface::ResendFrequencies() {
    CommunicationsManager* network = Network();
    if (!network) return;
    for (int n = 0; n < kRadios; ++n) {
        const LoggerRadio& r = m_radios[static_cast<size_t>(n)];
        // A zero marks a radio never read or whose last read failed.
        if (r.use && m_kHz[n] != 0) network->SendRadio(r.station, r.radio, WholeKHz(m_kHz[n]));
    }
}

int WlInterface::RotorWindowProc(unsigned message, unsigned wParam, int lParam) {
    // Other messages get 0; wParam is passed on as the heading, and lParam is unused.
    if (message != kRotorMessage) return 0;
    int station = 0, radio = 0;
    if (GetFocusRadio(station, radio)) {
        if (CommunicationsManager* network = Network()) {
            // 0x80000000 asks for a stop.
            network->SendDirection(station, radio, static_cast<int>(wParam));
        }
    }
    return 0;
}

bool WlInterface::IsLoggerWindow(DesktopWindow window) {
    DesktopWindows& desktop = LoggerPlatform::Get().Desktop();
    if (window == 0 || !desktop.Exists(window)) return false;
    const std::string title = WindowText(desktop, window);
    if (title.size() < kTitleEnd.size() ||
        title.compare(title.size() - kTitleEnd.size(), kTitleEnd.size(), kTitleEnd) != 0) {
        return false;
    }
    m_loggerWindow = window;
    return true;
}

void WlInterface::OnIconizeTimer() {
    DesktopWindows& desktop = LoggerPlatform::Get().Desktop();
    // The remembered window is rechecked each second; if it is gone or retitled, the top-level
    // windows are scanned and the first match kept, else it stays 0.
    if (!IsLoggerWindow(m_loggerWindow)) {
        m_loggerWindow = 0;
        for (DesktopWindow window : desktop.TopLevel()) {
            if (IsLoggerWindow(window)) break;
        }
    }
    FollowMinimised(desktop, m_loggerWindow, m_iconized);
    m_iconizeTimer->StartOnce(kIconizeMs);
}
