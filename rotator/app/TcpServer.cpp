/*
 * Listens on every IPv4 address at port 13020 and notifies the owner with kListenId. OnListen
 * replaces any client and tags the new one with an increasing connection number as its client
 * data. OnServer drops notifications whose number is not the current one, reads on input and feeds
 * LineFramer, which hands complete lines to the caller's vector. Write closes the client after an
 * error or a short write.
 */
#include "rotator/app/TcpServer.h"

#include <wx/log.h>

namespace {

// Adapts the framer's callbacks: each complete line is appended to the caller's vector, and each
// over-long line is only logged.
struct LineCollector : LineFramer::Sink {
    explicit LineCollector(std::vector<std::string>& l) : lines(l) {}
    std::vector<std::string>& lines;
    void OnLine(const std::string& line) override { lines.push_back(line); }
    void OnLineTooLong() override {
        wxLogMessage("Command line longer than %d characters dropped",
                     static_cast<int>(LineFramer::kMaxLine));
    }
};

}  // namespace

TcpServer::TcpServer(wxEvtHandler* owner) : m_owner(owner) {
    wxIPV4address addr;
    addr.AnyAddress();
    addr.Service(kPort);
    // NOWAIT keeps accept and read from blocking the user-interface thread; REUSEADDR lets a
    // restarted program bind the port again.
    m_listener = new wxSocketServer(addr, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR);
    if (!m_listener->IsOk()) {
        wxLogMessage("Unable to set up network listener");
        return;
    }
    m_listener->SetEventHandler(*m_owner, kListenId);
    m_listener->SetNotify(wxSOCKET_CONNECTION_FLAG);
    m_listener->Notify(true);
}

TcpServer::~TcpServer() {
    CloseClient();
    if (m_listener) m_listener->Destroy();
}

void TcpServer::CloseClient() {
    if (!m_client) return;
    // Notifications are turned off before Destroy so none are queued for this socket afterwards.
    m_client->Notify(false);
    m_client->Destroy();
    m_client = nullptr;
}

void TcpServer::OnListen() {
    if (m_client) {
        CloseClient();
        // m_peer still holds the old client's address here; it is replaced only after the new
        // accept.
        wxLogMessage("Closing connection to %s", m_peer);
    }
    wxSocketBase* sock = m_listener->Accept(false);
    if (!sock) return;
    m_client = sock;
    // Notifications of an earlier client may still be queued; the number tells them apart
    // (a new socket may even sit where a destroyed one was).
    m_client->SetClientData(reinterpret_cast<void*>(++m_connection));
    m_client->SetFlags(wxSOCKET_NOWAIT);
    m_client->SetEventHandler(*m_owner, kClientId);
    m_client->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    m_client->Notify(true);
    wxIPV4address peer;
    m_peer = m_client->GetPeer(peer) ? peer.IPAddress() : wxString();
    wxLogMessage("Connected to %s", m_peer);
    // Resetting the framer keeps a partial line from the previous client out of the new client's
    // first line.
    m_framer.Reset();
}

bool TcpServer::OnServer(wxSocketNotify event, void* connection, std::vector<std::string>& lines) {
    if (!m_client || reinterpret_cast<uintptr_t>(connection) != m_connection) return true;
    if (event == wxSOCKET_LOST) {
        if (m_client) {
            wxLogMessage("Lost connection to %s", m_peer);
            CloseClient();
        }
        return false;
    }
    if (event != wxSOCKET_INPUT) {
        wxLogMessage("Unknown socket event %d", static_cast<int>(event));
        return true;
    }
    LineCollector collector(lines);
    char buf[1024];
    // Bounded: a client that sends without pause cannot keep the window from its other work.
    for (int round = 0; round < 64 && m_client; ++round) {
        // With NOWAIT the read takes only what is waiting; a count of 0 means the socket is
        // drained.
        m_client->Read(buf, sizeof buf);
        const size_t got = m_client->LastReadCount();
        if (got == 0) break;
        // At most 64 reads of 1024 bytes, 65536 bytes, are taken per notification.
        m_framer.Feed(buf, got, collector);
    }
    return true;
}

void TcpServer::Write(const std::string& text) {
    if (!m_client) return;
    m_client->Write(text.data(), text.size());
    // A partial write counts as a failure, just like a socket error.
    if (m_client->Error() || m_client->LastWriteCount() != text.size()) {
        wxLogMessage("Network write failed");
        CloseClient();
    }
}
