// Helpers shared by the tests of the antenna display and rotator display cores: a started
// configuration of one server connection and one window object, whose connection is connected
// through a recording transport; server messages fed to it as the server writes them; the
// messages the window sent, reduced to their parameters.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "client/core/tests/ClientTestSupport.h"

// Writes a server message as the server does: the envelope around the parameters.
inline std::string ServerMessage(const std::string& name, const std::string& parameters) {
    return "{\"Message\" : \"" + name + "\", \"Sequence\" : 1, \"Version\" : 1, \"Parameters\" : {" +
           parameters + "}}";
}

class DisplayServer {
public:
    // Takes the objects into the live list after the server connection and starts them all.
    explicit DisplayServer(std::vector<Configurable*> objects) {
        ConfigManager::SetBackend(&m_backend);
        Communicator::SetTransportFactory(&FakeTransport::Make);
        ConfigManager::Initialize();
        auto list = std::make_unique<ConfigurableList>();
        list->emplace_back(new CommunicationsManager());
        (*list)[0]->SetId(1);
        for (Configurable* c : objects) {
            c->SetId(static_cast<int>(list->size()) + 1);
            list->emplace_back(c);
        }
        ConfigManager::Configurables = std::move(list);
        ConfigManager::Start();
        for (FakeTransport* t : FakeTransport::All()) t->owner.OnConnected();
        Clear();
    }
    ~DisplayServer() {
        ConfigManager::Stop(false);
        ConfigManager::DeleteSettings();
        ConfigManager::SetBackend(nullptr);
        Communicator::SetTransportFactory(nullptr);
    }
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    CommunicationsManager& Network() { return *ConfigManager::GetCommunicationsManager(); }

    // One server message on the first connection.
    void Send(const std::string& name, const std::string& parameters) {
        FakeTransport::All().front()->Receive(ServerMessage(name, parameters));
    }
    void Clear() {
        for (FakeTransport* t : FakeTransport::All()) t->written.clear();
    }
    // Every message sent since the last Clear, reduced to its parameters with the blanks taken
    // out: "Rotator:5,Direction:20".
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        static const std::regex params("\"Parameters\"\\s*:\\s*\\{(.*)\\}\\s*\\}\\s*$");
        for (FakeTransport* t : FakeTransport::All()) {
            for (const std::string& w : t->written) {
                std::smatch m;
                std::string p = std::regex_search(w, m, params) ? m[1].str() : w;
                std::string compact;
                for (char c : p) {
                    if (c != ' ' && c != '"' && c != '\n') compact += c;
                }
                out.push_back(compact);
            }
        }
        return out;
    }

private:
    MemoryBackend m_backend;
};
