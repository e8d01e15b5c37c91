#include "client/windows/AntSelector.h"

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/Message.h"

namespace {

// What a new selector starts with, where it differs from a missing key.
const std::pair<const char*, const char*> kNewSelector[] = {
    {"showfocus", "0"},    {"station", "1"},     {"radio", "1"},
    {"rows", "4"},         {"columns", "4"},     {"showtxrxstate", "0"},
    {"showlogger", "0"},   {"loggerStation", "0"}, {"loggerRadio", "0"},
};

}  // namespace

AntSelector::AntSelector()
    : OperatorWindow(CONFIGURABLE_ANTSELECTOR, "Selector", "Configure Antenna Selector", 414,
                     790) {
    for (const auto& [key, value] : kNewSelector) m_kept.Set(key, value);
    ParseSettings();
}

void AntSelector::ParseSettings() {
    m_followLogger = m_kept.GetInt("showfocus", 0) != 0;
    m_station = m_kept.GetInt("station", 1);
    m_radio = m_kept.GetInt("radio", 1);
    m_rows = m_kept.GetInt("rows", 4);
    m_columns = m_kept.GetInt("columns", 4);
    m_showTxRx = m_kept.GetInt("showtxrxstate", 0) != 0;
    m_showLogger = m_kept.GetInt("showlogger", 0) != 0;
    m_loggerStation = m_kept.GetInt("loggerStation", 1);
    m_loggerRadio = m_kept.GetInt("loggerRadio", 1);
}

void AntSelector::PreActivate() {
    CommunicationsManager* network = ConfigManager::GetCommunicationsManager();
    if (m_followLogger) {
        if (!ConfigManager::RegisterLoggerRadios(this, m_rows, m_columns, m_showTxRx)) {
            ClientLog(CLIENT_LOG_MESSAGE, "Antenna selector cannot find logging program interface.");
        }
    } else if (network) {
        network->Register(m_rows, m_columns, m_station, m_radio, m_showTxRx, this);
    }
    if (m_showLogger && network) {
        network->Register(0, 0, m_loggerStation, m_loggerRadio, false, this);
    }
}

void AntSelector::HandleMessage(Message* message) {
    if (!Window()) return;
    if (message->m_type == MESSAGE_STATE) {
        auto* state = static_cast<MessageState*>(message);
        Hold("state " + std::to_string(state->station) + "/" + std::to_string(state->radio),
             message);
    }
}

void AntSelector::SetStationHasFocus(int station, int radio) {
    m_focusStation = station;
    m_focusRadio = radio;
}
