/*
 * Follows one Win-Test station over UDP. Activate builds the quoted and bracketed forms of the
 * station name and opens the socket whose datagrams reach HandleDatagram. HandleDatagram strips
 * the checksum, splits the text into tokens and passes the rest to HandleStatus or
 * HandleSetAzimuth by the first word. HandleStatus keeps the focus index and two radios'
 * frequencies, which HandleSetAzimuth and ReturnToLogger rely on. The Win-Test window is found by
 * title on each iconize tick and on ReturnToLogger.
 */
#include "client/loggers/WtInterface.h"

#include "client/core/CommunicationsManager.h"
#include "client/core/SettingsStore.h"
#include "client/loggers/DesktopWindows.h"

namespace {

constexpr std::string_view kSeparators = " \t\r\n";
constexpr std::string_view kTitleStart = "WT - ";

// Runs of spaces, tabs, CR and LF separate tokens; empty or all-separator text gives none. The
// views point into text, which must outlive them.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t at = text.find_first_not_of(kSeparators);
    while (at != std::string_view::npos) {
        const size_t end = text.find_first_of(kSeparators, at);
        tokens.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        at = text.find_first_not_of(kSeparators, end);
    }
    return tokens;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

WtInterface::WtInterface() : UdpLoggerInterface(CONFIGURABLE_WINTEST, 2) {}

void WtInterface::ReadOwnConfig(SettingsStore& s) {
    station = s.ReadString("station", "STN1");
    address = s.ReadString("address", "*");
    port = s.ReadInt("port", 9871);
    minimize = s.ReadInt("minimize", 1) == 1;
}

void WtInterface::WriteOwnConfig(SettingsStore& s) {
    s.Write("station", station);
    s.Write("address", address);
    s.WriteInt("port", port);
    s.WriteBool("minimize", minimize);
}

std::set<std::string> WtInterface::OwnKeys() const {
    return {"station", "address", "port", "minimize"};
}

void WtInterface::Activate() {
    // Built once per activation, so a changed station applies from the next Activate.
    m_quotedStation = "\"" + station + "\"";
    m_bracketedStation = "[" + station + "]";
    // A socket bound to one unicast address gets no broadcasts: "*" listens on every address.
    if (!OpenSocket(address == "*" ? "0.0.0.0" : address, port,
                    "Unable to initialize Win-Test socket", "Bad status on Win-Test socket",
                    [this](std::string_view bytes) { HandleDatagram(bytes); })) {
        return;
    }
    StartIconizeTimer();
}

void WtInterface::HandleDatagram(std::string_view bytes) {
    // Three bytes leave one character after the checksum is cut; the text then stops at the first
    // NUL.
    if (bytes.size() < 3) return;
    std::string_view text = bytes.substr(0, bytes.size() - 2);
    text = text.substr(0, text.find('\0'));
    const std::vector<std::string_view> tokens = Tokens(text);
    if (tokens.empty()) return;
    const std::vector<std::string_view> rest(tokens.begin() + 1, tokens.end());
    if (tokens[0] == "STATUS:") {
        HandleStatus(rest);
    } else if (tokens[0] == "SETAZIMUTH:") {
        HandleSetAzimuth(rest);
    }
}

void WtInterface::HandleStatus(const std::vector<std::string_view>& tokens) {
    const int before = m_focusIndex;
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Token 0 must be the station in quote marks, such as "STN1" with its quotes, or nothing
        // is read.
        if (i == 0 && tokens[0] != m_quotedStation) return;
        // Token 5 chooses the focus: "1" is the second radio, anything else the first.
        if (i == 5) m_focusIndex = tokens[i] == "1" ? 1 : 0;
        if (i == 6 || i == 8) {
            LoggerRadio& r = m_radios[i == 6 ? 0 : 1];
            if (!r.use) continue;
            const int value = ReadLeadingInt(tokens[i]);
            // Tokens 6 and 8 are the two radios' frequencies in tenths of a kHz, so 140740 gives
            // 14074. Zero, absent and unchanged values are not reported, and neither are unused
            // radios.
            const int kHz = value == FieldAbsent ? 0 : value / 10;
            if (kHz != 0 && kHz != r.frequency) ReportFrequency(r, kHz);
        }
    }
    // The first STATUS with a sixth token always announces, since it moves the focus away from -1.
    if (m_focusIndex != before) AnnounceFocus(static_cast<size_t>(m_focusIndex));
}

void WtInterface::HandleSetAzimuth(const std::vector<std::string_view>& tokens) {
    // No heading is sent before a STATUS for this station has set the focus.
    if (m_focusIndex == -1) return;
    if (tokens.empty() || tokens[0] != m_quotedStation) return;
    const LoggerRadio& r = m_radios[static_cast<size_t>(m_focusIndex)];
    if (tokens.size() <= 4 || !r.use) return;
    const int heading = ReadLeadingInt(tokens[4]);
    if (heading == FieldAbsent) return;
    if (CommunicationsManager* network = Network()) {
        network->SendDirection(r.station, r.radio, heading);
    }
}

bool WtInterface::IsLoggerWindow(DesktopWindow window) {
    DesktopWindows& desktop = Desktop();
    if (window == 0 || !desktop.Exists(window)) return false;
    const std::string title = WindowText(desktop, window);
    // Both ends must match, as in "WT - contest [STN1]".
    if (title.empty() || title.compare(0, kTitleStart.size(), kTitleStart) != 0 ||
        !EndsWith(title, m_bracketedStation)) {
        return false;
    }
    m_loggerWindow = window;
    return true;
}

bool WtInterface::FindLoggerWindow() {
    if (IsLoggerWindow(m_loggerWindow)) return true;
    m_loggerWindow = 0;
    for (DesktopWindow window : Desktop().TopLevel()) {
        if (IsLoggerWindow(window)) return true;
    }
    return false;
}

bool WtInterface::ReturnToLogger() {
    if (m_focusIndex == -1) return false;
    if (!FindLoggerWindow()) return false;
    Desktop().Activate(m_loggerWindow);
    return true;
}

void WtInterface::OnIconizeTimer() {
    FindLoggerWindow();
    // The window is refreshed first so FollowedWindow returns the current one when the base
    // handler runs.
    UdpLoggerInterface::OnIconizeTimer();
}
