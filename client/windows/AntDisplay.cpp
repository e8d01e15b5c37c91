#include "client/windows/AntDisplay.h"

#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/Message.h"

AntDisplay::AntDisplay()
    : OperatorWindow(CONFIGURABLE_ANTDISPLAY, "Antenna", "Configure Antenna Display", 499, 405) {}

void AntDisplay::ParseSettings() {
    m_sections.clear();
    for (const std::string& sub : m_kept.Subgroups()) {
        Section s;
        s.station = m_kept.GetInt("station", 0, sub);
        s.radio = m_kept.GetInt("radio", 0, sub);
        s.maxantennas = m_kept.GetInt("maxantennas", 1, sub);
        m_sections.push_back(s);
    }
}

void AntDisplay::PreActivate() {
    CommunicationsManager* network = ConfigManager::GetCommunicationsManager();
    if (!network) return;
    for (const Section& s : m_sections) {
        const bool list = s.maxantennas > 1;
        network->Register(list ? 1 : 0, list ? 50 : 0, s.station, s.radio, false, this);
    }
}

void AntDisplay::HandleMessage(Message* message) {
    if (!Window() || message->m_type != MESSAGE_CONFIGURATION) return;
    auto* configuration = static_cast<MessageConfiguration*>(message);
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].station == configuration->station &&
            m_sections[i].radio == configuration->radio) {
            Hold("configuration " + std::to_string(i), message);
        }
    }
}
