/*
 * Reads and writes the DXLog settings, opens the status socket, and turns DXLog's datagrams into
 * reports for the server. HandleDatagram sends each datagram to HandleRadioInfo or HandleRotator
 * by the tag it contains. The radio handler keeps the last focus radio and each radio's last
 * antenna between datagrams, so that it only reports changes.
 */
#include "client/loggers/DxlogInterface.h"

#include "client/core/CommunicationsManager.h"
#include "client/core/SettingsStore.h"
#include "client/loggers/DesktopWindows.h"

namespace {

// True when the text right after the tag begins with "True" (exact case).
bool TagIsTrue(std::string_view text, std::string_view tag) {
    // Looks only at the first occurrence of the tag. "<go>True</go>" gives true; "<go>true" or a
    // missing tag gives false.
    const size_t at = text.find(tag);
    return at != std::string_view::npos && text.substr(at + tag.size()).substr(0, 4) == "True";
}

}  // namespace

DxlogInterface::DxlogInterface() : ReportingLoggerInterface(CONFIGURABLE_DXLOG, 2) {}

void DxlogInterface::ReadOwnConfig(SettingsStore& s) {
    statusAddress = s.ReadString("statusaddress", "127.0.0.1");
    statusPort = s.ReadInt("statusport", 12060);
    // A stored 1 turns the option on; any other number turns it off.
    antennaKey = s.ReadInt("antsel", 1) == 1;
    minimize = s.ReadInt("minimize", 1) == 1;
}

void DxlogInterface::WriteOwnConfig(SettingsStore& s) {
    s.Write("statusaddress", statusAddress);
    s.WriteInt("statusport", statusPort);
    s.WriteBool("antsel", antennaKey);
    s.WriteBool("minimize", minimize);
}

std::set<std::string> DxlogInterface::OwnKeys() const {
    return {"statusaddress", "statusport", "antsel", "minimize"};
}

void DxlogInterface::Activate() {
    if (!OpenSocket(statusAddress, statusPort, "Unable to initialize DXLog socket",
                    "Bad status on DXLog socket",
                    [this](std::string_view text) { HandleDatagram(text); })) {
        return;
    }
    // The iconize timer is started only when the socket opened.
    StartIconizeTimer();
}

void DxlogInterface::HandleDatagram(std::string_view text) {
    // "<RadioInfo>" is checked first, so a datagram holding both tags is handled only as radio
    // information.
    if (text.find("<RadioInfo>") != std::string_view::npos) {
        HandleRadioInfo(text);
    } else if (text.find("<Rotator>") != std::string_view::npos) {
        HandleRotator(text);
    }
}

void DxlogInterface::HandleRadioInfo(std::string_view text) {
    // Every field is required.
    const int radioNr = ReadTagValue(text, "<RadioNr>");
    const int freq = ReadTagValue(text, "<Freq>");
    const int txFreq = ReadTagValue(text, "<TXFreq>");
    const int focusEntry = ReadTagValue(text, "<FocusEntry>");
    const int antenna = ReadTagValue(text, "<Antenna>");
    const int focusRadio = ReadTagValue(text, "<FocusRadioNr>");
    for (int field : {radioNr, freq, txFreq, focusEntry, antenna, focusRadio}) {
        if (field == FieldAbsent) return;
    }
    // Only radios 1 and 2 exist; they map to index 0 or 1 of m_radios and m_antenna.
    if (radioNr != 1 && radioNr != 2) return;
    const size_t index = static_cast<size_t>(radioNr - 1);
    LoggerRadio& r = m_radios[index];
    if (!r.use) return;
    // The transmit frequency is divided by 100 before reporting: a "<TXFreq>" of 1402500 is
    // reported as 14025.
    ReportFrequency(r, txFreq / 100);
    // m_focusRadio starts at -1, so the first datagram always records the focus radio. A value
    // other than 1 or 2 is remembered but not announced.
    if (focusRadio != m_focusRadio) {
        m_focusRadio = focusRadio;
        if (focusRadio == 1 || focusRadio == 2) AnnounceFocus(static_cast<size_t>(focusRadio - 1));
    }
    ReportWindow(focusEntry);
    if (antennaKey) AntennaKey(r, m_antenna[index], antenna);
}

void DxlogInterface::HandleRotator(std::string_view text) {
    const int radioNr = ReadTagValue(text, "<radio>");
    if (radioNr == FieldAbsent) return;
    const bool go = TagIsTrue(text, "<go>");
    const bool stop = TagIsTrue(text, "<stop>");
    if (radioNr != 1 && radioNr != 2) return;
    const LoggerRadio& r = m_radios[static_cast<size_t>(radioNr - 1)];
    if (!r.use) return;
    CommunicationsManager* network = Network();
    if (!network) return;
    // When both flags are true, go wins. A go with no "<azimuth>" sends nothing.
    if (go) {
        const int azimuth = ReadTagValue(text, "<azimuth>");
        if (azimuth != FieldAbsent) network->SendDirection(r.station, r.radio, azimuth);
    } else if (stop) {
        network->SendDirection(r.station, r.radio, DirectionStop);
    }
}
