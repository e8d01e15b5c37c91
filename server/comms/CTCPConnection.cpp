/*
 * Wraps one accepted TCP client socket: Begin takes over the descriptor left in m_accept,
 * registers it with the I/O manager, builds a client object through the process-wide factory and
 * starts receiving, and each completed read hands its bytes to that client before the next receive
 * is started. Outgoing text is counted in m_queued, passed to the base class to send, and started
 * only on the manager's deferred write turn. The connection ends once its receive has finished and
 * no write is pending, or after a queue overflow or Shutdown closes both directions of the socket.
 */
#include "server/comms/CTCPConnection.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/socket.h>

#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"

namespace {

// One factory serves every connection; a connection begun while it is null has no client, and its
// received bytes are discarded.
ClientFactory s_factory = nullptr;

std::string DottedAddress(const platform::AcceptTarget& t) {
    // Only an IPv4 peer with a full sockaddr_in gets a dotted address; any other family, a short
    // length or an inet_ntop failure gives "<unknown>".
    if (t.peerLength < sizeof(sockaddr_in) || t.peer.ss_family != AF_INET) return "<unknown>";
    const auto* in = reinterpret_cast<const sockaddr_in*>(&t.peer);
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return "<unknown>";
    return text;
}

}  // namespace

CTCPConnection::CTCPConnection(CIOManager* manager) : CIO(manager) { SetQueueLimit(kQueueLimit); }

void CTCPConnection::SetClientFactory(ClientFactory factory) { s_factory = factory; }

bool CTCPConnection::Begin() {
    // Ownership of the descriptor moves to m_socket, and m_accept.fd is cleared so the destructor
    // does not close it a second time.
    m_socket = m_accept.fd;
    m_accept.fd = -1;
    m_peer = DottedAddress(m_accept);
    const int level = theLog.GetLevel();
    if (level >= CLog::kDebug)
        theLog.Print(CLog::kDebug, "Socket %lu: Connection from node %s",
                     static_cast<unsigned long>(m_socket), m_peer.c_str());
    else if (level > CLog::kError)
        theLog.Print(CLog::kInfo, "Connection from node %s", m_peer.c_str());

    // A failure here returns before m_linked is set, so the destructor will not try to remove a
    // connection that was never added.
    if (!Manager().Associate(m_socket)) return false;
    // Messages go out as soon as they are written: a State must not wait for the client's
    // acknowledgement of the Configuration before it.
    SendWritesAtOnce(m_socket);
    if (s_factory) m_client = s_factory(*this);
    Manager().AddConnection(this);
    m_linked = true;
    int err = 0;
    if (!StartSocketRecv(m_socket, &err)) {
        theLog.PostSystemError("TCP receive failed: ", err);
        return false;
    }
    return true;
}

CTCPConnection::~CTCPConnection() {
    if (m_read.pending) theLog.Post("TCP connection freed while active read -- BUG!");
    if (m_write.pending) theLog.Post("TCP connection freed while active write -- BUG!");
    if (m_socket >= 0) {
        const int level = theLog.GetLevel();
        if (level >= CLog::kDebug)
            theLog.Print(CLog::kDebug, "Socket %lu: Disconnect from node %s",
                         static_cast<unsigned long>(m_socket), m_peer.c_str());
        else if (level > CLog::kError)
            theLog.Print(CLog::kInfo, "Disconnect from node %s", m_peer.c_str());
        Manager().Port().Close(m_socket);
    }
    // An accept descriptor still held means Begin never ran, so the descriptor is closed here
    // instead.
    if (m_accept.fd >= 0) Manager().Port().Close(m_accept.fd);
    if (m_linked) Manager().RemoveConnection(this);
    if (m_writeDeferred) Manager().CancelDeferredWrite(this);
    m_client.reset();
}

bool CTCPConnection::OnRead(size_t bytes, int error) {
    if (Manager().IsShuttingDown()) return false;
    theLog.Print(CLog::kDebug, "Socket %lu: Received %u bytes",
                 static_cast<unsigned long>(m_socket), static_cast<unsigned>(bytes));
    // Zero bytes means an orderly close by the peer.
    if (bytes == 0 || error != 0) {
        // The peer closed or the receive failed; once the writes have drained the worker
        // destroys the connection.
        m_finished = true;
        return false;
    }
    m_read.total += bytes;
    if (m_client) m_client->Receive(ReadBuffer(), bytes);
    int err = 0;
    if (!StartSocketRecv(m_socket, &err)) {
        theLog.PostSystemError("TCP receive failed: ", err);
        m_finished = true;
        return false;
    }
    return true;
}

bool CTCPConnection::OnWrite(size_t bytes, int error) {
    // The base class decides whether the connection stays; only the byte count is kept here.
    const bool keep = CIO::OnWrite(bytes, error);
    // A write completes whole or fails, when every queued buffer is dropped.
    if (bytes == 0 || error != 0 || !keep) m_queued = 0;
    else m_queued -= std::min(bytes, m_queued);
    // A connection whose receive has ended goes when its last write is done, not never.
    if (m_finished && !m_write.pending) return false;
    return keep;
}

void CTCPConnection::StartWrite() {
    m_writeDeferred = true;
    Manager().DeferWrite(this);
}

void CTCPConnection::OnWriteTurn() {
    m_writeDeferred = false;
    StartSocketSend(m_socket);
}

void CTCPConnection::OnQueueFull() {
    // The m_finished guard ensures the error is logged and shutdown issued only once per
    // connection.
    if (m_finished) return;
    theLog.Print(CLog::kError, "Client at %s does not read its messages; connection closed",
                 m_peer.c_str());
    m_finished = true;
    // Both directions end: the outstanding receive and send complete, and the worker then
    // destroys the connection.
    ::shutdown(m_socket, SHUT_RDWR);
}

void CTCPConnection::Queue(const std::string& text) { Queue({std::string_view(text)}); }

void CTCPConnection::Queue(std::initializer_list<std::string_view> parts) {
    size_t length = 0;
    for (std::string_view part : parts) length += part.size();
    // Empty messages, and any text queued after Shutdown or before a socket is taken, are dropped
    // without being counted.
    if (m_closing || m_socket < 0 || length == 0) return;
    m_queued += length;
    Send(parts);
}

void CTCPConnection::QueueShared(std::shared_ptr<const std::string> text, size_t headLength, std::string_view own) {
    if (!text) return;
    // The whole shared text is counted, together with this connection's own part.
    const size_t length = text->size() + own.size();
    if (m_closing || m_socket < 0 || length == 0) return;
    m_queued += length;
    SendShared(std::move(text), headLength, own);
}

void CTCPConnection::Shutdown() {
    // Repeated calls do nothing; once m_closing is set, later Queue calls are ignored while
    // pending operations complete.
    if (m_closing || m_socket < 0) return;
    m_closing = true;
    ::shutdown(m_socket, SHUT_RDWR);
}
