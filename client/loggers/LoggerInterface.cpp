#include "client/loggers/LoggerInterface.h"

#include <wx/gdicmn.h>

#include "client/app/SimpleSettingsDialog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"

namespace {

const std::set<std::string> kBaseKeys = {"id", "type", "name"};

std::string Key(const char* what, size_t index) { return what + std::to_string(index + 1); }

}  // namespace

LoggerInterface::LoggerInterface(int type, int radioCount, const char* dialogTitle,
                                 int dialogWidth, int dialogHeight)
    : Configurable(type, "Interface"),
      m_radios(static_cast<size_t>(radioCount)),
      m_dialogTitle(dialogTitle),
      m_dialogWidth(dialogWidth),
      m_dialogHeight(dialogHeight) {
    // A new interface follows its first radio: station 1, radios 1, 2, ... in turn.
    for (size_t i = 0; i < m_radios.size(); ++i) {
        m_kept.Set(Key("use_", i), i == 0 ? "1" : "0");
        m_kept.Set(Key("station_", i), "1");
        m_kept.Set(Key("radio_", i), std::to_string(i + 1));
    }
    ParseRadios();
}

void LoggerInterface::ParseRadios() {
    for (size_t i = 0; i < m_radios.size(); ++i) {
        // Only the stored value 1 means used.
        m_radios[i].use = m_kept.GetInt(Key("use_", i), i == 0 ? 1 : 0) == 1;
        m_radios[i].station = m_kept.GetInt(Key("station_", i), 1);
        m_radios[i].radio = m_kept.GetInt(Key("radio_", i), static_cast<int>(i + 1));
    }
}

void LoggerInterface::ReadConfig() {
    Configurable::ReadConfig();
    m_kept.Read(*ConfigManager::Settings, kBaseKeys);
    ParseRadios();
}

void LoggerInterface::WriteConfig() {
    Configurable::WriteConfig();
    m_kept.Write(*ConfigManager::Settings);
}

bool LoggerInterface::Configure() {
    std::string name = GetName();
    if (!SimpleSettingsDialog::Run(m_dialogTitle, wxSize(m_dialogWidth, m_dialogHeight), name)) {
        return false;
    }
    SetName(name);
    return true;
}

void LoggerInterface::ResendFrequencies() {
    CommunicationsManager* network = ConfigManager::GetCommunicationsManager();
    if (!network) return;
    for (const Radio& r : m_radios) {
        if (r.use && r.frequency != 0) network->SendRadio(r.station, r.radio, r.frequency);
    }
}

bool LoggerInterface::RegisterLoggerRadios(Configurable* subscriber, int rows, int columns,
                                           bool indicateTR) {
    CommunicationsManager* network = ConfigManager::GetCommunicationsManager();
    if (!network) return false;
    bool any = false;
    for (const Radio& r : m_radios) {
        if (!r.use) continue;
        network->Register(rows, columns, r.station, r.radio, indicateTR, subscriber);
        any = true;
    }
    return any;
}
