/*
 * Keeps the radios common to every logger interface and moves them between the settings store, the
 * settings dialog and the server connection. ReadConfig and WriteConfig handle the per-radio keys
 * and call the subclass's ReadOwnConfig, WriteOwnConfig and OwnKeys, while m_kept takes the
 * group's remaining keys. ReportFrequency, AntennaKey and AnnounceFocus are what subclasses call
 * while parsing datagrams. ReportFrequency, AntennaKey, ResendFrequencies and RegisterLoggerRadios
 * send nothing when Network returns null. The free functions read integers out of datagram text
 * and follow the logger window.
 */
#include "client/loggers/LoggerInterface.h"

#include <cctype>

#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/loggers/DesktopWindows.h"

namespace {

// Null until the program calls SetDialogRunner; until then Configure returns false.
LoggerInterface::DialogRunner g_dialogRunner = nullptr;

// Settings keys count from 1: Key("use_", 0) is "use_1".
std::string Key(const char* what, size_t index) { return what + std::to_string(index + 1); }

constexpr size_t kMaxTitle = 255;

}  // namespace

int ReadLeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // A sign with no digit after it still returns FieldAbsent through the digit check below.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t first = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The bound INT_MAX + 1 admits the magnitude of INT_MIN before the sign is applied;
        // anything larger stops at once, so a long digit run cannot overflow long long.
        if (value > static_cast<long long>(INT_MAX) + 1) return FieldAbsent;   // saturate early
    }
    if (i == first) return FieldAbsent;
    if (negative) value = -value;
    // Example: "-2147483648" gives INT_MIN, while "2147483648" fails here and gives FieldAbsent.
    if (value > INT_MAX || value < INT_MIN) return FieldAbsent;
    return static_cast<int>(value);
}

int ReadTagValue(std::string_view text, std::string_view tag) {
    const size_t at = text.find(tag);
    if (at == std::string_view::npos) return FieldAbsent;
    // Example: in "<Freq>1402530</Freq>" the tag "<Freq>" yields 1402530, as reading stops at "<".
    return ReadLeadingInt(text.substr(at + tag.size()));
}

std::string WindowText(DesktopWindows& desktop, DesktopWindow window) {
    std::string title = desktop.Title(window);
    if (title.size() > kMaxTitle) title.resize(kMaxTitle);
    return title;
}

void FollowMinimised(DesktopWindows& desktop, DesktopWindow window, bool& iconized) {
    // Nothing changes when no window is known (handle 0) or the window has gone.
    if (window == 0 || !desktop.Exists(window)) return;
    const bool minimised = desktop.IsMinimised(window);
    // iconized holds the last state followed, so Iconize is called only on a change.
    if (minimised != iconized) {
        ConfigManager::Iconize(minimised, true);
        iconized = minimised;
    }
}

void LoggerInterface::SetDialogRunner(DialogRunner runner) { g_dialogRunner = runner; }

LoggerInterface::LoggerInterface(int type, int radioCount)
    : Configurable(type, "Interface"), m_radios(static_cast<size_t>(radioCount)) {
    // A new interface follows its first radio: station 1, radios 1, 2, ... in turn.
    for (size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i].use = i == 0;
        m_radios[i].radio = static_cast<int>(i + 1);
    }
}

void LoggerInterface::ReadConfig() {
    Configurable::ReadConfig();
    SettingsStore& s = *ConfigManager::Settings;
    // Keys not handed to m_kept, together with the per-radio and own keys added below; m_kept gets
    // the group's other keys.
    std::set<std::string> known = {"id", "type", "name"};
    for (size_t i = 0; i < m_radios.size(); ++i) {
        // Only the stored value 1 means used.
        m_radios[i].use = s.ReadInt(Key("use_", i), i == 0 ? 1 : 0) == 1;
        m_radios[i].station = s.ReadInt(Key("station_", i), 1);
        m_radios[i].radio = s.ReadInt(Key("radio_", i), static_cast<int>(i + 1));
        known.insert({Key("use_", i), Key("station_", i), Key("radio_", i)});
    }
    ReadOwnConfig(s);
    // A key that ReadOwnConfig reads but OwnKeys omits is also treated as uninterpreted and kept.
    known.merge(OwnKeys());
    m_kept.Read(s, known);
}

void LoggerInterface::WriteConfig() {
    Configurable::WriteConfig();
    SettingsStore& s = *ConfigManager::Settings;
    for (size_t i = 0; i < m_radios.size(); ++i) {
        s.WriteBool(Key("use_", i), m_radios[i].use);
        s.WriteInt(Key("station_", i), m_radios[i].station);
        s.WriteInt(Key("radio_", i), m_radios[i].radio);
    }
    WriteOwnConfig(s);
    m_kept.Write(s);
}

// False when no runner is installed as well as when the dialog is cancelled.
bool LoggerInterface::Configure() { return g_dialogRunner && g_dialogRunner(*this); }

CommunicationsManager* LoggerInterface::Network() {
    return ConfigManager::GetCommunicationsManager();
}

void LoggerInterface::ResendFrequencies() {
    CommunicationsManager* network = Network();
    if (!network) return;
    for (const LoggerRadio& r : m_radios) {
        // Radios not in use, or with no frequency yet (0), are skipped.
        if (r.use && r.frequency != 0) network->SendRadio(r.station, r.radio, r.frequency);
    }
}

bool LoggerInterface::RegisterLoggerRadios(Configurable* subscriber, int rows, int columns,
                                           bool indicateTR) {
    CommunicationsManager* network = Network();
    if (!network) return false;
    bool any = false;
    for (const LoggerRadio& r : m_radios) {
        if (!r.use) continue;
        network->Register(rows, columns, r.station, r.radio, indicateTR, subscriber);
        any = true;
    }
    // True when at least one used radio was registered; false with no connection or no used radio.
    return any;
}

void LoggerInterface::AnnounceFocus(size_t index) {
    // index must be below the radio count; nothing checks it.
    ConfigManager::SetStationHasFocus(m_radios[index].station, m_radios[index].radio);
}

void LoggerInterface::AntennaKey(const LoggerRadio& r, int& kept, int reported) {
    if (reported == kept) return;
    // -1 in kept marks no report yet: with kept -1 a report of 2 only stores 2; a later 3 sends
    // one next-antenna step and stores 3; a repeated 3 sends nothing.
    if (kept != -1) {
        if (CommunicationsManager* network = Network()) {
            network->SendAntenna(r.station, r.radio, 0, ANTENNA_NEXT_POSITION,
                                 ANTENNA_NEXT_POSITION);
        }
    }
    kept = reported;
}

void LoggerInterface::ReportFrequency(LoggerRadio& r, int kHz) {
    if (kHz != r.frequency) {
        if (CommunicationsManager* network = Network()) network->SendRadio(r.station, r.radio, kHz);
    }
    // Stored even without a connection, so ResendFrequencies can send it later.
    r.frequency = kHz;
}
