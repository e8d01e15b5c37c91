/*
 * Listens to the logger's status and rotator datagrams and turns them into radio, focus, antenna,
 * caption and rotor messages for the server. Activate opens the status socket, then the rotator
 * socket, then starts the iconize timer, stopping at the first socket that fails. Each status
 * datagram stores its radio's receive frequency in m_state and reports its transmit frequency.
 * That receive frequency is matched against the number at the start of the logger window's title
 * to find the focused radio when a datagram names none, and rotator requests go to the radio found
 * that way.
 */
#include "client/loggers/N1mmInterface.h"

#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/SettingsStore.h"
#include "client/loggers/DesktopWindows.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text from the tag up to the next "<" or the end; empty when the tag is absent.
std::string TagText(std::string_view text, std::string_view tag) {
    const size_t at = text.find(tag);
    if (at == std::string_view::npos) return "";
    const std::string_view rest = text.substr(at + tag.size());
    // Example: in "<A>xyz</A>" the tag "<A>" gives "xyz"; with no "<" after the tag the text runs
    // to the end.
    return std::string(rest.substr(0, rest.find('<')));
}

bool Has(std::string_view text, std::string_view tag) {
    return text.find(tag) != std::string_view::npos;
}

}  // namespace

bool ParseTitleFrequency(const std::string& title, int& kHz, int& fraction) {
    size_t i = 0;
    while (i < title.size() && IsDigit(title[i])) ++i;
    // Needs at least one digit, a dot and two digits: "14025.30 ..." gives kHz 14025 and fraction
    // 30, while "14025.3" or ".30" fails; the size check makes title[i + 2] safe to read.
    if (i == 0 || i + 3 > title.size() || title[i] != '.' || !IsDigit(title[i + 1]) ||
        !IsDigit(title[i + 2])) {
        return false;
    }
    const int value = ReadLeadingInt(std::string_view(title).substr(0, i));
    // A digit run too long for int fails here.
    if (value == FieldAbsent) return false;
    kHz = value;
    fraction = (title[i + 1] - '0') * 10 + (title[i + 2] - '0');
    return true;
}

N1mmInterface::N1mmInterface() : ReportingLoggerInterface(CONFIGURABLE_N1MM, 2) {}

void N1mmInterface::ReadOwnConfig(SettingsStore& s) {
    statusAddress = s.ReadString("statusaddress", "127.0.0.1");
    statusPort = s.ReadInt("statusport", 12060);
    rotatorAddress = s.ReadString("rotatoraddress", "127.0.0.1");
    rotatorPort = s.ReadInt("rotatorport", 12040);
    // Only the stored value 1 enables an option; the antenna key and minimising default on,
    // captions off.
    antennaKey = s.ReadInt("altf9", 1) == 1;
    sendCaption = s.ReadInt("sendFKeyStatus", 0) == 1;
    minimize = s.ReadInt("minimize", 1) == 1;
}

void N1mmInterface::WriteOwnConfig(SettingsStore& s) {
    s.Write("statusaddress", statusAddress);
    s.WriteInt("statusport", statusPort);
    s.Write("rotatoraddress", rotatorAddress);
    s.WriteInt("rotatorport", rotatorPort);
    s.WriteBool("altf9", antennaKey);
    s.WriteBool("sendFKeyStatus", sendCaption);
    s.WriteBool("minimize", minimize);
}

std::set<std::string> N1mmInterface::OwnKeys() const {
    return {"statusaddress", "statusport", "rotatoraddress", "rotatorport",
            "altf9",         "sendFKeyStatus", "minimize"};
}

void N1mmInterface::Activate() {
    if (!OpenSocket(statusAddress, statusPort, "Unable to initialize N1MM Logger status socket",
                    "Bad status on N1MM Logger status socket",
                    [this](std::string_view text) { HandleStatus(text); })) {
        return;
    }
    // The rotator socket is opened only after the status socket succeeded; a failure of either
    // also skips the iconize timer.
    if (!OpenSocket(rotatorAddress, rotatorPort, "Unable to initialize N1MM Logger rotator socket",
                    "Bad status on N1MM Logger rotator socket",
                    [this](std::string_view text) { HandleRotator(text); })) {
        return;
    }
    StartIconizeTimer();
}

void N1mmInterface::HandleStatus(std::string_view text) {
    if (!Has(text, "<RadioInfo>")) return;
    const int radioNr = ReadTagValue(text, "<RadioNr>");
    const int freq = ReadTagValue(text, "<Freq>");
    const int txFreq = ReadTagValue(text, "<TXFreq>");
    // The datagram is ignored whole unless all three numbers are present.
    if (radioNr == FieldAbsent || freq == FieldAbsent || txFreq == FieldAbsent) return;
    // A radio that is not in use is applied like one that is.
    if (radioNr != 1 && radioNr != 2) return;
    const size_t index = static_cast<size_t>(radioNr - 1);
    LoggerRadio& r = m_radios[index];
    RadioState& state = m_state[index];
    // Freq is in tens of Hz: 1402530 gives rxFrequency 14025 and rxFraction 30, the form
    // ParseTitleFrequency reads from the title; the transmit frequency is reported in whole kHz.
    state.rxFrequency = freq / 100;
    state.rxFraction = freq % 100;
    ReportFrequency(r, txFreq / 100);

    const int focusEntry = ReadTagValue(text, "<FocusEntry>");
    if (focusEntry != FieldAbsent && ReportWindow(focusEntry)) {
        // The operator has moved to another entry window.
        const int focusRadio = ReadTagValue(text, "<FocusRadioNr>");
        // A focus radio other than 1 or 2, an absent one included, leaves the choice to the title;
        // m_titleDecides stays set so StandInFound tries the title again.
        m_titleDecides = focusRadio != 1 && focusRadio != 2;
        if (!m_titleDecides) {
            AnnounceFocus(static_cast<size_t>(focusRadio - 1));
        } else {
            FocusByTitle();
        }
    }

    if (antennaKey) {
        const int antenna = ReadTagValue(text, "<Antenna>");
        // A missing Antenna field leaves the kept number alone.
        if (antenna != FieldAbsent) AntennaKey(r, state.antenna, antenna);
    }

    if (sendCaption) {
        // An absent caption tag reads as empty, and that is sent too when it differs from the last
        // caption.
        std::string caption = TagText(text, "<FunctionKeyCaption>");
        if (caption != state.caption) {
            if (CommunicationsManager* network = Network()) {
                network->SendLogger(r.station, r.radio, caption);
            }
            // Remembered also when the server connection refuses to send it.
            state.caption = std::move(caption);
        }
    }
}

void N1mmInterface::FocusByTitle() {
    int station = 0, radio = 0;
    if (FindFocusByTitle(station, radio)) ConfigManager::SetStationHasFocus(station, radio);
}

void N1mmInterface::StandInFound() {
    if (m_titleDecides) FocusByTitle();
}

bool N1mmInterface::FindFocusByTitle(int& station, int& radio) {
    // Handle 0 means no logger window is known.
    if (m_loggerWindow.Handle() == 0) return false;
    const std::string title = WindowText(Desktop(), LoggerWindow());
    int kHz = 0, fraction = 0;
    if (title.empty() || !ParseTitleFrequency(title, kHz, fraction)) return false;
    // Only used radios match, and the first match wins, so equal frequencies on both radios pick
    // radio 1.
    for (size_t i = 0; i < 2; ++i) {
        if (m_radios[i].use && m_state[i].rxFrequency == kHz && m_state[i].rxFraction == fraction) {
            station = m_radios[i].station;
            radio = m_radios[i].radio;
            return true;
        }
    }
    return false;
}

void N1mmInterface::HandleRotator(std::string_view text) {
    // A rotator request applies to the radio that has the logger's focus.
    int station = 0, radio = 0;
    // Without a radio found by the title the request is dropped before the datagram is even
    // inspected.
    if (!FindFocusByTitle(station, radio)) return;
    if (!Has(text, "<N1MMRotor>") || !Has(text, "<rotor>")) return;
    CommunicationsManager* network = Network();
    if (!network) return;
    // A stop takes precedence over any heading in the same datagram.
    if (Has(text, "<stop>")) {
        network->SendDirection(station, radio, DirectionStop);
        return;
    }
    const int heading = ReadTagValue(text, "<goazi>");
    // A request with neither a stop nor a readable goazi sends nothing.
    if (heading != FieldAbsent) network->SendDirection(station, radio, heading);
}
