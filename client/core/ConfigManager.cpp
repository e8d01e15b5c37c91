/*
 * Reads the configured objects and the custom colours from the settings store, starts and stops
 * the live list, writes it back, and broadcasts one object's calls to all the others. Load reads a
 * list and starts it; Reload reads the new list first, stops and deletes the old one, then starts
 * the new one. Start runs PreActivate on every object, starts the server connection, runs Activate
 * on every object, and only then marks the connections active. All state is static and shared with
 * the objects, which read and write through Settings at the path SetPath selects.
 */
#include "client/core/ConfigManager.h"

#include <algorithm>
#include <vector>

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/Configurable.h"

namespace {

const uint32_t kDefaultCustomColours[ConfigManager::kCustomColours] = {
    16579836, 15790320, 13158600, 240,      8421616, 65535,   8947848, 8421631,
    255,      16711680, 16777080, 4802996, 55295,   9234160, 2237106, 8421376,
};

SettingsBackend* g_backend = nullptr;
ConfigurableFactory g_factory = nullptr;

// A group name that is a number as the program writes it ("7", not "07" or "+7"): the group
// is then reached by that number, and no two names reach one group.
bool GroupNumber(const std::string& name, int& index) {
    // The number must print back as the same text: "07" parses to 7, but 7 prints as "7", which is
    // not "07", so "07" is no object group.
    return ParseInt32(name, index) && index >= 0 && std::to_string(index) == name;
}

// The object groups under "/configurable": every subgroup whose name is a number, in numeric
// order, then the others (which cannot be objects) by name.
std::vector<std::string> ObjectGroups(SettingsStore& s) {
    std::vector<std::string> names = s.GroupNames();
    // Numeric names come first and sort by value, so "2" comes before "10", which plain text order
    // would reverse; stable_sort keeps the store's order among equal keys.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int ia = 0, ib = 0;
        const bool na = GroupNumber(a, ia);
        const bool nb = GroupNumber(b, ib);
        if (na != nb) return na;
        return na ? ia < ib : a < b;
    });
    return names;
}

// A live-list snapshot, so that a broadcast visits the objects that were there when it began.
std::vector<Configurable*> LiveObjects() {
    // A copy of raw pointers, so a call that changes the vector does not disturb the loop that is
    // walking it.
    std::vector<Configurable*> objects;
    if (ConfigManager::Configurables) {
        for (const auto& c : *ConfigManager::Configurables) objects.push_back(c.get());
    }
    return objects;
}

}  // namespace

SettingsStore* ConfigManager::Settings = nullptr;
int ConfigManager::CurrentGroup = 0;
std::unique_ptr<ConfigurableList> ConfigManager::Configurables;
std::unique_ptr<ConfigurableList> ConfigManager::PendingConfigurables;
uint32_t ConfigManager::CustomColours[kCustomColours] = {
    16579836, 15790320, 13158600, 240,      8421616, 65535,   8947848, 8421631,
    255,      16711680, 16777080, 4802996, 55295,   9234160, 2237106, 8421376,
};
bool ConfigManager::Started = false;
CommunicationsManager* ConfigManager::ServerConnection = nullptr;
Configurable* ConfigManager::LoggerTarget = nullptr;
bool ConfigManager::FreezeWindows = false;
bool ConfigManager::NoMouseFocus = false;

void ConfigManager::SetBackend(SettingsBackend* backend) { g_backend = backend; }
void ConfigManager::SetFactory(ConfigurableFactory factory) { g_factory = factory; }

uint32_t ConfigManager::DefaultCustomColour(int index) {
    return index >= 0 && index < kCustomColours ? kDefaultCustomColours[index] : 0;
}

void ConfigManager::Initialize() {
    if (!g_backend) return;
    Settings = g_backend->Open().release();
}

void ConfigManager::DeleteSettings() {
    delete Settings;
    Settings = nullptr;
}

std::string ConfigManager::GetConfigFileName() { return g_backend ? g_backend->FileName() : ""; }

void ConfigManager::SetPath(int index) {
    Settings->SetPath("/configurable/" + std::to_string(index));
    CurrentGroup = index;
}

void ConfigManager::SetSubPath(int sub) {
    Settings->SetPath("/configurable/" + std::to_string(CurrentGroup) + "/" + std::to_string(sub));
}

std::unique_ptr<ConfigurableList> ConfigManager::ReadConfigFile() {
    auto list = std::make_unique<ConfigurableList>();
    Settings->SetPath("/configurable");
    for (int i = 0; i < kCustomColours; ++i) {
        const int value =
            Settings->ReadInt("customcolor" + std::to_string(i), kDefaultCustomColours[i]);
        const uint32_t v = static_cast<uint32_t>(value);
        // Keeps only the low three bytes of the stored value: 0x01000010 becomes 0x10, and a
        // negative value loses its high byte.
        CustomColours[i] = (v & 0xFF) | (((v >> 8) & 0xFF) << 8) | (((v >> 16) & 0xFF) << 16);
    }
    for (const std::string& group : ObjectGroups(*Settings)) {
        int index = 0;
        // A name that is not a number can sort only after the numeric groups, and it is logged and
        // skipped.
        if (!GroupNumber(group, index)) {
            ClientLog(CLIENT_LOG_MESSAGE, "Error: Unknown object in configuration file");
            continue;
        }
        SetPath(index);
        const int type = Settings->ReadInt("type", 0);
        const int id = Settings->ReadInt("id", 0);
        // A missing key reads as 0, so a group that has no type or no id is not an object.
        if (type == 0 || id == 0) {
            ClientLog(CLIENT_LOG_MESSAGE, "Error: Unknown object in configuration file");
            continue;
        }
        Configurable* object = CreateConfigurable(type);
        // CreateConfigurable gives null for type 8, for types outside 1 to 10, and when no factory
        // is installed; such a group is dropped.
        if (!object) continue;
        // The id and type are set before ReadConfig, and the base ReadConfig reads them again from
        // the same group.
        object->SetId(id);
        object->SetType(type);
        object->ReadConfig();
        // ReadConfig may have moved into subgroups; the store's path is not the object's care.
        list->emplace_back(object);
    }
    const bool hasNetwork = std::any_of(list->begin(), list->end(), [](const auto& c) {
        return c->GetType() == CONFIGURABLE_NETWORK;
    });
    // Every list ends up holding a network object; FindFreeId gives 0 when all ids from 1 to 99999
    // are taken.
    if (!hasNetwork) {
        Configurable* network = CreateConfigurable(CONFIGURABLE_NETWORK);
        network->SetId(FindFreeId(*list));
        network->SetType(CONFIGURABLE_NETWORK);
        list->emplace_back(network);
    }
    return list;
}

void ConfigManager::Start() {
    if (!Configurables) return;
    // std::all_of is true on an empty list, so a list with no objects also logs this message and
    // does not start.
    const bool onlyNetwork = std::all_of(Configurables->begin(), Configurables->end(),
                                         [](const auto& c) {
                                             return c->GetType() == CONFIGURABLE_NETWORK;
                                         });
    if (onlyNetwork) {
        ClientLog(CLIENT_LOG_MESSAGE, "No windows or interfaces are configured");
        return;
    }
    for (Configurable* c : LiveObjects()) c->PreActivate();
    // The server connection starts between the two passes: PreActivate has registered every
    // subscriber, and Activate runs once the connections exist.
    CommunicationsManager* network = GetCommunicationsManager();
    if (network) network->Start();
    for (Configurable* c : LiveObjects()) c->Activate();
    if (network) {
        for (const Registration& r : network->Registrations()) {
            if (!r.connection) continue;
            // A connection that completes after this point sends its own Hello in OnConnected. One
            // that is already connected gets its Hello here, and the frequencies follow only if
            // that write did not drop the connection.
            r.connection->SetActive(true);
            if (r.connection->IsConnected()) {
                r.connection->SendHello();
                if (r.connection->IsConnected()) ResendFrequencies();
            }
        }
    }
    Started = true;
}

void ConfigManager::Stop(bool save) {
    if (!Configurables) return;
    // Saving happens while the objects still exist, because Save has each object write its own
    // group.
    if (save) Save();
    if (CommunicationsManager* network = GetCommunicationsManager()) {
        for (const Registration& r : network->Registrations()) {
            // Inactive connections send no Hello if they connect while the objects are being
            // deactivated.
            if (r.connection) r.connection->SetActive(false);
        }
    }
    if (Started) {
        for (Configurable* c : LiveObjects()) c->Deactivate();
        Started = false;
    }
    // Each object is deleted in list order while the list itself still exists; then the cached
    // pointers into it are cleared.
    for (auto& c : *Configurables) c.reset();
    ServerConnection = nullptr;
    Configurables.reset();
    LoggerTarget = nullptr;
}

void ConfigManager::Load() {
    Configurables = ReadConfigFile();
    Start();
}

void ConfigManager::Reload() {
    // The new list is read from the store while the old objects are still live, and it is held in
    // PendingConfigurables until Stop has deleted the old list.
    PendingConfigurables = ReadConfigFile();
    Stop(false);
    Configurables = std::move(PendingConfigurables);
    Start();
}

void ConfigManager::Save() {
    // The whole group is deleted first, so groups of objects that are no longer in the list do not
    // stay behind. Objects are renumbered 0 to n-1 by list position, so reading the groups back in
    // numeric order gives the same order.
    Settings->DeleteGroup("/configurable");
    Settings->SetPath("/configurable");
    for (int i = 0; i < kCustomColours; ++i) {
        Settings->WriteInt("customcolor" + std::to_string(i), CustomColours[i] & 0xFFFFFF);
    }
    if (!Configurables) return;
    for (size_t i = 0; i < Configurables->size(); ++i) {
        SetPath(static_cast<int>(i));
        (*Configurables)[i]->WriteConfig();
    }
}

Configurable* ConfigManager::CreateConfigurable(int type) {
    // Type 8 returns null without a log line.
    if (type == CONFIGURABLE_USBKNOB) return nullptr;
    if (type < 1 || type > 10) {
        ClientLog(CLIENT_LOG_MESSAGE, "Error: Attempt to create unknown configurable type");
        return nullptr;
    }
    if (type == CONFIGURABLE_NETWORK) return new CommunicationsManager();
    return g_factory ? g_factory(type) : nullptr;
}

int ConfigManager::FindFreeId(const ConfigurableList& list) {
    std::vector<bool> taken(kMaxId + 1, false);
    for (const auto& c : list) {
        // Ids outside 1 to kMaxId and null entries are ignored. For example, with ids 1, 2 and 4
        // the loop below returns 3.
        if (c && c->GetId() >= 1 && c->GetId() <= kMaxId) taken[c->GetId()] = true;
    }
    for (int id = 1; id <= kMaxId; ++id) {
        if (!taken[id]) return id;
    }
    return 0;
}

CommunicationsManager* ConfigManager::GetCommunicationsManager() {
    // The result is cached until Stop clears it; if the cast gives null, the null is stored, so
    // the next call scans the list again.
    if (ServerConnection) return ServerConnection;
    if (!Configurables) return nullptr;
    for (const auto& c : *Configurables) {
        if (c->GetType() == CONFIGURABLE_NETWORK) {
            ServerConnection = dynamic_cast<CommunicationsManager*>(c.get());
            return ServerConnection;
        }
    }
    return nullptr;
}

void ConfigManager::ReturnToLogger() {
    // The object that last brought its logger to the front is tried first, and if it fails the
    // others are tried in list order. The first one that succeeds is remembered.
    if (LoggerTarget && LoggerTarget->ReturnToLogger()) return;
    for (Configurable* c : LiveObjects()) {
        if (c == LoggerTarget) continue;
        if (c->ReturnToLogger()) {
            LoggerTarget = c;
            return;
        }
    }
}

void ConfigManager::SetStationHasFocus(int station, int radio) {
    for (Configurable* c : LiveObjects()) c->SetStationHasFocus(station, radio);
}

bool ConfigManager::RegisterLoggerRadios(Configurable* subscriber, int rows, int columns,
                                         bool indicateTR) {
    bool any = false;
    for (Configurable* c : LiveObjects()) {
        // The loop does not stop at the first success, so every object gets the chance to register
        // its radios for the subscriber.
        if (c->RegisterLoggerRadios(subscriber, rows, columns, indicateTR)) any = true;
    }
    return any;
}

void ConfigManager::Iconize(bool iconize, bool byLogger) {
    for (Configurable* c : LiveObjects()) c->Iconize(iconize, byLogger);
}

void ConfigManager::BringToFront() {
    for (Configurable* c : LiveObjects()) c->BringToFront();
}

void ConfigManager::ResendFrequencies() {
    for (Configurable* c : LiveObjects()) c->ResendFrequencies();
}
