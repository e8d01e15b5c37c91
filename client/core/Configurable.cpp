/*
 * Gives every configured object its default behaviour: it reads and writes id, type and name in
 * the settings group ConfigManager has selected, and every other operation does nothing or reports
 * false. ConfigurableFrame adds the window geometry keys to that same group, after the base keys.
 */
#include "client/core/Configurable.h"

#include <cinttypes>
#include <cstdint>

#include "client/core/ClientLog.h"
#include "client/core/ConfigManager.h"

namespace {

// Index 0 "Unknown", then the codes 1 to 10.
const char* const kTypeNames[] = {
    "Unknown",         "Network",          "N1MM Logger",       "Win-Test",
    "WriteLog",        "Antenna Display",  "Antenna Selector",  "Rotator Direction",
    "USB Knob",        "OmniRig",          "DXLog.net",
};

}  // namespace

Configurable::Configurable(int type, std::string name) : m_type(type), m_name(std::move(name)) {}

Configurable::~Configurable() = default;

void Configurable::ReadConfig() {
    SettingsStore* s = ConfigManager::Settings;
    // A group with no "id" reads as -1 and one with no "type" reads as 0.
    m_id = s->ReadInt("id", -1);
    m_type = s->ReadInt("type", 0);
    m_name = s->ReadString("name", "Error: No name");
}

void Configurable::WriteConfig() {
    SettingsStore* s = ConfigManager::Settings;
    s->WriteInt("id", m_id);
    s->WriteInt("type", m_type);
    s->Write("name", m_name);
}

bool Configurable::Configure() { return false; }
void Configurable::PreActivate() {}
void Configurable::Activate() {}
void Configurable::Deactivate() {}

void Configurable::HandleMessage(Message* message) {
    // Logs only the message's address, as a hexadecimal number.
    ClientLog(CLIENT_LOG_MESSAGE, "Unhandled message from server at address 0x%" PRIxPTR,
              reinterpret_cast<uintptr_t>(message));
}

bool Configurable::ReturnToLogger() { return false; }
void Configurable::ResendFrequencies() {}
void Configurable::SetStationHasFocus(int, int) {}
bool Configurable::RegisterLoggerRadios(Configurable*, int, int, bool) { return false; }
void Configurable::Iconize(bool, bool) {}
void Configurable::BringToFront() {}
void Configurable::ConnectionLost() {}

std::string Configurable::TypeName(int type) {
    // Codes 0, negative codes and codes above 10 all map to index 0.
    if (type < 1 || type > 10) return kTypeNames[0];
    return kTypeNames[type];
}

void ConfigurableFrame::ReadFrameConfig() {
    // The base keys are read first from the same group, so one SetPath call serves both; a missing
    // geometry key reads as -1.
    Configurable::ReadConfig();
    SettingsStore* s = ConfigManager::Settings;
    x = s->ReadInt("x", -1);
    y = s->ReadInt("y", -1);
    w = s->ReadInt("w", -1);
    h = s->ReadInt("h", -1);
    iconized = s->ReadBool("iconized", false);
    maximized = s->ReadBool("maximized", false);
}

void ConfigurableFrame::WriteFrameConfig() {
    Configurable::WriteConfig();
    SettingsStore* s = ConfigManager::Settings;
    s->WriteInt("x", x);
    s->WriteInt("y", y);
    s->WriteInt("w", w);
    s->WriteInt("h", h);
    s->WriteBool("iconized", iconized);
    s->WriteBool("maximized", maximized);
}
