// Public. One TCP connection of the client to the server: it connects without blocking,
// announces itself with a Hello once the configuration is started, feeds every received byte to
// its own streaming JSON parser, hands each complete message to the manager's dispatch, writes
// the messages the manager builds, and reconnects one second after it loses the server.
//
// The socket and the reconnect timer live behind CommunicatorTransport (wxSocketClient and
// wxTimer in the program, a recording fake in tests); the transport calls OnConnected, OnInput
// and OnLost. Owned by its CommunicationsManager. User-interface thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Communicator;
class CommunicationsManager;
class Json;
class JsonValue;

/// The socket and timer of one connection.
class CommunicatorTransport {
public:
    virtual ~CommunicatorTransport() = default;
    /// Starts a non-blocking connect, creating a socket when there is none. The outcome arrives
    /// later as OnConnected or OnLost; false when the attempt failed at once (an empty or
    /// unresolvable address), in which case nothing arrives.
    virtual bool Connect(const std::string& address, int port) = 0;
    /// Writes all bytes without waiting and without running the event loop; false on an error
    /// or when fewer bytes went out.
    virtual bool Write(const char* data, std::size_t length) = 0;
    /// Reads what has arrived, at most capacity bytes: the count, 0 when nothing was there, -1
    /// on a read error.
    virtual long Read(char* buffer, std::size_t capacity) = 0;
    /// Drops the socket; events still queued for it are dropped, never delivered.
    virtual void Discard() = 0;
    /// One-shot: calls Communicator::OpenConnection after ms milliseconds.
    virtual void StartReconnectTimer(int ms) = 0;
};

using TransportFactory = std::unique_ptr<CommunicatorTransport> (*)(Communicator& owner);

using StationRadioPairs = std::vector<std::pair<int, int>>;

class Communicator {
public:
    static constexpr int kReconnectMs = 1000;
    static constexpr std::size_t kReadSize = 16384;

    /// Creates the transport and starts connecting. `pairs` belongs to the manager's
    /// registration and must outlive the connection.
    Communicator(CommunicationsManager& manager, const StationRadioPairs& pairs, bool indicateTR,
                 const std::string& address, int port, int columns, int rows);
    ~Communicator();
    Communicator(const Communicator&) = delete;
    Communicator& operator=(const Communicator&) = delete;

    /// Starts a connection attempt with a fresh parser (logged when the next attempt is to be).
    void OpenConnection();
    /// The transport's events. Input while an attempt is under way shows the connection complete
    /// (its own event may come later, and then changes nothing).
    void OnConnected();
    void OnInput();
    void OnLost();

    /// Sends the text in one write; a failed or partial write drops the connection.
    void Write(const std::string& text);
    /// Sends the Hello with the next sequence number.
    void SendHello();
    /// The Hello text for a sequence number.
    std::string HelloText(int sequence) const;

    bool IsConnected() const { return m_connected; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    /// The Sequence of the last message sent; the writers take the next one.
    int NextSequence() { return ++m_sequence; }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }

    /// The transport maker; the program installs the wx one, tests a fake.
    static void SetTransportFactory(TransportFactory factory);
    /// Called by CommunicationsManager::Start before it creates connections: nobody has
    /// reached the server, and the next attempt is logged.
    static void ResetSharedState();

private:
    static void OnParsedMessage(void* context, JsonValue* root);
    void HandleMessage(JsonValue* root);
    /// Every way the connection goes down: drop the socket, tell this connection's subscribers
    /// when it was up, and try again in a second.
    void Drop();

    CommunicationsManager& m_manager;
    int m_columns;
    int m_rows;
    const StationRadioPairs& m_pairs;
    std::string m_address;
    int m_port;
    std::unique_ptr<CommunicatorTransport> m_transport;
    int m_sequence = 0;
    bool m_connected = false;
    bool m_connecting = false;   // an attempt is under way and has not been seen to complete
    bool m_active = false;
    bool m_indicateTR;
    std::unique_ptr<Json> m_parser;
};
