#include "client/windows/Rotator.h"

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/Message.h"

namespace {

std::string PairSlot(const char* what, int station, int radio) {
    return std::string(what) + " " + std::to_string(station) + "/" + std::to_string(radio);
}

}  // namespace

Rotator::Rotator()
    : OperatorWindow(CONFIGURABLE_ROTATOR, "Rotator", "Configure Rotator Direction", 731, 582) {
    m_kept.Set("rotatorselection", "5");
    m_kept.Set("station", "1");
    m_kept.Set("radio", "1");
}

void Rotator::ParseSettings() {
    m_selection = m_kept.GetInt("rotatorselection", 5);
    m_station = m_kept.GetInt("station", 1);
    m_radio = m_kept.GetInt("radio", 1);
}

void Rotator::PreActivate() {
    CommunicationsManager* network = ConfigManager::GetCommunicationsManager();
    switch (m_selection) {
    case 0:   // all rotators
    case 1:   // a rotator by name
        if (network) network->Register(0, 0, 0, 0, false, this);
        break;
    case 2:   // available for the specified station
    case 3:   // in use by the specified station
        if (network) network->Register(0, 0, m_station, m_radio, false, this);
        break;
    case 4:   // available for the station with the logger's focus
    case 5:   // in use by the station with the logger's focus
        if (!ConfigManager::RegisterLoggerRadios(this, 0, 0, false)) {
            ClientLog(CLIENT_LOG_MESSAGE, "Rotator display cannot find logging program interface.");
        }
        break;
    default:
        break;
    }
}

void Rotator::HandleMessage(Message* message) {
    switch (message->m_type) {
    case MESSAGE_CONFIGURATION: {
        auto* c = static_cast<MessageConfiguration*>(message);
        Hold(PairSlot("configuration", c->station, c->radio), message);
        break;
    }
    case MESSAGE_STATE: {
        auto* s = static_cast<MessageState*>(message);
        Hold(PairSlot("state", s->station, s->radio), message);
        break;
    }
    case MESSAGE_ROTATORS:
        Hold("rotators", message);
        break;
    default:
        break;
    }
}

void Rotator::SetStationHasFocus(int, int) {}
