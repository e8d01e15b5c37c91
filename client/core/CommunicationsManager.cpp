/*
 * Keeps the server settings and the registrations: one per distinct grid size, plus a general one.
 * Windows call Register while being set up. Start then merges the general registration into the
 * first sized one (or makes it a registration of its own) and opens one Communicator per
 * registration. Incoming messages reach Dispatch and losses reach ConnectionLost, and each is
 * delivered only to the subscribers of the registration whose connection reported it. The Send
 * functions pick the first connected registration that fits, build the text with the static Text
 * functions and write it using that connection's next sequence number.
 */
#include "client/core/CommunicationsManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "client/core/ClientLog.h"
#include "client/core/ConfigManager.h"
#include "client/core/Message.h"
#include "json/Json.h"
#include "json/JsonValue.h"

namespace {

// Set by SetNetworkDialog; while it is null, Configure changes nothing and returns false.
CommunicationsManager::NetworkDialogFn g_networkDialog = nullptr;

template <typename T>
void AppendUnique(std::vector<T>& list, const T& item) {
    // A linear search keeps the subscriber and pair lists free of duplicates, in the order of
    // first registration.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Output longer than 1023 characters is cut, which bounds each formatted piece of a message.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The opening of every message: the message name, the sequence number and version 1, then the open
// Parameters object. Each Text function fills that object and closes it with " } }".
const char kHead[] = "{ \"Message\" : \"%s\", \"Sequence\" : %d, \"Version\": 1, \"Parameters\" : { ";

}  // namespace

CommunicationsManager::CommunicationsManager()
    : Configurable(CONFIGURABLE_NETWORK, "Server Connection") {}

CommunicationsManager::~CommunicationsManager() {
    // The connections are destroyed first, while the manager and its registrations are still
    // whole; each Communicator was given a reference to this manager.
    for (auto& r : m_registrations) r.connection.reset();
}

void CommunicationsManager::SetNetworkDialog(NetworkDialogFn fn) { g_networkDialog = fn; }

void CommunicationsManager::ReadConfig() {
    Configurable::ReadConfig();
    SettingsStore* s = ConfigManager::Settings;
    address = s->ReadString("addr", "127.0.0.1");
    // A port outside 0..65535 is only logged and still kept; the network dialog itself accepts
    // only that range.
    port = s->ReadInt("port", 12059);
    if (port < 0 || port > 65535) {
        ClientLog(CLIENT_LOG_MESSAGE, "Server port %d in the settings is not between 0 and 65535",
                  port);
    }
    // Start uses station and radio as the pair of any registration that announced none.
    station = s->ReadInt("station", 1);
    radio = s->ReadInt("radio", 1);
}

void CommunicationsManager::WriteConfig() {
    Configurable::WriteConfig();
    SettingsStore* s = ConfigManager::Settings;
    s->Write("addr", address);
    s->WriteInt("port", port);
}

bool CommunicationsManager::Configure() {
    if (!g_networkDialog) return false;
    std::string newAddress = address;
    int newPort = port;
    // The dialog edits copies, so cancelling leaves address and port unchanged.
    if (!g_networkDialog(newAddress, newPort)) return false;
    address = newAddress;
    port = newPort;
    return true;
}

void CommunicationsManager::ConnectionLost() {
    for (auto& r : m_registrations) {
        for (Configurable* s : r.subscribers) s->ConnectionLost();
    }
}

void CommunicationsManager::ConnectionLost(Communicator* connection) {
    for (auto& r : m_registrations) {
        if (r.connection.get() != connection) continue;
        ClientLog(CLIENT_LOG_VERBOSE, "Telling %zu subscribers that the connection was lost",
                  r.subscribers.size());
        // A subscriber may not change the registrations, but copy in case one registers late.
        const std::vector<Configurable*> subscribers = r.subscribers;
        for (Configurable* s : subscribers) s->ConnectionLost();
    }
}

void CommunicationsManager::Register(int rows, int columns, int st, int rd, bool indicateTR,
                                     Configurable* subscriber) {
    // Rows 0 means the general registration. Otherwise the registration with the same rows and
    // columns is found, or a new one is appended.
    Registration* r = &m_general;
    if (rows != 0) {
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [&](const Registration& x) {
                                   return x.rows == rows && x.columns == columns;
                               });
        if (it == m_registrations.end()) {
            m_registrations.emplace_back();
            m_registrations.back().rows = rows;
            m_registrations.back().columns = columns;
            // indicateTR comes from the first registrant of a grid size; later registrants of the
            // same size do not change it.
            m_registrations.back().indicateTR = indicateTR;
            r = &m_registrations.back();
        } else {
            r = &*it;
        }
    }
    // Station 0 announces no pair; registering the same pair or subscriber again has no further
    // effect.
    if (st != 0) AppendUnique(r->pairs, std::make_pair(st, rd));
    if (subscriber) AppendUnique(r->subscribers, subscriber);
}

void CommunicationsManager::Start() {
    // With general subscribers and a sized registration, the general pairs and subscribers join
    // the first sized one. With no sized registration, the general one becomes a registration of
    // 1000 by 1000. General pairs without any subscriber are dropped.
    if (!m_general.subscribers.empty()) {
        if (!m_registrations.empty()) {
            Registration& first = m_registrations.front();
            for (const auto& p : m_general.pairs) AppendUnique(first.pairs, p);
            for (Configurable* s : m_general.subscribers) AppendUnique(first.subscribers, s);
        } else {
            m_general.rows = 1000;
            m_general.columns = 1000;
            m_registrations.push_back(std::move(m_general));
        }
    }
    // A second Start begins with an empty general registration rather than a moved-from one.
    m_general = Registration();
    Communicator::ResetSharedState();
    for (auto& r : m_registrations) {
        // A registration with no announced pair gets the configured station and radio, unless
        // station is 0.
        if (r.pairs.empty() && station != 0) r.pairs.emplace_back(station, radio);
        // A repeated Start replaces each registration's connection, destroying the earlier
        // Communicator.
        r.connection = std::make_unique<Communicator>(*this, r.pairs, r.indicateTR, address, port,
                                                      r.columns, r.rows);
    }
}

void CommunicationsManager::Dispatch(Communicator* connection, const JsonValue* root) {
    std::string name;
    // A null root, a non-object root, or a Message member without text leaves the name empty, and
    // Message::Create decides what that yields; a null result drops the message.
    if (root && root->GetType() == JSON_OBJECT) {
        const JsonValue* label = Json::FindMember(root, "Message");
        if (label && label->GetChild() && label->GetChild()->HasText()) {
            name = std::string(label->GetChild()->GetTextView());
        }
    }
    Message* message = Message::Create(name, root);
    if (!message) return;
    // This reference keeps the message alive for the whole delivery loop, whatever the subscribers
    // do with it.
    message->AddRef();
    for (auto& r : m_registrations) {
        if (r.connection.get() != connection) continue;
        ClientLog(CLIENT_LOG_VERBOSE, "Server message %s to %zu subscribers", name.c_str(),
                  r.subscribers.size());
        // Loops over a copy of the subscriber list, as ConnectionLost does.
        const std::vector<Configurable*> subscribers = r.subscribers;
        for (Configurable* s : subscribers) s->HandleMessage(message);
    }
    message->Release();
}

// Registrations are searched in order, so the earliest connected one that fits wins. With needPair
// the exact pair is required: (1,2) misses a registration that holds only (1,1).
Communicator* CommunicationsManager::ConnectedFor(int st, int rd, bool needPair) {
    for (auto& r : m_registrations) {
        if (!r.connection || !r.connection->IsConnected()) continue;
        if (needPair && std::find(r.pairs.begin(), r.pairs.end(), std::make_pair(st, rd)) ==
                            r.pairs.end()) {
            continue;
        }
        return r.connection.get();
    }
    return nullptr;
}

std::string CommunicationsManager::AntennaText(int sequence, int st, int rd, int antennaId, int tx,
                                               int rx, bool plainClick) {
    // Traced: AntennaText(7, 1, 2, 4, 1, 0, false) gives { "Message" : "Antenna", "Sequence" : 7,
    // "Version": 1, "Parameters" : { "Station" : 1, "Radio" : 2, "Antennas" : [ {"TX" : 1,
    // "Antenna" : 4 } ] } }.
    std::string text = Format(kHead, "Antenna", sequence) +
                       Format("\"Station\" : %d, \"Radio\" : %d, \"Antennas\" : [", st, rd);
    if (tx != 0) text += Format(" {\"TX\" : %d, \"Antenna\" : %d }", tx, antennaId);
    if (rx != 0) {
        // The comma goes in only when both the TX and the RX entry are written.
        if (tx != 0) text += ", ";
        text += Format(" {\"RX\" : %d, \"Antenna\" : %d }", rx, antennaId);
    }
    return text + (plainClick ? " ], \"PlainClick\" : true } }" : " ] } }");
}

std::string CommunicationsManager::FunctionText(int sequence, int st, int rd, int functionId,
                                                int change) {
    return Format(kHead, "Function", sequence) +
           Format("\"Station\" : %d, \"Radio\" : %d, \"Function\" : %d, \"State\" : %d} }", st, rd,
                  functionId, change);
}

std::string CommunicationsManager::RadioText(int sequence, int st, int rd, int frequencyKHz) {
    std::string text =
        Format(kHead, "Radio", sequence) + Format("\"Station\" : %d, \"Radio\" : %d", st, rd);
    // A frequency of 0 leaves the Frequency member out.
    if (frequencyKHz != 0) text += Format(", \"Frequency\" : %d", frequencyKHz);
    return text + " } }";
}

std::string CommunicationsManager::LoggerText(int sequence, int st, int rd,
                                              const std::string& text) {
    // The text is inserted without escaping, which is why SendLogger sends only texts that
    // LoggerTextAllowed accepts.
    return Format(kHead, "Logger", sequence) +
           Format("\"Station\" : %d, \"Radio\" : %d, \"Message\" : \"", st, rd) + text +
           "\" } }";
}

std::string CommunicationsManager::DirectionText(int sequence, int st, int rd, int direction) {
    std::string text =
        Format(kHead, "Direction", sequence) + Format("\"Station\" : %d, \"Radio\" : %d,", st, rd);
    // kDirectionStop sends Stop instead of a bearing; every other value, negative ones included,
    // goes out as Direction.
    text += direction == kDirectionStop ? std::string(" \"Stop\" : true")
                                        : Format(" \"Direction\" : %d", direction);
    return text + " } }";
}

std::string CommunicationsManager::RotatorDirectionText(int sequence, int rotatorId,
                                                        int direction) {
    // No station or radio here; the rotator identifier alone names the target.
    std::string text = Format(kHead, "Direction", sequence) + Format("\"Rotator\" : %d,", rotatorId);
    text += direction == kRotatorStop ? std::string(" \"Stop\" : true")
                                      : Format(" \"Direction\" : %d", direction);
    return text + " } }";
}

bool CommunicationsManager::LoggerTextAllowed(const std::string& text) {
    for (unsigned char c : text) {
        // Accepts only bytes 0x20 to 0x7F other than the double quote and the backslash. Control
        // bytes and any byte of a multibyte UTF-8 character are refused, and so is a text such as
        // ab"c.
        if (c < 0x20 || c > 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

void CommunicationsManager::SendAntenna(int st, int rd, int antennaId, int tx, int rx,
                                        bool plainClick) {
    // Nothing is sent when neither side is set; the station/radio pair must be announced on the
    // chosen connection.
    if (tx == 0 && rx == 0) return;
    if (Communicator* c = ConnectedFor(st, rd, true)) {
        c->Write(AntennaText(c->NextSequence(), st, rd, antennaId, tx, rx, plainClick));
    }
}

void CommunicationsManager::SendFunction(int st, int rd, int functionId, MsgFunctionChange change) {
    if (change == 0) return;
    // Functions, like radio, logger and direction messages, go to the first connected registration
    // without checking its pairs.
    if (Communicator* c = ConnectedFor(st, rd, false)) {
        c->Write(FunctionText(c->NextSequence(), st, rd, functionId, change));
    }
}

void CommunicationsManager::SendRadio(int st, int rd, int frequencyKHz) {
    if (Communicator* c = ConnectedFor(st, rd, false)) {
        c->Write(RadioText(c->NextSequence(), st, rd, frequencyKHz));
    }
}

void CommunicationsManager::SendLogger(int st, int rd, const std::string& text) {
    if (!LoggerTextAllowed(text)) return;
    if (Communicator* c = ConnectedFor(st, rd, false)) {
        c->Write(LoggerText(c->NextSequence(), st, rd, text));
    }
}

void CommunicationsManager::SendDirection(int st, int rd, int direction) {
    if (Communicator* c = ConnectedFor(st, rd, false)) {
        c->Write(DirectionText(c->NextSequence(), st, rd, direction));
    }
}

void CommunicationsManager::SendRotatorDirection(int rotatorId, int direction) {
    // Zeros only fill the arguments: with needPair false, any connected registration serves.
    if (Communicator* c = ConnectedFor(0, 0, false)) {
        c->Write(RotatorDirectionText(c->NextSequence(), rotatorId, direction));
    }
}
