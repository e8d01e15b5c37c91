// Public. One operator client's TCP connection: the accepted socket, the peer's address and
// the client protocol object that every received block of bytes is handed to. The protocol
// object answers through the connection's write queue (CIO::Send).
//
// Owns the socket and the protocol object. Created by the client listener before its accept is
// started; once the accept has completed it is linked into the I/O manager's list and lives
// until the peer closes or a receive fails, when the worker destroys it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CompletionPort.h"
#include "server/comms/CIO.h"

class CTCPConnection;

/// What a connection needs of the client protocol object it feeds.
class IClientProtocol {
public:
    virtual ~IClientProtocol() = default;
    /// A block of bytes as received; a message may arrive in any number of blocks.
    /// Worker thread only.
    virtual void Receive(const uint8_t* bytes, size_t length) = 0;
};

/// Makes the protocol object of a new connection (which it may keep to answer through).
using ClientFactory = std::unique_ptr<IClientProtocol> (*)(CTCPConnection& connection);

class CTCPConnection : public CIO {
public:
    explicit CTCPConnection(CIOManager* manager = nullptr);
    ~CTCPConnection() override;

    /// The maker of every later connection's protocol object; without one the received bytes
    /// are dropped. Before the worker starts.
    static void SetClientFactory(ClientFactory factory);

    /// Where the listener's accept leaves the socket and the peer's address.
    platform::AcceptTarget* AcceptArea() { return &m_accept; }

    /// The accept has completed: logs the connection, adds the socket to the port, links the
    /// connection into the manager's list and starts the first receive. False when the
    /// connection could not be started; the caller then destroys it. Worker thread only.
    bool Begin();

    bool OnRead(size_t bytes, int error) override;
    bool OnWrite(size_t bytes, int error) override;
    /// Leaves the send to the manager's next turn of client writes (CIOManager::DeferWrite).
    void StartWrite() override;
    /// Sends the current write buffer.
    void OnWriteTurn() override;
    /// A client that does not read its answers is let go rather than buffered without end.
    void OnQueueFull() override;

    /// What may wait for a client behind the write in progress.
    static constexpr size_t kQueueLimit = 1024 * 1024;

    int GetSocket() const { return m_socket; }
    /// The peer's address in dotted form, "<unknown>" when it has none.
    const std::string& GetPeerAddress() const { return m_peer; }
    IClientProtocol* GetClient() const { return m_client.get(); }

    /// Queues text for the peer, counting it until it has gone; dropped once the connection is
    /// closing. Worker thread only.
    void Queue(const std::string& text);
    /// Queues the pieces as one text, as Queue of their concatenation would.
    void Queue(std::initializer_list<std::string_view> parts);
    /// Queues text[0, headLength), own and the rest of text, holding text rather than a copy.
    void QueueShared(std::shared_ptr<const std::string> text, size_t headLength, std::string_view own);
    /// Bytes queued and not yet sent.
    size_t GetQueuedBytes() const { return m_queued; }
    /// Ends the connection from this side: both directions are shut, so the outstanding
    /// operations complete and the worker destroys the connection. Worker thread only.
    void Shutdown();

private:
    int m_socket = -1;
    platform::AcceptTarget m_accept;
    std::string m_peer = "<unknown>";
    std::unique_ptr<IClientProtocol> m_client;
    bool m_linked = false;
    bool m_finished = false;     // a receive ended: go once the writes have drained
    bool m_closing = false;      // Shutdown was called
    size_t m_queued = 0;         // bytes given to Queue and not yet written
    bool m_writeDeferred = false;   // the current write waits for the manager's turn
};
