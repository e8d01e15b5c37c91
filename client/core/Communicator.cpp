#include "client/core/Communicator.h"

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "json/Json.h"
#include "json/JsonValue.h"

namespace {

TransportFactory g_transportFactory = nullptr;
// Shared by all connections of the program.
bool g_serverReached = false;
bool g_logNextAttempt = true;

// A transport that never connects, for a program that installed none.
class NullTransport : public CommunicatorTransport {
public:
    bool Connect(const std::string&, int) override { return false; }
    bool Write(const char*, std::size_t) override { return false; }
    long Read(char*, std::size_t) override { return -1; }
    void Discard() override {}
    void StartReconnectTimer(int) override {}
};

}  // namespace

void Communicator::SetTransportFactory(TransportFactory factory) { g_transportFactory = factory; }

void Communicator::ResetSharedState() {
    g_serverReached = false;
    g_logNextAttempt = true;
}

Communicator::Communicator(CommunicationsManager& manager, const StationRadioPairs& pairs,
                           bool indicateTR, const std::string& address, int port, int columns,
                           int rows)
    : m_manager(manager),
      m_columns(columns),
      m_rows(rows),
      m_pairs(pairs),
      m_address(address),
      m_port(port),
      m_indicateTR(indicateTR) {
    if (g_transportFactory) m_transport = g_transportFactory(*this);
    if (!m_transport) m_transport = std::make_unique<NullTransport>();
    OpenConnection();
}

Communicator::~Communicator() {
    m_transport->Discard();
    if (g_serverReached) {
        ClientLog(CLIENT_LOG_INFO, "Disconnected from %s", m_address.c_str());
        g_serverReached = false;
    }
    g_logNextAttempt = true;
}

void Communicator::OpenConnection() {
    // Whatever a previous connection left half-parsed belongs to a stream that is gone.
    m_parser = std::make_unique<Json>(JsonMode::Client);
    if (g_logNextAttempt) {
        ClientLog(CLIENT_LOG_INFO, "Connecting to %s:%d", m_address.c_str(), m_port);
        g_logNextAttempt = false;
    }
    m_connecting = m_transport->Connect(m_address, m_port);
    if (!m_connecting) OnLost();
}

void Communicator::OnConnected() {
    // Bytes from the server may have shown the connection complete before its own event came.
    if (m_connected) return;
    m_connecting = false;
    if (!g_serverReached) {
        ClientLog(CLIENT_LOG_INFO, "Connected to %s", m_address.c_str());
        g_serverReached = true;
    }
    g_logNextAttempt = false;
    m_connected = true;
    if (m_active) {
        SendHello();
        if (m_connected) ConfigManager::ResendFrequencies();
    }
}

void Communicator::OnInput() {
    char buffer[kReadSize];
    const long got = m_transport->Read(buffer, sizeof buffer);
    if (got < 0) {
        Drop();
        return;
    }
    if (got == 0) return;
    // The server's bytes can come before the event that says the connection is complete: they
    // are proof enough, and they are the server's answer to nothing yet, so the connection is
    // taken as made (the Hello goes out first) and they are handled in order.
    if (!m_connected) {
        if (!m_connecting) return;   // left over from a connection that was dropped
        OnConnected();
        if (!m_connected) return;   // the Hello could not be written: the connection is gone
    }
    const int result = m_parser->ParseFragment(buffer, static_cast<std::size_t>(got), this,
                                               &Communicator::OnParsedMessage);
    // A message whose text is not UTF-8 was left out with a log line; the stream is in step.
    if (result != JSON_MORE && result != JSON_COMPLETE && result != JSON_SKIPPED && m_connected) {
        // The parser has said what it could not read; whatever follows on this stream cannot be
        // trusted to start at a message boundary, so begin again with a new connection.
        ClientLog(CLIENT_LOG_INFO, "Unreadable data from %s, reconnecting", m_address.c_str());
        Drop();
    }
}

void Communicator::OnLost() { Drop(); }

void Communicator::Drop() {
    m_transport->Discard();
    m_connecting = false;
    const bool wasConnected = m_connected;
    m_connected = false;
    if (wasConnected && g_serverReached) {
        ClientLog(CLIENT_LOG_INFO, "Lost connection to %s", m_address.c_str());
        g_serverReached = false;
        g_logNextAttempt = true;
    }
    m_transport->StartReconnectTimer(kReconnectMs);
    if (wasConnected) m_manager.ConnectionLost(this);
}

void Communicator::OnParsedMessage(void* context, JsonValue* root) {
    static_cast<Communicator*>(context)->HandleMessage(root);
}

void Communicator::HandleMessage(JsonValue* root) {
    if (!m_connected) return;   // the connection went down while this buffer was parsed
    const JsonValue* first = root ? root->GetChild() : nullptr;
    if (!first || !first->GetChild()) {
        ClientLog(CLIENT_LOG_INFO, "Got garbled message from server");
        return;
    }
    m_manager.Dispatch(this, root);
}

void Communicator::Write(const std::string& text) {
    if (m_transport->Write(text.data(), text.size())) return;
    ClientLog(CLIENT_LOG_INFO, "Network message write failed");
    Drop();
}

std::string Communicator::HelloText(int sequence) const {
    std::string text = "{    \"Message\" : \"Hello\",    \"Sequence\" : " + std::to_string(sequence) +
                       ",    \"Version\": 1,    \"Parameters\" : {        \"Protocol\" : \"PLIX\","
                       "        \"Name\" : \"Windows ZEVO Client\",        \"Bidirectional\" : true,";
    if (m_indicateTR) text += "        \"IndicateTR\" : true,";
    text += "        \"Radios\": [";
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        if (i > 0) text += ",";
        text += "            {\"Station\" : " + std::to_string(m_pairs[i].first) +
                ", \"Radio\" : " + std::to_string(m_pairs[i].second) + "}";
    }
    text += "        ],        \"Rows\" : " + std::to_string(m_rows) +
            ",        \"Columns\" : " + std::to_string(m_columns) + "    }}";
    return text;
}

void Communicator::SendHello() { Write(HelloText(NextSequence())); }
